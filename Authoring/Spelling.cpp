/*
 * Checks the spelling of an adventure's location, object, message and system-message texts with
 * Hunspell, and keeps the adventure's own word list and language in two tables of its file.
 * `words` cuts a text into the ranges worth checking. A `Checker` wraps one Hunspell dictionary,
 * together with sets of known and ignored words and caches of verdicts and suggestions.
 * `knowAdventure` must run before the sets hold the open adventure's words, and `check` calls it
 * itself. `check` reads each kind's rows in `kKinds` order, skips untouched standard system
 * messages, and keeps one finding per misspelt word per record, with suggestions found within a
 * shared time limit. `sectionText` then turns the report into the verify log's lines.
 */
#include "Authoring/Spelling.h"

#include "Common/Format/SpellingTables.h"
#include "Common/Format/StandardContent.h"
#include "Core/ActionSteps.h"
#include "Platform/QtText.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QStringDecoder>
#include <QStringEncoder>

#include <hunspell/hunspell.hxx>

#include <optional>
#include <string>
#include <vector>

namespace Spelling {

namespace {

// Every line break `sectionText` writes is CR LF.
const QString kBreak = QStringLiteral("\r\n");

// Where Debian's dictionary packages put their files; the first folder holding both of a
// language's files is used.
const QStringList& dictionaryFolders()
{
    // Folders are tried in this order by `dictionaryFiles`, and `installedLanguages` scans all of
    // them, listing a language found in several folders once.
    static const QStringList folders = {QStringLiteral("/usr/share/hunspell"), QStringLiteral("/usr/share/myspell"),
                                        QStringLiteral("/usr/share/myspell/dicts")};
    return folders;
}

using SpellingTables::LanguageTable;
using SpellingTables::WordsTable;

// The texts the check reads, in the order it reads them.
struct Kind {
    const char* kind;     // as the catalogue names it
    const char* one;      // one record of it, as a log line names it
    const char* table;
    const char* number;
    const char* column;
};
// This order fixes the order of `queries()` and the order findings appear in a report.
// `sectionText` matches a finding's table against `table` to find the singular `one`.
constexpr Kind kKinds[] = {
    {"Locations", "Location", "Locations", "loc_id", "loc_desc"},
    {"Objects", "Object", "Objects", "obj_id", "obj_desc"},
    {"Messages", "Message", "Messages", "msg_id", "msg_text"},
    {"System Messages", "System message", "SysMsg", "sys_id", "sys_msg"},
};

// Columns come back as rowid, number, text; `check` reads them by position 0, 1 and 2, so
// reordering them here breaks it.
QString queryOf(const Kind& k)
{
    return QStringLiteral("SELECT rowid, %1, %2 FROM %3 ORDER BY rowid")
        .arg(Connection::quoted(QString::fromLatin1(k.number)), Connection::quoted(QString::fromLatin1(k.column)),
             Connection::quoted(QString::fromLatin1(k.table)));
}

bool isApostrophe(char32_t c)
{
    // U+2019, the typographic right single quote, counts as an apostrophe alongside the plain one.
    return c == U'\'' || c == U'\u2019';
}

// A character that can stand in a run that may be a word; the digits are there so that a
// run such as "2nd" is passed over whole rather than read as "nd".
bool inRun(char32_t c)
{
    // Marks keep a letter written with a combining accent inside one run.
    return QChar::isLetter(c) || QChar::isMark(c) || QChar::isNumber(c) || isApostrophe(c);
}

// The code point at `at` and how many code units it takes.
char32_t codePointAt(QStringView text, qsizetype at, qsizetype* units)
{
    const QChar c = text[at];
    // A lone high surrogate (at the end, or not followed by a low one) is returned as a single
    // unit, so the callers' loops still advance.
    if (c.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate()) {
        *units = 2;
        return QChar::surrogateToUcs4(c, text[at + 1]);
    }
    *units = 1;
    return c.unicode();
}

// The word as the dictionary and the known words see it: a typographic apostrophe is a plain one.
QString normal(QStringView word)
{
    QString out = word.toString();
    // Only U+2019 is changed; every other character is kept as written.
    out.replace(QChar(0x2019), QLatin1Char('\''));
    return out;
}

QString folded(QStringView word)
{
    // Keys of `adventureWords`, `ignoredFolded` and the duplicate test in `addWord` all use this
    // form, so case and apostrophe style never make two entries.
    return normal(word).toCaseFolded();
}

// A value quoted in a sentence for the author: on one line, at most 80 characters.
QString quotedValue(const QString& value)
{
    // Example: a 100-character value containing a line break comes out as its first 80 characters,
    // the break turned into a blank, followed by "...", all in double quotes.
    QString shown = value.left(80);
    for (QChar& c : shown)
        if (c == u'\r' || c == u'\n' || c == u'\t')
            c = u' ';
    if (value.size() > 80)
        shown += QStringLiteral("...");
    return u'"' + shown + u'"';
}

bool hasTable(Connection& cn, const char* table)
{
    // NOCASE finds the table whatever case its name was created with.
    return cn.scalar(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                     {QString::fromLatin1(table)})
               .toLongLong()
        > 0;
}

// Whether the word alone is an action keyword, as the interpreter reads it.
bool isKeyword(const QString& word)
{
    const Core::Text text = Core::fromQString(word);
    std::vector<ActionSteps::Step> steps;
    ActionSteps::read(text, steps);
    // The interpreter's reader must yield exactly one step with a known op; a word read as two
    // steps, or as an Unknown one, is no keyword.
    return steps.size() == 1 && steps.front().op != ActionSteps::Op::Unknown;
}

// The (.aff, .dic) files of a language, or empty ones when it has none installed.
std::pair<QString, QString> dictionaryFiles(const QString& language)
{
    for (const QString& folder : dictionaryFolders()) {
        const QFileInfo aff(folder + u'/' + language + QStringLiteral(".aff"));
        const QFileInfo dic(folder + u'/' + language + QStringLiteral(".dic"));
        // Both files must be readable regular files in the same folder; a folder holding only one
        // of them is passed over for the next.
        if (aff.isFile() && aff.isReadable() && dic.isFile() && dic.isReadable())
            return {aff.filePath(), dic.filePath()};
    }
    // An empty pair means no dictionary; callers test `first.isEmpty()`.
    return {};
}

} // namespace

// Example: "don't 2nd 'tis" gives {0,5} for "don't"; "2nd" is dropped for its digit; "'tis" runs
// from 10 to 14 and loses its leading apostrophe, giving {11,3}.
QList<Range> words(QStringView text)
{
    QList<Range> out;
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype units = 1;
        if (!inRun(codePointAt(text, at, &units))) {
            at += units;
            continue;
        }
        qsizetype start = at;
        bool digit = false;
        while (at < text.size()) {
            const char32_t c = codePointAt(text, at, &units);
            if (!inRun(c))
                break;
            // `isNumber` covers every Unicode number character, not just 0–9; any one of them
            // drops the whole run.
            digit = digit || QChar::isNumber(c);
            at += units;
        }
        qsizetype end = at;
        while (start < end && isApostrophe(text[start].unicode()))
            ++start;
        while (end > start && isApostrophe(text[end - 1].unicode()))
            --end;
        // A run made only of apostrophes trims to nothing and is dropped.
        if (!digit && end > start)
            out.append({start, end - start});
    }
    return out;
}

