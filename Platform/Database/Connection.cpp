/*
 * Wraps one QtSql SQLite connection per file behind factory functions that return shared pointers,
 * so recordsets can keep the connection alive through shared_from_this. Each statement goes
 * through run or Execute. These check that the connection is open, pass the text to a process-wide
 * test hook, bind values by position, and turn any driver failure into DatabaseError. A depth
 * counter turns nested BeginTrans calls into one outer transaction with savepoints inside it, and
 * Transaction ties the rollback to scope. A few calls reach the raw sqlite3 handle for what QtSql
 * does not offer.
 */
#include "Platform/Database/Connection.h"
#include "Platform/Database/Recordset.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>

#include <sqlite3.h>

namespace {

// QtSql registers connections by name, so each Connection needs its own; the atomic counter keeps
// names distinct even when connections are made on several threads at once, giving taleweave-1,
// taleweave-2 and so on.
QString nextConnectionName()
{
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("taleweave-%1").arg(++counter);
}

// SQLite opens a "file:" URI; mode=rw (or ro) makes a missing file an error instead of a new
// file. The path is percent-encoded, so nothing in it can add options of its own.
QString openUri(const QString& path, bool readOnly)
{
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded)
           + (readOnly ? QStringLiteral("?mode=ro") : QStringLiteral("?mode=rw"));
}

QVariant bindable(const QVariant& v)
{
    // Yes/no columns hold 0 or 1; a boolean of any kind is stored that way.
    if (v.typeId() == QMetaType::Bool)
        return QVariant(v.toBool() ? 1 : 0);
    return v;
}

// One hook for the whole process, shared by every connection; the function-local static is built
// on first use.
std::function<void(const QString&)>& statementHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

} // namespace

void Connection::setStatementHook(std::function<void(const QString& sql)> hook)
{
    statementHook() = std::move(hook);
}

Connection::Connection(QString path) : m_path(std::move(path)), m_name(nextConnectionName()) {}

Connection::~Connection()
{
    // Closing here unregisters the named QtSql connection, so the name is not left behind.
    Close();
}

std::shared_ptr<Connection> Connection::open(const QString& path)
{
    return openExisting(path, false);
}

std::shared_ptr<Connection> Connection::openReadOnly(const QString& path)
{
    return openExisting(path, true);
}

// These checks give a plain "could not find" error for an empty or missing path, and refuse
// directories, before SQLite is asked to open anything.
std::shared_ptr<Connection> Connection::openExisting(const QString& path, bool readOnly)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        throw VbError(VbError::ProviderError, QStringLiteral("Could not find file '%1'.").arg(path));
    if (!info.isFile())
        throw VbError(VbError::ProviderError,
                      QStringLiteral("'%1' is not a file that can be opened.").arg(path));
    // The constructor is private, so every Connection is owned by a shared_ptr; shared_from_this
    // in OpenRecordset and OpenTable depends on that.
    std::shared_ptr<Connection> cn(new Connection(path));
    cn->m_readOnly = readOnly;
    cn->connect(false);
    return cn;
}

std::shared_ptr<Connection> Connection::create(const QString& path)
{
    // Exclusive: anything at the path, even a hidden file or a dangling link, is left alone.
    QFile file(path);
    // When the exclusive open fails, a file or link already at the path is reported as existing;
    // any other cause, such as a missing folder or no permission, is reported as an access error
    // with Qt's reason.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        const QFileInfo info(path);
        if (info.exists() || info.isSymLink())
            throw VbError(VbError::FileAlreadyExists, QStringLiteral("File already exists: '%1'").arg(path));
        throw VbError(VbError::PathFileAccessError,
                      QStringLiteral("Path/File access error: '%1' (%2)").arg(path, file.errorString()));
    }
    // The empty file is closed before SQLite opens it; SQLite treats a zero-length file as an
    // empty database, which mode=rw accepts.
    file.close();
    std::shared_ptr<Connection> cn(new Connection(path));
    try {
        cn->connect(true);
    } catch (...) {
        cn->Close();
        QFile::remove(path);
        throw;
    }
    return cn;
}

