/*
 * Steps through an active QSqlQuery one row at a time; the column list is read once, when the
 * reader is built, so lookups and bounds checks need no query per row.
 */
#include "Platform/Database/RowReader.h"

#include "Platform/Database/Connection.h"

#include <QSqlError>

RowReader::RowReader(QSqlQuery query)
    : m_query(std::move(query)), m_record(m_query.record()), m_count(m_record.count())
{
}

bool RowReader::next()
{
    if (m_query.next())
        return true;
    // A false from the query means the end only when no error is set; otherwise the error's
    // primary code (its low byte) is thrown.
    const QSqlError error = m_query.lastError();
    if (error.isValid()) {
        bool numeric = false;
        const int code = error.nativeErrorCode().toInt(&numeric);
        throw DatabaseError(error.databaseText().isEmpty() ? error.text() : error.databaseText(),
                            numeric ? (code & 0xff) : 0);
    }
    return false;
}

int RowReader::column(const QString& name) const
{
    return m_record.indexOf(name);
}

QVariant RowReader::value(int index) const
{
    if (index < 0 || index >= m_count)
        throw VbError::itemNotFound();
    return m_query.value(index);
}
