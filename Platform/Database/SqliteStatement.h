#pragma once
// One statement run on SQLite's own handle (Connection::sqliteHandle), for reads and writes
// of whole tables where QtSql's cost per value would be most of the work. Prepared when made
// and finalized with the object; every failure throws DatabaseError with SQLite's message and
// result code, as the rest of the database layer throws. The statement hook does not see what
// runs here, so only the program's own statements belong here, their values bound.

#include "Platform/Database/Connection.h"

#include <QByteArrayView>
#include <QtGlobal>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

class SqliteStatement {
public:
    // How SQLite holds a value (its own type numbers).
    enum class Type { Integer = 1, Float = 2, Text = 3, Blob = 4, Null = 5 };

    SqliteStatement(Connection& cn, QByteArrayView sql);
    SqliteStatement(sqlite3* db, QByteArrayView sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // The values of the statement's parameters, counted from 1. A text is bound where it
    // stands, not copied: it must last until the statement has run.
    void bind(int at, qint64 value);
    void bindText(int at, QByteArrayView utf8);
    void bindNull(int at);

    // Runs the statement on to its next row: true at a row, false once it is done.
    bool step();
    // Makes the statement ready to run again, its parameters unbound.
    void reset();

    // The current row. Texts and blobs stay valid until the next step or reset.
    int columnCount() const;
    const char* columnName(int column) const;
    Type type(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;
    QByteArrayView text(int column) const; // UTF-8
    std::u16string_view text16(int column) const;
    QByteArrayView blob(int column) const;

private:
    [[noreturn]] void fail() const;

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statement = nullptr;
};

// A copy of the open database as it stands into a new file at `path`, page by page through
// SQLite's online backup: consistent even while another connection writes, and every rowid as
// it is (VACUUM INTO may number the rows of a table without an integer key anew). The file at
// `path` must not exist. Throws DatabaseError when the copy cannot be made; no part of it is
// left behind.
void copyDatabase(Connection& cn, const QString& path);
