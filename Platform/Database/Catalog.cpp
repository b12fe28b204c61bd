/*
 * Parses desktop-style CREATE TABLE and CREATE INDEX statements into Table and Index lists,
 * recording the order of definition in m_order. statements() walks m_order and turns each item
 * into SQLite text through tableStatement() and indexStatement(). An index marked primary makes
 * its column NOT NULL in the table statement and makes the index UNIQUE. Lookups by name ignore
 * case and throw ItemNotFound when nothing matches; statements that do not parse throw
 * ProviderError.
 */
#include "Platform/Database/Catalog.h"

#include <QRegularExpression>

namespace {

// Being noreturn lets the lookups below end after their loop without a return.
[[noreturn]] void notFound(const QString& what)
{
    throw VbError(VbError::ItemNotFound,
                  QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal. (%1)")
                      .arg(what));
}

[[noreturn]] void syntax(const QString& statement)
{
    throw VbError(VbError::ProviderError, QStringLiteral("Syntax error in data definition statement: %1").arg(statement));
}

QString q(const QString& identifier)
{
    return QLatin1Char('"') + identifier + QLatin1Char('"');
}

// Type names match regardless of case; an unknown one gives none, which define() turns into a
// syntax error.
std::optional<Catalog::Column::Type> typeOf(const QString& word)
{
    static const QList<QPair<QString, Catalog::Column::Type>> words = {
        {QStringLiteral("long"), Catalog::Column::Long},   {QStringLiteral("counter"), Catalog::Column::Counter},
        {QStringLiteral("text"), Catalog::Column::Text},   {QStringLiteral("memo"), Catalog::Column::Memo},
        {QStringLiteral("bit"), Catalog::Column::Bit},     {QStringLiteral("datetime"), Catalog::Column::DateTime},
    };
    for (const auto& [w, t] : words)
        if (w.compare(word, Qt::CaseInsensitive) == 0)
            return t;
    return std::nullopt;
}

} // namespace

// Returns a reference so that callers can set the value, but only for a property already present.
// define() adds AllowZeroLength to text and memo columns only, so asking a long column for it
// throws.
QVariant& Catalog::Column::Properties(const QString& name)
{
    for (auto& [key, value] : properties)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    notFound(name);
}

bool Catalog::Column::allowsZeroLength() const
{
    for (const auto& [key, value] : properties)
        if (key.compare(AllowZeroLength, Qt::CaseInsensitive) == 0)
            return value.toBool();
    // A column without the property counts as not allowing empty text.
    return false;
}

