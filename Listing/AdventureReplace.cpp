#include "Listing/AdventureReplace.h"

#include "Common/Format/AdventureSchema.h"
#include "Engine/Core/ActionSteps.h"
#include "Platform/Database/Catalog.h"
#include "Platform/Database/VbError.h"

#include <QHash>
#include <QSet>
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

// The number the event editor stores for a word: the vocabulary's, case ignored; "_" for any
// word. None when the vocabulary does not hold it.
std::optional<qint64> wordNumberOf(Connection& cn, const QString& word)
{
    const QString w = word.trimmed();
    if (w == QLatin1String("_"))
        return 255;
    const QVariant id = cn.scalar(QStringLiteral("SELECT wrd_id FROM Words WHERE wrd_text = ? COLLATE NOCASE LIMIT 1"), {w});
    if (id.isNull())
        return std::nullopt;
    return id.toLongLong();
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
        if (c->refused.isEmpty() && !c->numberColumn.isEmpty()) {
            if (const std::optional<qint64> n = wordNumberOf(cn, c->after))
                c->wordNumber = *n;
            else
                c->refused = QStringLiteral("Not in the vocabulary");
        }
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
    return out;
}

int apply(Connection& cn, const QList<Change>& changes)
{
    QSet<QPair<QString, qint64>> records;
    Transaction t(cn);
    for (const Change& c : changes) {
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
        else
            cn.Execute(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ? WHERE rowid = ?")
                           .arg(Connection::quoted(c.table), Connection::quoted(c.column), Connection::quoted(c.numberColumn)),
                       {c.after, c.wordNumber, c.rowid});
        records.insert({c.table, c.rowid});
    }
    t.commit();
    return int(records.size());
}

} // namespace AdventureReplace
