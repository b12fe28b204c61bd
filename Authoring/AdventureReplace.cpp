#include "Authoring/AdventureReplace.h"

#include "Common/Format/AdventureSchema.h"
#include "Common/ClassicText.h"
#include "Core/ActionSteps.h"
#include "Platform/Database/Catalog.h"
#include "Platform/Database/QtVbError.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <optional>
#include <vector>

namespace AdventureReplace {

namespace {

struct Limits {
    int size = 0; // characters; 0 for no limit
    bool allowsEmpty = true;
};

// What each column of the adventure can hold, as the schema declares it.
Limits limitsOf(const QString& table, const QString& column)
{
    static const QHash<QString, Limits> limits = [] {
        Catalog cat;
        for (const QString& s : AdventureSchema::tableStatements())
            cat.define(s);
        for (const auto& [t, c] : AdventureSchema::zeroLengthColumns())
            cat.Tables(t).Columns(c).Properties(Catalog::AllowZeroLength) = true;
        QHash<QString, Limits> out;
        for (const Catalog::Table& t : cat.tables())
            for (const Catalog::Column& c : t.columns)
                out.insert(t.name + u'.' + c.name,
                           {c.type == Catalog::Column::Text ? c.size : 0, c.allowsZeroLength()});
        return out;
    }();
    return limits.value(table + u'.' + column);
}

bool isAction(const QString& column)
{
    return column == QLatin1String("evt_action");
}

// The stretches of an action text that hold a keyword, as [from, to) offsets into it.
std::vector<std::pair<qsizetype, qsizetype>> keywordsOf(const QString& action)
{
    std::vector<ActionSteps::Step> steps;
    const Core::Text text = action;
    ActionSteps::read(text, steps);
    std::vector<std::pair<qsizetype, qsizetype>> out;
    out.reserve(steps.size());
    for (const ActionSteps::Step& s : steps) {
        const qsizetype from = s.keyword.data() - text.data();
        out.emplace_back(from, from + s.keyword.size());
    }
    return out;
}

// The length SQLite's length() gives: characters, not UTF-16 units.
qsizetype charactersOf(const QString& text)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!text[i].isLowSurrogate())
            ++n;
    return n;
}

QString valueOf(Connection& cn, const QString& table, const QString& column, qint64 rowid, bool* found)
{
    QSqlQuery q = cn.run(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                             .arg(Connection::quoted(column), Connection::quoted(table)),
                         {rowid});
    *found = q.next();
    return *found ? q.value(0).toString() : QString();
}

// The word numbers of an event's words are in columns of their own.
QString numberColumnOf(const QString& table, const QString& column)
{
    if (table == QLatin1String("Events") && (column == QLatin1String("evt_word1") || column == QLatin1String("evt_word2")))
        return column + QStringLiteral("no");
    return {};
}

// "_" stands for any word; the event editor stores 255 for it.
constexpr qint64 AnyWord = 255;

bool isAnyWord(const QString& word)
{
    return word.trimmed() == QLatin1String("_");
}

// The number the event editor stores for a word: the vocabulary's (its first row in stored
// order), case ignored. None when the vocabulary does not hold it.
std::optional<qint64> wordNumberOf(Connection& cn, const QString& word)
{
    if (isAnyWord(word))
        return AnyWord;
    const QVariant id = cn.scalar(
        QStringLiteral("SELECT wrd_id FROM Words WHERE wrd_text = ? COLLATE NOCASE ORDER BY rowid LIMIT 1"), {word.trimmed()});
    if (id.isNull())
        return std::nullopt;
    return id.toLongLong();
}

bool isVocabulary(const Change& c)
{
    return c.table == QLatin1String("Words") && c.column == QLatin1String("wrd_text");
}

} // namespace