void Connection::connect(bool create)
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
    m_db.setDatabaseName(openUri(m_path, m_readOnly));
    // The error is copied first because Close resets m_db and unregisters it; fail never returns,
    // so m_open is set only after a successful open.
    if (!m_db.open()) {
        const QSqlError e = m_db.lastError();
        Close();
        fail(e, m_path);
    }
    m_open = true;
    if (create) {
        // A fresh file: the rollback journal keeps the database to one file between writes.
        Execute(QStringLiteral("PRAGMA journal_mode=DELETE"));
    }
}

void Connection::Close()
{
    // Close may run twice, once explicitly and once from the destructor; the second call returns
    // here.
    if (!m_db.isValid() && !m_open)
        return;
    m_open = false;
    // The depth goes back to zero, so a Transaction destroyed later finds no transaction to roll
    // back.
    m_depth = 0;
    if (m_db.isValid())
        m_db.close();
    // The handle is replaced with an empty one before removeDatabase, because QtSql warns and
    // keeps the connection while any QSqlDatabase still refers to its name.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

void Connection::fail(const QSqlError& error, const QString& context) const
{
    // The message prefers the engine's own text, falls back to Qt's, and then to a fixed text; the
    // context, when given, is appended in parentheses.
    QString text = error.databaseText();
    if (text.isEmpty())
        text = error.text();
    if (text.isEmpty())
        text = QStringLiteral("Unknown database error");
    if (!context.isEmpty())
        text += QStringLiteral(" (%1)").arg(context);
    // The driver may hand on an extended code; its low byte is the primary one.
    bool numeric = false;
    // Example: an extended code of 517 gives 517 & 0xff = 5, which is DatabaseError::Busy; a code
    // that is not a number gives 0.
    const int code = error.nativeErrorCode().toInt(&numeric);
    throw DatabaseError(text, numeric ? (code & 0xff) : 0);
}

void Connection::requireOpen() const
{
    if (!m_open)
        throw VbError::objectClosed();
}

QSqlQuery Connection::run(const QString& sql, const QVariantList& params)
{
    // The hook runs before prepare, so a test hook that throws stops the statement before it
    // reaches the database.
    requireOpen();
    if (statementHook())
        statementHook()(sql);
    QSqlQuery q(m_db);
    // Forward-only lets the driver hand over rows as they come, without caching them for moving
    // back.
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        fail(q.lastError());
    // Values bind by position: params[0] fills the first ?, params[1] the second, and so on.
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, bindable(params.at(i)));
    if (!q.exec())
        fail(q.lastError());
    return q;
}

QSqlQuery Connection::prepare(const QString& sql)
{
    requireOpen();
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        fail(q.lastError());
    return q;
}

int Connection::Execute(QSqlQuery& prepared, const QVariantList& params)
{
    requireOpen();
    // The hook sees the statement text on every run of the prepared query, not once at prepare
    // time.
    if (statementHook())
        statementHook()(prepared.lastQuery());
    for (int i = 0; i < params.size(); ++i)
        prepared.bindValue(i, bindable(params.at(i)));
    if (!prepared.exec())
        fail(prepared.lastError());
    return prepared.numRowsAffected();
}

int Connection::Execute(const QString& sql, const QVariantList& params)
{
    QSqlQuery q = run(sql, params);
    return q.numRowsAffected();
}

QVariant Connection::scalar(const QString& sql, const QVariantList& params)
{
    QSqlQuery q = run(sql, params);
    // A false from next() can mean either no rows or a failed step; lastError tells them apart, so
    // a failing read throws while an empty result returns an invalid QVariant.
    if (q.next())
        return q.value(0);
    if (q.lastError().isValid())
        fail(q.lastError());
    return {};
}

Recordset Connection::OpenRecordset(const QString& sql, const QVariantList& params)
{
    requireOpen();
    // An empty table name marks the recordset read-only.
    return Recordset(shared_from_this(), sql, params, QString());
}

Recordset Connection::OpenTable(const QString& table, const QString& where, const QVariantList& params,
                                const QStringList& columns)
{
    requireOpen();
    QStringList selected;
    for (const QString& c : columns)
        selected << quoted(c);
    // The rowid comes first as tw_rowid, where Recordset::load expects it and strips it from the
    // fields. Example: table Notes with columns {Title} gives SELECT rowid AS tw_rowid, "Title"
    // FROM "Notes" ORDER BY rowid.
    QString sql = QStringLiteral("SELECT rowid AS tw_rowid, %1 FROM %2")
                      .arg(selected.isEmpty() ? QStringLiteral("*") : selected.join(u','), quoted(table));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    sql += QStringLiteral(" ORDER BY rowid");
    return Recordset(shared_from_this(), sql, params, table);
}