Catalog::Column& Catalog::Table::Columns(const QString& name)
{
    for (Column& c : columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    notFound(name);
}

Catalog::Table& Catalog::Tables(const QString& name)
{
    for (Table& t : m_tables)
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return t;
    notFound(name);
}

void Catalog::define(const QString& statement)
{
    static const QRegularExpression table(
        QStringLiteral(R"(^\s*CREATE\s+TABLE\s+([A-Za-z_]\w*)\s*\((.*)\)\s*;?\s*$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression column(
        QStringLiteral(R"(^\s*([A-Za-z_]\w*)\s+([A-Za-z]+)\s*(?:\(\s*(\d+)\s*\))?\s*$)"));
    static const QRegularExpression index(
        QStringLiteral(R"(^\s*CREATE\s+INDEX\s+([A-Za-z_]\w*)\s+ON\s+([A-Za-z_]\w*)\s*\(\s*([A-Za-z_]\w*)\s*\)\s*(WITH\s+PRIMARY)?\s*;?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);

    if (const auto m = table.match(statement); m.hasMatch()) {
        Table t;
        t.name = m.captured(1);
        // Each comma-separated part must be one whole column. A trailing comma leaves an empty
        // part that does not match, and so is a syntax error.
        for (const QString& part : m.captured(2).split(u',')) {
            const auto c = column.match(part);
            const auto type = c.hasMatch() ? typeOf(c.captured(2)) : std::nullopt;
            // A text column must have a size and no other type may have one: "wrd_text text(4)"
            // passes, while "text" alone or "memo(10)" throws.
            if (!type || (*type == Column::Text) != c.hasCaptured(3))
                syntax(statement);
            Column col;
            col.name = c.captured(1);
            col.type = *type;
            // A column without a size captures nothing, which gives 0.
            col.size = c.captured(3).toInt();
            if (col.type == Column::Text || col.type == Column::Memo)
                col.properties.append({AllowZeroLength, false});
            t.columns << col;
        }
        // The item records the table's position before it is appended.
        m_order << Item{true, int(m_tables.size())};
        m_tables << t;
        return;
    }
    if (const auto m = index.match(statement); m.hasMatch()) {
        Index i{m.captured(1), m.captured(2), m.captured(3), m.hasCaptured(4)};
        // Both lookups throw when the name is missing, so an index can only follow its table's
        // definition.
        Tables(i.table).Columns(i.column); // both must exist
        m_order << Item{false, int(m_indexes.size())};
        m_indexes << i;
        return;
    }
    syntax(statement);
}

bool Catalog::isPrimaryColumn(const QString& table, const QString& column) const
{
    for (const Index& i : m_indexes)
        if (i.primary && i.table.compare(table, Qt::CaseInsensitive) == 0
            && i.column.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString Catalog::tableStatement(const Table& t) const
{
    // Applied to long and counter columns. SQLite passes a CHECK whose result is NULL, so a NULL
    // in a non-primary long column is accepted.
    static const QString int32 = QStringLiteral(" CHECK (%1 BETWEEN -2147483648 AND 2147483647)");
    QStringList cols;
    for (const Column& c : t.columns) {
        const QString n = q(c.name);
        QString def = n;
        switch (c.type) {
        case Column::Long:
            def += QStringLiteral(" INTEGER");
            if (isPrimaryColumn(t.name, c.name))
                def += QStringLiteral(" NOT NULL");
            def += int32.arg(n);
            break;
        case Column::Counter:
            // Numbered automatically, an explicit number is kept, and numbers are never reused.
            def += QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT") + int32.arg(n);
            break;
        case Column::Text:
        case Column::Memo:
            // NOCASE makes comparisons and a unique index ignore case, but only for ASCII letters.
            def += QStringLiteral(" TEXT COLLATE NOCASE");
            if (isPrimaryColumn(t.name, c.name))
                def += QStringLiteral(" NOT NULL");
            if (c.type == Column::Text)
                def += QStringLiteral(" CHECK (length(%1) <= %2)").arg(n).arg(c.size);
            if (!c.allowsZeroLength())
                def += QStringLiteral(" CHECK (%1 <> '')").arg(n);
            break;
        case Column::Bit:
            // A yes/no value left out of an insert is false.
            def += QStringLiteral(" INTEGER NOT NULL DEFAULT 0 CHECK (%1 IN (0, 1))").arg(n);
            break;
        case Column::DateTime:
            // A date is kept as text, and the check refuses any text that julianday() cannot read
            // as a date.
            def += QStringLiteral(" TEXT CHECK (%1 IS NULL OR julianday(%1) IS NOT NULL)").arg(n);
            break;
        }
        cols << def;
    }
    return QStringLiteral("CREATE TABLE %1 (%2) STRICT").arg(q(t.name), cols.join(QStringLiteral(", ")));
}

QString Catalog::indexStatement(const Index& i) const
{
    // An index marked primary becomes a unique index; the column is no SQLite primary key.
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
        .arg(i.primary ? QStringLiteral("UNIQUE ") : QString(), q(i.name), q(i.table), q(i.column));
}

QStringList Catalog::statements() const
{
    QStringList out;
    // Definition order is kept, so each index follows the table it needs.
    for (const Item& item : m_order)
        out << (item.isTable ? tableStatement(m_tables.at(item.index)) : indexStatement(m_indexes.at(item.index)));
    return out;
}
