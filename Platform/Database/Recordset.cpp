/*
 * Keeps a whole query result in memory as rows of QVariants, read once by load through
 * Connection::run and held in a Data block shared by every clone. Each Recordset object has its
 * own position and its own pending changes, keyed by field index. Update writes just those columns
 * with an INSERT or an UPDATE by rowid, then reads the row back. Table recordsets identify rows by
 * rowid, and query recordsets by 1-based position. Because clones share the rows, a row added or
 * deleted through one is seen by all.
 */
#include "Platform/Database/Recordset.h"
#include "Platform/Database/Connection.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

[[noreturn]] void noCurrentRecord()
{
    throw VbError(VbError::EofOrBof,
                  QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. "
                                 "Requested operation requires a current record."));
}

[[noreturn]] void notFound()
{
    throw VbError::itemNotFound();
}

[[noreturn]] void rowGone()
{
    // Thrown when a write by rowid touched no row, or a reread found none: the row was deleted
    // after it was read.
    throw VbError(VbError::RowNotFoundForUpdate,
                  QStringLiteral("Row cannot be located for updating. Some values may have been changed since it was last read."));
}

} // namespace

Recordset::Recordset(std::shared_ptr<Connection> cn, QString sql, QVariantList params, QString table)
    : d(std::make_shared<Data>())
{
    d->cn = std::move(cn);
    d->sql = std::move(sql);
    d->params = std::move(params);
    d->table = std::move(table);
    load();
}

void Recordset::load()
{
    QSqlQuery q = d->cn->run(d->sql, d->params);
    const QSqlRecord rec = q.record();
    const int first = d->table.isEmpty() ? 0 : 1; // a table recordset's column 0 is the rowid
    d->fields.clear();
    for (int i = first; i < rec.count(); ++i)
        d->fields << rec.fieldName(i);
    d->rows.clear();
    qint64 position = 0;
    while (q.next()) {
        Row row;
        // In a query recordset the bookmark is the row's 1-based position, so the third row gets
        // 3.
        row.rowid = first ? q.value(0).toLongLong() : ++position;
        row.values.reserve(rec.count() - first);
        for (int i = first; i < rec.count(); ++i)
            row.values << q.value(i);
        d->rows.push_back(std::move(row));
    }
    // Loading stands on the first row and drops any pending edit.
    m_pos = 0;
    m_mode = Mode::None;
    m_pending.clear();
}

void Recordset::Close()
{
    // Only this object's share of the data goes; clones keep the rows, and the connection stays
    // alive until the last share is released.
    d.reset();
    m_pos = 0;
    m_mode = Mode::None;
    m_pending.clear();
}

void Recordset::requireOpen() const
{
    if (!d)
        throw VbError::objectClosed();
}

void Recordset::requireRow() const
{
    requireOpen();
    if (m_pos < 0 || m_pos >= int(d->rows.size()))
        noCurrentRecord();
}

bool Recordset::updatable() const { return d && !d->table.isEmpty(); }
QString Recordset::table() const { return d ? d->table : QString(); }

bool Recordset::isBOF() const
{
    requireOpen();
    // An empty recordset is BOF and EOF at once, with the position at 0.
    return m_pos < 0 || d->rows.empty();
}

bool Recordset::isEOF() const
{
    requireOpen();
    return m_pos >= int(d->rows.size());
}

int Recordset::RecordCount() const
{
    requireOpen();
    return int(d->rows.size());
}

int Recordset::AbsolutePosition() const
{
    requireOpen();
    // Example: position 2 gives 3; at BOF or EOF the result is 0.
    return (m_pos >= 0 && m_pos < int(d->rows.size())) ? m_pos + 1 : 0;
}

void Recordset::MoveFirst()
{
    requireOpen();
    // Moving discards unsaved changes, as every move does.
    CancelUpdate();
    m_pos = 0;
}

void Recordset::MoveLast()
{
    requireOpen();
    CancelUpdate();
    // On an empty recordset this lands on 0, which is EOF.
    m_pos = d->rows.empty() ? 0 : int(d->rows.size()) - 1;
}

void Recordset::MoveNext()
{
    requireOpen();
    // From the last row this reaches EOF, where the position equals the row count; a further call
    // throws.
    if (isEOF())
        noCurrentRecord();
    CancelUpdate();
    ++m_pos;
}

void Recordset::MovePrevious()
{
    requireOpen();
    // From the first row this reaches BOF at -1; a further call throws.
    if (m_pos < 0)
        noCurrentRecord();
    CancelUpdate();
    --m_pos;
}

int Recordset::fieldCount() const
{
    requireOpen();
    return int(d->fields.size());
}

QString Recordset::fieldName(int index) const
{
    requireOpen();
    if (index < 0 || index >= d->fields.size())
        notFound();
    return d->fields.at(index);
}