bool hasDictionary(const QString& language)
{
    // The name is checked first, so no file path is ever built from an arbitrary text.
    return isLanguageName(language) && !dictionaryFiles(language).first.isEmpty();
}

QStringList installedLanguages()
{
    QSet<QString> seen;
    for (const QString& folder : dictionaryFolders()) {
        const QStringList affixes = QDir(folder).entryList({QStringLiteral("*.aff")}, QDir::Files | QDir::Readable);
        for (const QString& aff : affixes) {
            // The language is the file name without ".aff"; it is kept only if it is a valid name
            // and `dictionaryFiles` finds both of its files.
            const QString language = aff.chopped(4);
            if (isLanguageName(language) && !dictionaryFiles(language).first.isEmpty())
                seen.insert(language);
        }
    }
    // The set removes duplicates across folders, and sorting gives it a fixed order.
    QStringList out(seen.cbegin(), seen.cend());
    out.sort();
    return out;
}

struct Checker::Impl {
    QString language;
    Result<Outcome> state;
    // Null when the constructor failed; every public method tests it and then does nothing or
    // accepts everything.
    std::unique_ptr<Hunspell> hunspell;
    // Decides whether `encode` and `decode` pass words through the converters or treat them as
    // UTF-8.
    bool utf8 = true;
    QStringEncoder encoder; // for a dictionary in another encoding than UTF-8
    QStringDecoder decoder;

