#pragma once
// Replaces a text across the adventure in two steps: a plan of every change the search's
// matches would make, one per record and column with its text before and after, then the
// writing of the changes the author chose, all in one transaction. No widgets.
//
// In event and status actions only the parts that are no keyword change: a match that touches
// a step's keyword is left as it is (the engine reads the steps, see Engine/ActionSteps.h). A
// change that its column cannot hold (too long, or empty where the column needs a text) is
// planned as refused and never written, as is an event word that the vocabulary does not hold
// as the changes chosen with it leave the vocabulary.

#include "Authoring/AdventureSearch.h"
#include "Platform/Database/Connection.h"

#include <QList>
#include <QString>

namespace AdventureReplace {

// Why an event word's change cannot be made: no word of the vocabulary is its text.
inline constexpr char16_t NotInVocabulary[] = u"Not in the vocabulary";

// One row of the vocabulary: several rows may share a number (a word and its synonyms).
struct Word {
    qint64 rowid = 0;
    qint64 number = 0;
    QString text;
};

struct Change {
    QString kind;   // as the search names it
    QString table;
    qint64 rowid = 0;
    QString number;
    QString column;
    QString before;
    QString after;
    int replaced = 0; // matches replaced in the text
    int kept = 0;     // matches left because they touch a keyword
    QString refused;  // why the change cannot be made; empty when it can
    // An event's word is played by its vocabulary number: the column that holds it and the
    // number of the new word, written with the text. Empty for every other column.
    QString numberColumn;
    qint64 wordNumber = 0;
};

// One change per record and column that has a match, in the search's order. A column whose
// every match touches a keyword is refused. Event words are judged as though every change
// were chosen (see judgeWords). An empty find text plans nothing. Throws what the database
// layer throws.
QList<Change> plan(Connection& cn, const QString& text, const QString& replacement,
                   const AdventureSearch::Options& options);

// The vocabulary as it stands, in stored order. Throws what the database layer throws.
QList<Word> vocabulary(Connection& cn);

// Judges the event words of `changes` again against `words` as the chosen vocabulary changes
// among `changes` leave it (`chosen[i]` for `changes[i]`; a missing entry counts as chosen): a
// new word takes its number, or the change is refused as NotInVocabulary. Changes refused for
// another reason, and every other column, are left as they are.
void judgeWords(QList<Change>& changes, const QList<Word>& words, const QList<bool>& chosen);

// Writes `changes` (refused ones are skipped) in one transaction: the vocabulary's first, so
// that an event word takes its number from the vocabulary as they leave it. Either all are
// written or, when any write fails, a record no longer holds its planned text or an event's
// new word is then not in the vocabulary, none, and the failure is thrown. Returns how many
// records changed. No transaction may be open on `cn`.
int apply(Connection& cn, const QList<Change>& changes);

} // namespace AdventureReplace