int Recordset::fieldIndex(const QString& name) const
{
    requireOpen();
    // The search is linear and ignores case; if two names differ only in case, the first one wins.
    for (int i = 0; i < d->fields.size(); ++i)
        if (d->fields.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int Recordset::indexOf(const QString& name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        notFound();
    return i;
}

QVariant Recordset::value(int index) const
{
    requireOpen();
    if (index < 0 || index >= d->fields.size())
        notFound();
    // A value set but not yet written is returned first, so reads during an edit see it; while
    // adding, columns not set read as null.
    if (m_pending.contains(index))
        return m_pending.value(index);
    if (m_mode == Mode::Add)
        return {};
    requireRow();
    return d->rows.at(m_pos).values.at(index);
}

QVariant Recordset::value(const QString& name) const
{
    return value(indexOf(name));
}

void Recordset::setValue(const QString& name, const QVariant& value)
{
    requireOpen();
    if (!updatable())
        throw VbError::readOnlyRecordset();
    const int i = indexOf(name);
    // The first setValue on the current row starts an edit; while adding, the mode stays Add.
    // Setting a column twice keeps the last value.
    if (m_mode == Mode::None) {
        requireRow();
        m_mode = Mode::Edit;
    }
    m_pending.insert(i, value);
}

void Recordset::AddNew()
{
    requireOpen();
    if (!updatable())
        throw VbError::readOnlyRecordset();
    // A pending edit of the current row is dropped.
    CancelUpdate();
    m_mode = Mode::Add;
}

void Recordset::CancelUpdate()
{
    m_mode = Mode::None;
    m_pending.clear();
}

Recordset::Row Recordset::readRow(qint64 rowid) const
{
    QSqlQuery q = d->cn->run(QStringLiteral("SELECT rowid AS tw_rowid, * FROM %1 WHERE rowid = ?")
                                 .arg(Connection::quoted(d->table)),
                             {rowid});
    Row row;
    row.rowid = rowid;
    if (!q.next())
        rowGone();
    const QSqlRecord rec = q.record();
    // Values are matched by name, so the reread SELECT * fills only this recordset's own fields,
    // in their order.
    for (const QString& f : d->fields)
        row.values << q.value(rec.indexOf(f));
    return row;
}

void Recordset::Update()
{
    requireOpen();
    if (m_mode == Mode::None)
        return;
    QStringList columns;
    QVariantList values;
    QList<int> keys = m_pending.keys();
    // QHash order is unspecified; sorting keeps columns and values aligned and in field order.
    std::sort(keys.begin(), keys.end());
    for (int i : keys) {
        columns << Connection::quoted(d->fields.at(i));
        values << m_pending.value(i);
    }
    const QString table = Connection::quoted(d->table);
    if (m_mode == Mode::Add) {
        QString sql;
        // AddNew followed directly by Update inserts a row of defaults.
        if (columns.isEmpty()) {
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table);
        } else {
            QStringList marks;
            for (int n = 0; n < columns.size(); ++n)
                marks << QStringLiteral("?");
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(u','), marks.join(u','));
        }
        QSqlQuery q = d->cn->run(sql, values);
        // The new row is read back so defaults and stored types show; it is appended at the end
        // and becomes current.
        const qint64 rowid = q.lastInsertId().toLongLong();
        d->rows.push_back(readRow(rowid));
        m_pos = int(d->rows.size()) - 1;
    } else {
        requireRow();
        const qint64 rowid = d->rows.at(m_pos).rowid;
        QStringList sets;
        for (const QString& c : columns)
            sets << c + QStringLiteral(" = ?");
        // The rowid goes last, matching the ? in WHERE rowid = ?.
        values << rowid;
        const int changed = d->cn->Execute(
            QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(table, sets.join(u',')), values);
        // No changed row means another writer deleted it.
        if (changed != 1)
            rowGone();
        d->rows[m_pos] = readRow(rowid);
    }
    // If anything above throws, the mode and pending values stay, so the caller can retry or call
    // CancelUpdate.
    m_mode = Mode::None;
    m_pending.clear();
}

qint64 Recordset::Bookmark() const
{
    requireRow();
    return d->rows.at(m_pos).rowid;
}

int Recordset::findRow(qint64 rowid) const
{
    for (int i = 0; i < int(d->rows.size()); ++i)
        if (d->rows[i].rowid == rowid)
            return i;
    return -1;
}

bool Recordset::hasBookmark(qint64 bookmark) const
{
    requireOpen();
    return findRow(bookmark) >= 0;
}

void Recordset::setBookmark(qint64 bookmark)
{
    requireOpen();
    const int i = findRow(bookmark);
    if (i < 0)
        throw VbError(VbError::ProviderError,
                      QStringLiteral("The bookmark is not valid: the row is no longer in the recordset."));
    // Jumping to a bookmark drops pending changes.
    CancelUpdate();
    m_pos = i;
}

Recordset Recordset::Clone() const
{
    requireOpen();
    Recordset copy;
    copy.d = d;
    // The clone starts at the first row with nothing pending; the rows themselves are not copied.
    copy.m_pos = 0;
    return copy;
}

void Recordset::Requery()
{
    requireOpen();
    // The stored SQL and parameters run again, and the shared rows are replaced for every clone;
    // only this object's position resets.
    load();
}

void Recordset::Delete()
{
    requireRow();
    if (!updatable())
        throw VbError::readOnlyRecordset();
    // Pending changes are dropped before the delete.
    CancelUpdate();
    const qint64 rowid = d->rows.at(m_pos).rowid;
    if (d->cn->Execute(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(Connection::quoted(d->table)), {rowid}) != 1)
        rowGone();
    // The position stays where it was, so the row after the deleted one, or EOF, becomes current.
    d->rows.erase(d->rows.begin() + m_pos);
}
