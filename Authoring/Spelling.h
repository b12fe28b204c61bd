#pragma once
// The spelling of an adventure's texts, over Hunspell and the system's dictionaries
// (/usr/share/hunspell/<language>.aff and .dic). No widgets: the editors mark what `misspelt`
// finds, the verify window and tw-tool list what `check` finds.
//
// Words are runs of letters and apostrophes; a run with a digit in it ("2nd", "w001") is no
// word to check, and neither is anything between them (blanks, CR LF, punctuation, hyphens).
// Accepted beside the dictionary's words, in any case: the adventure's vocabulary words and
// object words, the words of its name, the words added to its own dictionary, the action
// keywords the interpreter knows, and the words the author chose to ignore in this run.
//
// The adventure's own words and its language are kept in the adventure file, each in a table
// of its own (AdventureWords, AdventureLanguage) made when the first word is added or the
// language first set; a file without them reads as having no words of its own and en_US.
// Nothing here but addWord and setLanguage writes to the file. Database failures throw as the
// database layer does.

#include "Common/Format/SpellingTables.h"
#include "Common/Result.h"
#include "Platform/Database/Connection.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <memory>

namespace Spelling {

inline constexpr char DefaultLanguage[] = "en_US";
// The most suggestions a finding carries.
inline constexpr int MostSuggestions = 5;
// The longest word the adventure's dictionary takes, and the longest that gets suggestions
// (finding them costs more the longer the word).
inline constexpr int LongestWord = SpellingTables::LongestWord;

// Checked: the dictionary is loaded. Otherwise `reason` says why nothing was checked.
enum class Outcome { Checked, NotALanguage, NoDictionary, UnreadableDictionary };

// Where a word stands in a text, in UTF-16 code units.
struct Range {
    qsizetype start = 0;
    qsizetype length = 0;
    friend bool operator==(const Range&, const Range&) = default;
};

// Every word of a text that is one to check, in order.
QList<Range> words(QStringView text);

// The languages whose dictionaries are installed ("en_US", ...), sorted.
QStringList installedLanguages();
// Whether a dictionary for `language` is installed; a text that names no language has none.
bool hasDictionary(const QString& language);

// A dictionary of one language, with the words it accepts beside it. Loading one takes a
// noticeable moment (en_US: tens of milliseconds), so a window keeps its checker.
class Checker {
public:
    explicit Checker(const QString& language = QString::fromLatin1(DefaultLanguage));
    ~Checker();
    Checker(const Checker&) = delete;
    Checker& operator=(const Checker&) = delete;

    QString language() const;
    // Whether the dictionary is loaded; when not, why, and nothing is ever reported misspelt.
    const Result<Outcome>& state() const;
    bool ready() const { return state().ok(); }

    // Takes the adventure's vocabulary, object words, name and own dictionary as known words,
    // in place of those of an adventure read before. Only reads.
    void knowAdventure(Connection& cn);
    // One more known word for this checker, as a word just added to the adventure's own
    // dictionary is.
    void know(const QString& word);
    // Accepts the word until the checker goes (the editors' "Ignore"); nothing is stored.
    void ignore(const QString& word);
    QStringList ignored() const;

    // Whether the word (one range of `words`) is spelt right or known.
    bool accepts(QStringView word);
    // The misspelt words of a text, in order.
    QList<Range> misspelt(QStringView text);
    // The dictionary's suggestions for a word, best first, at most `most`.
    QStringList suggestions(QStringView word, int most = MostSuggestions);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The adventure's own dictionary, in the order the words were added; empty when it has none.
QStringList addedWords(Connection& cn);

// NotAWord: not one word as `words` reads a text, or longer than LongestWord; AlreadyAdded:
// the dictionary has it already, in some case. Nothing is written then.
enum class AddOutcome { Added, NotAWord, AlreadyAdded };
// Adds a word (blanks around it taken off) to the adventure's own dictionary, making its table
// when it is the first. Throws what the database layer throws.
Result<AddOutcome> addWord(Connection& cn, const QString& word);

// The adventure's language; en_US when it has none set.
QString language(Connection& cn);
// Whether a text names a language as the dictionaries' files are named: letters, then parts
// of letters and digits after "_" or "-" ("en_US", "de_DE_frami", "sr-Latn"). Nothing else
// ever becomes part of a path.
bool isLanguageName(QStringView language);

enum class LanguageOutcome { Set, NotALanguage };
// Sets the adventure's language, making its table when it is the first time. A language
// without an installed dictionary may be set: the adventure may be checked elsewhere.
Result<LanguageOutcome> setLanguage(Connection& cn, const QString& language);

// One misspelt word of one record's text: the record's kind as the catalogue names it
// ("Locations"), its table and rowid (for opening its editor), its number, the column (a
// window names it with FieldLabels::name, as the find window does), where the word first
// stands in the column's text and how often it stands there, the word and the dictionary's
// suggestions.
struct Finding {
    QString kind;
    QString table;
    qint64 rowid = 0;
    QString number;
    QString column;
    qsizetype position = 0;
    qsizetype count = 1;
    QString word;
    QStringList suggestions;
    bool suggestionsCut = false; // the time for suggestions had run out before this word's
};

struct Report : Result<Outcome> {
    QString language;
    QList<Finding> findings; // in the records' stored order, kind by kind; a word once a record
    qsizetype wordsWithoutSuggestions = 0; // different words the time for suggestions left out
};

// The time a check gives the dictionary's suggestions, all words together (each different
// word costs tens of milliseconds); the words found after it ran out get none. `clock` gives
// milliseconds from any fixed moment; empty: a monotonic clock. Tests put in their own.
struct SuggestionTime {
    qint64 milliseconds = 5000;
    std::function<qint64()> clock;
};

// The statements the check reads the texts with, in the order they run.
QStringList queries();

// Whether a system message's text is still the one a new adventure gives its number: such a
// text is the system's, not the author's, and is not checked until the author changes it.
bool isStandardSystemMessage(qint64 number, QStringView text);

// Every misspelt word of the location descriptions, object descriptions, messages and system
// messages, with up to `suggestions` suggestions each (found once for each different word,
// within `time`). A system message with its standard text is not checked (above).
// Only reads; the work grows with the texts' length. Throws what the database layer throws.
Report check(Connection& cn, Checker& checker, int suggestions = MostSuggestions, const SuggestionTime& time = {});
// The same with a checker of its own for `language`.
Report check(Connection& cn, const QString& language, int suggestions = MostSuggestions,
             const SuggestionTime& time = {});

// The section's heading, written after the further checks' section.
QString heading();
// The section as the verify log writes it (CR LF line breaks): the heading, one line per
// finding and the section's own total; or, when nothing was checked, the reason. `fieldName`
// names a finding's column, as FieldLabels::name does.
QString sectionText(const Report& report,
                    const std::function<QString(QStringView table, QStringView column)>& fieldName);

} // namespace Spelling