QList<Change> plan(Connection& cn, const QString& text, const QString& replacement,
                   const AdventureSearch::Options& options)
{
    QList<Change> out;
    // The search gives a column's matches together, first to last: each column's change is
    // made as its matches come, so that no list of every match is kept.
    std::optional<Change> c;
    std::vector<std::pair<qsizetype, qsizetype>> keywords;
    std::size_t k = 0;
    qsizetype copied = 0;
    const auto finish = [&] {
        if (!c)
            return;
        c->after += QStringView(c->before).mid(copied);
        const Limits limits = limitsOf(c->table, c->column);
        if (c->replaced == 0)
            c->refused = QStringLiteral("Inside a keyword");
        else if (limits.size > 0 && charactersOf(c->after) > limits.size)
            c->refused = QStringLiteral("Longer than %1 characters").arg(limits.size);
        else if (!limits.allowsEmpty && c->after.isEmpty())
            c->refused = QStringLiteral("Cannot be empty");
        c->numberColumn = numberColumnOf(c->table, c->column);
        out << *c;
        c.reset();
    };
    AdventureSearch::forEachMatch(cn, text, options, [&](const AdventureSearch::Place& p, const QString& value, qsizetype from) {
        if (!c || c->table != p.table || c->rowid != p.rowid || c->column != p.column) {
            finish();
            c = Change{p.kind, p.table, p.rowid, p.number, p.column, value, {}, 0, 0, {}, {}, 0};
            keywords = isAction(p.column) ? keywordsOf(value) : std::vector<std::pair<qsizetype, qsizetype>>{};
            k = 0;
            copied = 0;
        }
        // Keywords and matches both run left to right: one pass over each.
        const qsizetype to = from + text.size();
        if (from < copied || to > c->before.size())
            return;
        while (k < keywords.size() && keywords[k].second <= from)
            ++k;
        if (k < keywords.size() && keywords[k].first < to) {
            ++c->kept;
            return;
        }
        c->after += QStringView(c->before).mid(copied, from - copied);
        c->after += replacement;
        copied = to;
        ++c->replaced;
    });
    finish();
    // Every change starts chosen: an event word may be one that a vocabulary change brings.
    judgeWords(out, vocabulary(cn), {});
    return out;
}

QList<Word> vocabulary(Connection& cn)
{
    QList<Word> out;
    QSqlQuery q = cn.run(QStringLiteral("SELECT rowid, wrd_id, wrd_text FROM Words ORDER BY rowid"));
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toString()});
    return out;
}

void judgeWords(QList<Change>& changes, const QList<Word>& words, const QList<bool>& chosen)
{
    // Each row's text as the chosen vocabulary changes leave it.
    QHash<qint64, QString> texts;
    for (const Word& w : words)
        texts.insert(w.rowid, w.text);
    for (qsizetype i = 0; i < changes.size(); ++i)
        if (isVocabulary(changes[i]) && changes[i].refused.isEmpty() && (i >= chosen.size() || chosen[i]))
            texts[changes[i].rowid] = changes[i].after;
    // A text's number is its first row's, as the lookup in SQL gives it.
    QHash<QString, qint64> numbers;
    for (const Word& w : words) {
        const QString text = texts.value(w.rowid);
        if (!text.isNull())
            numbers.insert(asciiLower(text), numbers.value(asciiLower(text), w.number));
    }
    const QString notInVocabulary = QString::fromUtf16(NotInVocabulary);
    for (Change& c : changes) {
        if (c.numberColumn.isEmpty() || !(c.refused.isEmpty() || c.refused == notInVocabulary))
            continue;
        const QString word = c.after.trimmed();
        const auto found = numbers.constFind(asciiLower(word));
        if (isAnyWord(word) || found != numbers.cend()) {
            c.wordNumber = isAnyWord(word) ? AnyWord : *found;
            c.refused.clear();
        } else {
            c.wordNumber = 0;
            c.refused = notInVocabulary;
        }
    }
}

int apply(Connection& cn, const QList<Change>& changes)
{
    QSet<QPair<QString, qint64>> records;
    // The vocabulary's changes first: an event's new word takes its number from the
    // vocabulary as they leave it.
    QList<const Change*> ordered;
    ordered.reserve(changes.size());
    for (const Change& c : changes)
        if (isVocabulary(c))
            ordered << &c;
    for (const Change& c : changes)
        if (!isVocabulary(c))
            ordered << &c;
    Transaction t(cn);
    for (const Change* each : ordered) {
        const Change& c = *each;
        if (!c.refused.isEmpty())
            continue;
        bool found = false;
        // A record changed since the plan is not overwritten with a text made from its old one.
        if (valueOf(cn, c.table, c.column, c.rowid, &found) != c.before || !found)
            throw VbError(VbError::ProviderError,
                          QStringLiteral("%1 %2 (%3) has changed since the replacement was planned; nothing was replaced.")
                              .arg(c.kind, c.number, c.column));
        if (c.after == c.before)
            continue;
        if (c.numberColumn.isEmpty())
            cn.Execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?")
                           .arg(Connection::quoted(c.table), Connection::quoted(c.column)),
                       {c.after, c.rowid});
        else {
            const std::optional<qint64> number = wordNumberOf(cn, c.after);
            if (!number)
                throw VbError(VbError::ProviderError,
                              QStringLiteral("%1 %2 (%3): \"%4\" is not in the vocabulary; nothing was replaced.")
                                  .arg(c.kind, c.number, c.column, c.after.trimmed()));
            cn.Execute(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ? WHERE rowid = ?")
                           .arg(Connection::quoted(c.table), Connection::quoted(c.column), Connection::quoted(c.numberColumn)),
                       {c.after, *number, c.rowid});
        }
        records.insert({c.table, c.rowid});
    }
    t.commit();
    return int(records.size());
}

} // namespace AdventureReplace