void Connection::BeginTrans()
{
    // BEGIN IMMEDIATE takes the write lock at the start, so a busy file fails here rather than at
    // the first write. Inner levels are named by depth: the second BeginTrans makes tw_1, the
    // third tw_2. The depth rises only after the statement succeeds.
    Execute(m_depth == 0 ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("SAVEPOINT tw_%1").arg(m_depth));
    ++m_depth;
}

void Connection::CommitTrans()
{
    requireOpen();
    if (m_depth == 0)
        throw VbError::noTransaction();
    // This mirrors BeginTrans's naming: at depth 3 it releases tw_2, and at depth 1 it commits.
    Execute(m_depth == 1 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE tw_%1").arg(m_depth - 1));
    --m_depth;
}

void Connection::RollbackTrans()
{
    requireOpen();
    if (m_depth == 0)
        throw VbError::noTransaction();
    // ROLLBACK TO undoes a savepoint's work but leaves the savepoint open, so RELEASE follows to
    // keep the names in step with the depth. Example: at depth 2, tw_1 is rolled back to and
    // released, leaving depth 1.
    if (m_depth == 1) {
        Execute(QStringLiteral("ROLLBACK"));
    } else {
        const QString sp = QStringLiteral("tw_%1").arg(m_depth - 1);
        Execute(QStringLiteral("ROLLBACK TO ") + sp);
        Execute(QStringLiteral("RELEASE ") + sp);
    }
    --m_depth;
}

QStringList Connection::tableNames()
{
    QStringList names;
    // The ESCAPE makes the underscore literal, so only names starting with sqlite_ are left out; a
    // table named sqliteData is still listed.
    QSqlQuery q = run(QStringLiteral(
        "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid"));
    while (q.next())
        names << q.value(0).toString();
    return names;
}

bool Connection::isIdentifier(const QString& name)
{
    // ASCII letters, digits and underscores, not starting with a digit: "Notes_2" passes, while
    // "2Notes" and "Order Items" fail.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

QString Connection::quoted(const QString& identifier)
{
    // The pattern admits no quote character, so the double quotes cannot be broken out of, and a
    // keyword such as Order can still serve as a name.
    if (!isIdentifier(identifier))
        throw VbError::itemNotFound();
    return QLatin1Char('"') + identifier + QLatin1Char('"');
}

Transaction::~Transaction()
{
    // Nothing is rolled back after a commit, after Close (which zeroes the depth), or when no
    // transaction is open.
    if (!m_done && m_cn.isOpen() && m_cn.transactionDepth() > 0) {
        try {
            m_cn.RollbackTrans();
        } catch (const VbError&) {
            // The connection is failing already; the error that brought us here is the one to report.
        }
    }
}

void Transaction::commit()
{
    m_cn.CommitTrans();
    // m_done is set only after CommitTrans returns, so a commit that throws leaves the destructor
    // to roll back.
    m_done = true;
}

void* Connection::sqliteHandle() const
{
    requireOpen();
    const QVariant handle = m_db.driver()->handle();
    // The QSQLITE driver hands over its handle as a QVariant holding a sqlite3 pointer; the type
    // name is checked before that pointer is read out of the variant's storage.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw DatabaseError(QStringLiteral("The database driver gives no SQLite handle."), DatabaseError::Error);
    return *static_cast<void* const*>(handle.constData());
}

qint64 Connection::dataVersion()
{
    // Read through scalar, so this passes the open check and the hook like any other statement.
    return scalar(QStringLiteral("PRAGMA main.data_version")).toLongLong();
}

bool Connection::fileMoved() const
{
    int moved = 0;
    // SQLite sets moved to nonzero when the file was unlinked or replaced; a failing call throws
    // with the primary result code.
    const int rc = sqlite3_file_control(static_cast<sqlite3*>(sqliteHandle()), "main", SQLITE_FCNTL_HAS_MOVED, &moved);
    if (rc != SQLITE_OK)
        throw DatabaseError(QStringLiteral("Could not tell whether the file is still in its place."), rc & 0xff);
    return moved != 0;
}
