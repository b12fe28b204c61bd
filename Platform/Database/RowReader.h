#pragma once
// A forward-only read of a query's rows: only the current row is held, nothing is copied
// ahead of the caller, and a column is found by name once for the whole read rather than
// for every value. For loading whole tables that are kept elsewhere; a snapshot that can be
// moved in, bookmarked or changed is a Recordset.

#include "Platform/Database/QtVbError.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

class RowReader {
public:
    // Reads the rows of an active query (Connection::read makes one).
    explicit RowReader(QSqlQuery query);

    // Steps to the next row; false at the end. A read that fails throws DatabaseError; it is
    // never taken for the end of the rows.
    bool next();
    // The number of a column of the query (names ignore case); -1 when it has none of that name.
    int column(const QString& name) const;
    int columnCount() const { return m_count; }
    // The value of column `index` in the current row; error 3265 for a column the query lacks.
    QVariant value(int index) const;

private:
    QSqlQuery m_query;
    QSqlRecord m_record;
    int m_count = 0;
};
