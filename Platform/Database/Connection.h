#pragma once
// A connection to one SQLite database file. Every value reaches SQL as a bound parameter;
// no call pastes caller text into a statement. Failures throw VbError.

#include "Platform/Database/Recordset.h"
#include "Platform/Database/RowReader.h"
#include "Platform/Database/QtVbError.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

// A failure reported by the database engine, carrying its result code so that a caller can
// tell a locked or damaged file from a statement that merely does not fit the schema.
struct DatabaseError : VbError {
    // SQLite's primary result codes, those the program tells apart.
    enum Code : int { Error = 1, Busy = 5, Locked = 6, ReadOnly = 8, Corrupt = 11, CantOpen = 14, NotADatabase = 26 };
    DatabaseError(QString description, int resultCode)
        : VbError(VbError::ProviderError, std::move(description)), code(resultCode)
    {
    }
    int code;
};

class Connection : public std::enable_shared_from_this<Connection> {
public:
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens an existing file for reading and writing; a missing file is an error and is
    // never created.
    static std::shared_ptr<Connection> open(const QString& path);
    // Opens an existing file for reading only: nothing through this connection can change it.
    static std::shared_ptr<Connection> openReadOnly(const QString& path);
    // Creates a new, empty database file and opens it; fails when anything exists at the path.
    static std::shared_ptr<Connection> create(const QString& path);

    void Close();
    bool isOpen() const { return m_open; }
    QString path() const { return m_path; }

    // Runs one statement; returns the number of rows it changed.
    int Execute(const QString& sql, const QVariantList& params = {});
    // Runs one statement and returns the first column of its first row (null when none).
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    // Runs a prepared statement with bound values; the query is active on return.
    QSqlQuery run(const QString& sql, const QVariantList& params = {});
    // For writes of many rows: a statement prepared once, then run with each row's values by
    // `Execute(prepared, params)`, which the statement hook sees as each run begins.
    QSqlQuery prepare(const QString& sql);
    int Execute(QSqlQuery& prepared, const QVariantList& params);

    // A forward-only read of a query's rows with bound values, one row at a time.
    RowReader read(const QString& sql, const QVariantList& params = {}) { return RowReader(run(sql, params)); }
    // A read-only snapshot of any query's rows.
    Recordset OpenRecordset(const QString& sql, const QVariantList& params = {});
    // An updatable snapshot of a whole table in stored order; `where` (written by the
    // program, never by the user) may narrow it, with its values in `params`; `columns`, when
    // given, are the only columns read.
    Recordset OpenTable(const QString& table, const QString& where = {}, const QVariantList& params = {},
                        const QStringList& columns = {});

    // Transactions nest: the outermost is a transaction, inner ones are savepoints.
    void BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    int transactionDepth() const { return m_depth; }

    QStringList tableNames();

    // SQLite's count of the changes other connections committed to the file: it moves
    // whenever another program (or another connection of this one) wrote, never for this
    // connection's own writes. Compare two readings; the number itself means nothing.
    qint64 dataVersion();
    // True when the file this connection has open is no longer the one at its path: it was
    // removed, or another file was put in its place (renamed over it). Writes then fail.
    bool fileMoved() const;

    // SQLite's own handle of the open database (a `sqlite3*`), for reading whole tables where
    // QtSql's cost per value would be most of the work; the statement hook does not see what
    // runs on it. Throws when the connection is closed.
    void* sqliteHandle() const;

    // Tests make a statement fail by throwing from this hook, which sees every statement
    // before it runs. An empty function removes it.
    static void setStatementHook(std::function<void(const QString& sql)> hook);
    static bool isIdentifier(const QString& name);
    static QString quoted(const QString& identifier); // throws unless isIdentifier

private:
    explicit Connection(QString path);
    void connect(bool create);
    static std::shared_ptr<Connection> openExisting(const QString& path, bool readOnly);
    [[noreturn]] void fail(const QSqlError& error, const QString& context = {}) const;
    void requireOpen() const;

    QString m_path;
    QString m_name;
    QSqlDatabase m_db;
    bool m_open = false;
    bool m_readOnly = false;
    int m_depth = 0;
};

using ConnectionPtr = std::shared_ptr<Connection>;

// Rolls back unless committed; for writes of many statements that stand or fall together.
class Transaction {
public:
    explicit Transaction(Connection& cn) : m_cn(cn) { m_cn.BeginTrans(); }
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Connection& m_cn;
    bool m_done = false;
};
