#pragma once
// A typed vocabulary word and the Words table: the word's number, and the automatic addition
// of a word that the vocabulary lacks. The object and event editors share this one copy.

#include "Platform/Database/Connection.h"

#include <QString>
#include <functional>
#include <optional>

namespace VocabLookup {

// The number of "_", the word that stands for no word or any word.
constexpr qint32 AnyWord = 255;
// The number of a word that is not in the vocabulary.
constexpr qint32 Missing = -1;

// 255 for exactly "_" (the table is not read); otherwise the wrd_id of a row whose text is the
// word with the blanks around it stripped, case ignored, or -1 when none is. Nothing when the
// look-up failed and the error box ("GetWordID") was left.
std::optional<qint32> GetWordID(const QString& sWord, const ConnectionPtr& cn);

// The word an addition stores: the first four characters of the typed text, then stripped of
// the blanks around them ("lantern" gives "lant", " lantern" gives "lan").
QString wordToAdd(const QString& typed);

// The number the next added word gets: one more than the highest wrd_id below 255, 0 when no
// number is below 255; nothing when the vocabulary is full (the highest is 254). Gaps below
// the highest are never filled. Throws on a failure of the database.
std::optional<qint32> nextWordNumber(Connection& cn);

enum class Outcome {
    Found,    // the vocabulary holds the word already
    Added,    // added under `number`
    Declined, // the author did not want it added
    Full,     // refused at the limit; the limit box was shown
    Empty,    // nothing to add: the word is empty or blanks only
    Error,    // a failure, reported in the error box; nothing was added
};

struct Result {
    Outcome outcome = Outcome::Error;
    qint32 number = Missing; // the word's number when Found or Added
};

// Adds the typed word (as wordToAdd cuts it) to Words under nextWordNumber when the vocabulary
// lacks it. `askFirst`, when given, is asked with the word before anything is added; false
// declines. At the limit the limit box is shown and nothing is added. Failures go to the error
// box as "CheckandUpdateVocab"; every answer there ends the addition as Error, since going on
// without knowing what the table holds could add the word twice.
Result CheckandUpdateVocab(const ConnectionPtr& cn, const QString& sWord,
                           const std::function<bool(const QString& word)>& askFirst = {});

} // namespace VocabLookup