    // Holds vocabulary words and object names whole, the words of the adventure's name, and words
    // passed to `know`.
    QSet<QString> adventureWords; // case-folded
    // Kept so that `knowAdventure` can take these words back out of Hunspell before loading
    // another adventure.
    QStringList givenToDictionary; // the adventure's own words, added to Hunspell for its suggestions
    QSet<QString> ignoredFolded;
    QStringList ignored;
    // `accepts` asks `known` before this cache, so a word made known later is accepted even if it
    // was cached as wrong.
    QHash<QString, bool> verdicts;          // by the word as written
    // Cleared whenever Hunspell is given a word, because its suggestions may then change.
    QHash<QString, QStringList> suggested; // by the word as written; all Hunspell gave

    std::string encode(const QString& word)
    {
        if (utf8)
            return word.toStdString();
        const QByteArray bytes = encoder(word);
        return std::string(bytes.constData(), std::size_t(bytes.size()));
    }
    QString decode(const std::string& bytes)
    {
        if (utf8)
            return QString::fromStdString(bytes);
        return decoder(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    }

    bool known(const QString& foldedWord) const
    {
        const auto has = [&](const QString& w) { return adventureWords.contains(w) || ignoredFolded.contains(w); };
        if (has(foldedWord))
            return true;
        // "Zorkmid's" is the known "Zorkmid" with its possessive.
        return foldedWord.endsWith(QStringLiteral("'s")) && foldedWord.size() > 2 && has(foldedWord.chopped(2));
    }

    void giveToDictionary(const QString& word)
    {
        hunspell->add(encode(word));
        givenToDictionary << word;
        // Suggestions cached before the word was added may now be out of date.
        suggested.clear();
    }
};

Checker::Checker(const QString& language) : d(std::make_unique<Impl>())
{
    d->language = language;
    // Each failure stores its own outcome and reason and leaves `hunspell` null; on success
    // `state` keeps its default value, which `ready()` reads.
    if (!isLanguageName(language)) {
        d->state = Result<Outcome>::failed(
            Outcome::NotALanguage,
            QStringLiteral("%1 is not the name of a language, so the spelling was not checked.").arg(quotedValue(language)));
        return;
    }
    const auto [aff, dic] = dictionaryFiles(language);
    if (aff.isEmpty()) {
        d->state = Result<Outcome>::failed(
            Outcome::NoDictionary,
            QStringLiteral("No dictionary for %1 is installed, so the spelling was not checked.").arg(language));
        return;
    }
    // `encodeName` turns the paths into the file system's own encoding.
    d->hunspell = std::make_unique<Hunspell>(QFile::encodeName(aff).constData(), QFile::encodeName(dic).constData());
    QString encoding = QString::fromStdString(d->hunspell->get_dict_encoding());
    d->utf8 = encoding.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0;
    if (!d->utf8) {
        // Hunspell names them "ISO8859-1"; the converters know "ISO-8859-1".
        if (encoding.startsWith(QLatin1String("ISO8859"), Qt::CaseInsensitive))
            encoding.insert(3, u'-');
        d->encoder = QStringEncoder(encoding.toLatin1().constData());
        d->decoder = QStringDecoder(encoding.toLatin1().constData());
        if (!d->encoder.isValid() || !d->decoder.isValid()) {
            // Without a dictionary nothing is ever reported misspelt, as `state` then says.
            d->hunspell.reset();
            d->state = Result<Outcome>::failed(Outcome::UnreadableDictionary,
                                               QStringLiteral("The dictionary for %1 is written in %2, which cannot be "
                                                              "read here, so the spelling was not checked.")
                                                   .arg(language, quotedValue(encoding)));
        }
    }
}

Checker::~Checker() = default;

QString Checker::language() const
{
    return d->language;
}

const Result<Outcome>& Checker::state() const
{
    return d->state;
}

void Checker::knowAdventure(Connection& cn)
{
    // The old adventure's words leave both the known set and Hunspell before the new ones come in.
    // Ignored words and cached verdicts are kept.
    d->adventureWords.clear();
    if (d->hunspell) {
        for (const QString& w : std::as_const(d->givenToDictionary))
            d->hunspell->remove(d->encode(w));
    }
    d->givenToDictionary.clear();
    d->suggested.clear();
    // The vocabulary's and the objects' words are what the player types, whole.
    for (const QString& sql : {QStringLiteral("SELECT wrd_text FROM Words"), QStringLiteral("SELECT obj_name FROM Objects")}) {
        QSqlQuery q = cn.run(sql);
        while (q.next()) {
            const QString w = q.value(0).toString().trimmed();
            if (!w.isEmpty())
                d->adventureWords.insert(folded(w));
        }
    }
    // The adventure's name, unlike those above, is split so that each of its words is known.
    QSqlQuery names = cn.run(QStringLiteral("SELECT sys_advname FROM Sys"));
    while (names.next()) {
        const QString name = names.value(0).toString();
        for (const Range& r : words(name))
            d->adventureWords.insert(folded(QStringView(name).mid(r.start, r.length)));
    }
    // Words the author added go through `know`, so Hunspell may also offer them as suggestions.
    for (const QString& w : addedWords(cn))
        know(w);
}

void Checker::know(const QString& word)
{
    const QString w = normal(word.trimmed());
    // A word that is empty after trimming changes nothing.
    if (w.isEmpty())
        return;
    d->adventureWords.insert(w.toCaseFolded());
    if (d->hunspell)
        d->giveToDictionary(w);
}

void Checker::ignore(const QString& word)
{
    const QString w = word.trimmed();
    // A repeat in any case is dropped; `ignored` keeps the first spelling, in the order given.
    // Ignored words are never given to Hunspell, so they never appear as suggestions.
    if (w.isEmpty() || d->ignoredFolded.contains(folded(w)))
        return;
    d->ignoredFolded.insert(folded(w));
    d->ignored << w;
}

QStringList Checker::ignored() const
{
    return d->ignored;
}

bool Checker::accepts(QStringView word)
{
    if (!d->hunspell)
        return true;
    const QString w = normal(word);
    // Order of checks: known or ignored, then the cache, then Hunspell, then the interpreter's
    // keywords.
    if (d->known(w.toCaseFolded()))
        return true;
    const auto it = d->verdicts.constFind(w);
    if (it != d->verdicts.cend())
        return *it;
    // Both Hunspell's answer and the keyword test are cached under the word as written, so "Teh"
    // and "teh" are asked about separately.
    const bool right = d->hunspell->spell(d->encode(w)) || isKeyword(w);
    d->verdicts.insert(w, right);
    return right;
}

QList<Range> Checker::misspelt(QStringView text)
{
    QList<Range> out;
    if (!d->hunspell)
        return out;
    for (const Range& r : words(text))
        if (!accepts(text.mid(r.start, r.length)))
            out.append(r);
    return out;
}

QStringList Checker::suggestions(QStringView word, int most)
{
    // Words longer than `LongestWord` get no suggestions, since they cost more to look up.
    if (!d->hunspell || most <= 0 || word.isEmpty() || word.size() > LongestWord)
        return {};
    const QString w = normal(word);
    auto it = d->suggested.find(w);
    if (it == d->suggested.end()) {
        QStringList all;
        for (const std::string& s : d->hunspell->suggest(d->encode(w)))
            all << d->decode(s);
        // The whole list Hunspell gave is cached and cut to `most` on return, so callers asking
        // for different counts share one lookup.
        it = d->suggested.insert(w, all);
    }
    return it->mid(0, most);
}

QStringList addedWords(Connection& cn)
{
    QStringList out;
    // A file without the table has no added words.
    if (!hasTable(cn, WordsTable))
        return out;
    QSqlQuery q = cn.run(QStringLiteral("SELECT adw_text FROM %1 ORDER BY adw_id").arg(QLatin1String(WordsTable)));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

Result<AddOutcome> addWord(Connection& cn, const QString& word)
{
    const QString w = word.trimmed();
    const QList<Range> found = words(w);
    // The trimmed text must be exactly one range from `words`. Example: "'tis" gives {1,3} and
    // fails; "2nd" gives no range and fails; "don't" passes.
    if (found.size() != 1 || found.front().start != 0 || found.front().length != w.size())
        return Result<AddOutcome>::failed(
            AddOutcome::NotAWord,
            QStringLiteral("%1 is not one word, so it was not added to the adventure's dictionary.").arg(quotedValue(w)));
    // The length is counted in UTF-16 code units.
    if (w.size() > LongestWord)
        return Result<AddOutcome>::failed(AddOutcome::NotAWord,
                                          QStringLiteral("%1 is longer than %2 letters, so it was not added to the "
                                                         "adventure's dictionary.")
                                              .arg(quotedValue(w))
                                              .arg(LongestWord));
    const QString key = folded(w);
    // The match ignores case and apostrophe style, so "zorkmid" clashes with an earlier "Zorkmid".
    for (const QString& had : addedWords(cn))
        if (folded(had) == key)
            return Result<AddOutcome>::failed(
                AddOutcome::AlreadyAdded,
                QStringLiteral("%1 is already in the adventure's dictionary as %2.").arg(quotedValue(w), quotedValue(had)));
    // Creating the table and inserting the word share one transaction; `commit` is reached only
    // when both have succeeded.
    Transaction t(cn);
    SpellingTables::ensureWords(cn);
    cn.Execute(QStringLiteral("INSERT INTO %1(adw_text) VALUES (?)").arg(QLatin1String(WordsTable)), {w});
    t.commit();
    return Result<AddOutcome>::done();
}

bool isLanguageName(QStringView language)
{
    // Example: "sr-Latn" passes; "en_" ends on an empty part and "en__US" has two separators
    // together, so both fail. Only ASCII letters and digits are allowed.
    if (language.size() < 2 || language.size() > 32)
        return false;
    qsizetype at = 0;
    // The first part must be at least two ASCII letters; digits may only follow after it.
    while (at < language.size() && language[at].isLetter() && language[at].unicode() < 0x80)
        ++at;
    if (at < 2)
        return false;
    bool partBegun = true;
    for (; at < language.size(); ++at) {
        const QChar c = language[at];
        if (c == u'_' || c == u'-') {
            if (!partBegun)
                return false;
            partBegun = false;
        } else if (c.unicode() < 0x80 && c.isLetterOrNumber()) {
            partBegun = true;
        } else {
            return false;
        }
    }
    return partBegun;
}

QString language(Connection& cn)
{
    if (!hasTable(cn, LanguageTable))
        return QString::fromLatin1(DefaultLanguage);
    const QString set =
        cn.scalar(QStringLiteral("SELECT lng_name FROM %1 WHERE lng_id = 1").arg(QLatin1String(LanguageTable))).toString();
    // A missing or empty name reads as en_US.
    return set.isEmpty() ? QString::fromLatin1(DefaultLanguage) : set;
}

Result<LanguageOutcome> setLanguage(Connection& cn, const QString& language)
{
    if (!isLanguageName(language))
        return Result<LanguageOutcome>::failed(
            LanguageOutcome::NotALanguage,
            QStringLiteral("%1 is not the name of a language, so the adventure's language was not changed.")
                .arg(quotedValue(language)));
    Transaction t(cn);
    SpellingTables::ensureLanguage(cn);
    // Only row 1 is written, inserted the first time and updated afterwards, so repeated calls
    // keep a single language.
    cn.Execute(QStringLiteral("INSERT INTO %1(lng_id, lng_name) VALUES (1, ?) ON CONFLICT(lng_id) DO UPDATE SET lng_name "
                              "= excluded.lng_name")
                   .arg(QLatin1String(LanguageTable)),
               {language});
    t.commit();
    return Result<LanguageOutcome>::done();
}

QStringList queries()
{
    QStringList out;
    for (const Kind& k : kKinds)
        out << queryOf(k);
    return out;
}

bool isStandardSystemMessage(qint64 number, QStringView text)
{
    const std::optional<QString> standard = StandardContent::standardSysMessage(number);
    // Numbers without a standard text give no value. The comparison is exact, so any change, even
    // to blanks, makes the message checked.
    return standard && *standard == text;
}

Report check(Connection& cn, Checker& checker, int suggestions, const SuggestionTime& time)
{
    Report report;
    report.language = checker.language();
    // An unready checker gives a report with its outcome and reason and no findings.
    if (!checker.ready()) {
        report.outcome = checker.state().outcome;
        report.reason = checker.state().reason;
        return report;
    }
    // Run on every check, so words added or changed in the file since the last check count.
    checker.knowAdventure(cn);
    QElapsedTimer elapsed;
    elapsed.start();
    const auto now = [&] { return time.clock ? time.clock() : elapsed.elapsed(); };
    // The deadline is set once, so the time limit covers all words' suggestions together, not each
    // word.
    const qint64 until = now() + time.milliseconds;
    // Each different word's suggestions, looked up once; those after the time ran out, none.
    QHash<QString, std::optional<QStringList>> suggested;
    const auto suggestionsOf = [&](const QString& word) -> const std::optional<QStringList>& {
        auto it = suggested.find(word);
        if (it == suggested.end()) {
            std::optional<QStringList> found;
            // Zero suggestions asked gives an empty list that is not marked as cut. After the
            // deadline a word gets no value, and it is counted once because the result is cached.
            if (suggestions <= 0)
                found.emplace();
            else if (now() < until)
                found = checker.suggestions(word, suggestions);
            else
                ++report.wordsWithoutSuggestions;
            it = suggested.insert(word, found);
        }
        return *it;
    };
    for (const Kind& k : kKinds) {
        QSqlQuery q = cn.run(queryOf(k));
        // Reused for every finding of this kind, its fields overwritten each time. Its `count`
        // stays 1; repeats raise the copy stored in the report.
        Finding found;
        found.kind = QString::fromLatin1(k.kind);
        found.table = QString::fromLatin1(k.table);
        found.column = QString::fromLatin1(k.column);
        const bool systemMessages = found.table == QLatin1String("SysMsg");
        while (q.next()) {
            const QVariant value = q.value(2);
            // A NULL text is skipped; an empty one simply has no words.
            if (value.isNull())
                continue;
            const QString text = value.toString();
            // The standard texts are the system's, not the author's to mend, until changed.
            if (systemMessages && !q.value(1).isNull() && isStandardSystemMessage(q.value(1).toLongLong(), text))
                continue;
            const QList<Range> wrong = checker.misspelt(text);
            if (wrong.isEmpty())
                continue;
            found.rowid = q.value(0).toLongLong();
            found.number = q.value(1).toString();
            // One finding a word in a record, however often it stands there.
            QHash<QStringView, qsizetype> here;
            for (const Range& r : wrong) {
                const QStringView word = QStringView(text).mid(r.start, r.length);
                if (const auto it = here.constFind(word); it != here.cend()) {
                    ++report.findings[*it].count;
                    continue;
                }
                here.insert(word, report.findings.size());
                // `wrong` is in text order, so this is the word's first position in the record.
                found.position = r.start;
                found.word = word.toString();
                const std::optional<QStringList>& given = suggestionsOf(found.word);
                found.suggestions = given.value_or(QStringList());
                // Marked as cut only when the deadline passed before this word was looked up.
                found.suggestionsCut = !given;
                report.findings.append(found);
            }
        }
    }
    return report;
}

Report check(Connection& cn, const QString& language, int suggestions, const SuggestionTime& time)
{
    // Loads a new dictionary on every call.
    Checker checker(language);
    return check(cn, checker, suggestions, time);
}

QString heading()
{
    return QStringLiteral("Spelling");
}

QString sectionText(const Report& report, const std::function<QString(QStringView, QStringView)>& fieldName)
{
    // Two blank lines and the heading always come first. When nothing was checked, the reason
    // follows and no total is written.
    QString out = kBreak + kBreak + heading() + kBreak + kBreak;
    if (!report.ok())
        return out + report.reason;
    for (const Finding& f : report.findings) {
        QString one = f.table;
        // A table not in `kKinds` is named by its own table name.
        for (const Kind& k : kKinds)
            if (f.table == QLatin1String(k.table))
                one = QString::fromLatin1(k.one);
        // Without a `fieldName` function, the raw column name is shown.
        const QString field = fieldName ? fieldName(f.table, f.column) : f.column;
        const QString times = f.count > 1 ? QStringLiteral(" (%1 times)").arg(f.count) : QString();
        const QString suggested = f.suggestionsCut         ? QStringLiteral("suggestions not looked up")
                                  : f.suggestions.isEmpty() ? QStringLiteral("no suggestions")
                                                            : f.suggestions.join(QStringLiteral(", "));
        // Example: "[Messages] - Message [12] - msg_text - "teh" (3 times): the, ten".
        out += QStringLiteral("[%1] - %2 [%3] - %4 - %5%6: %7")
                   .arg(f.table, one, f.number, field, quotedValue(f.word), times, suggested)
             + kBreak;
    }
    // This note appears only when at least one word missed its suggestions.
    if (report.wordsWithoutSuggestions > 0)
        out += kBreak
             + QStringLiteral("The time for suggestions ran out: %1 different word(s) were not looked up.")
                   .arg(report.wordsWithoutSuggestions)
             + kBreak;
    // The total counts findings, that is different words per record, not every occurrence.
    return out + kBreak + QStringLiteral("Spelling complete...") + kBreak
         + QStringLiteral("There were %1 misspelling(s)").arg(report.findings.size());
}

} // namespace Spelling
