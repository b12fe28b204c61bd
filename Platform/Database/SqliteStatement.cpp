/*
 * Runs SQL directly through SQLite's C interface, one prepared statement per object, built from a
 * Connection's raw handle. Values bind by 1-based parameter number, step walks the rows, and the
 * column readers return views into SQLite's own memory. Each failure throws DatabaseError with the
 * connection's message and primary result code. copyDatabase uses SQLite's backup interface to
 * write a new file from an open connection.
 */
#include "Platform/Database/SqliteStatement.h"

#include <sqlite3.h>

#include <QFile>

SqliteStatement::SqliteStatement(Connection& cn, QByteArrayView sql)
    : SqliteStatement(static_cast<sqlite3*>(cn.sqliteHandle()), sql)
{
}

SqliteStatement::SqliteStatement(sqlite3* db, QByteArrayView sql) : m_db(db)
{
    if (sqlite3_prepare_v2(m_db, sql.data(), int(sql.size()), &m_statement, nullptr) != SQLITE_OK) {
        // A failed prepare is finalized here (harmless when null) because the destructor does not
        // run for a constructor that throws.
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        fail();
    }
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_statement);
}

void SqliteStatement::bind(int at, qint64 value)
{
    if (sqlite3_bind_int64(m_statement, at, value) != SQLITE_OK)
        fail();
}

void SqliteStatement::bindText(int at, QByteArrayView utf8)
{
    // SQLITE_STATIC makes SQLite keep the pointer rather than a copy, so the bytes must stay alive
    // until the run ends or the bindings are cleared. A null view binds as empty text, not NULL.
    if (sqlite3_bind_text(m_statement, at, utf8.data() ? utf8.data() : "", int(utf8.size()), SQLITE_STATIC) != SQLITE_OK)
        fail();
}

void SqliteStatement::bindNull(int at)
{
    if (sqlite3_bind_null(m_statement, at) != SQLITE_OK)
        fail();
}

bool SqliteStatement::step()
{
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        fail();
    return false;
}

void SqliteStatement::reset()
{
    // The failure of the last run, if any, has been thrown by step().
    sqlite3_reset(m_statement);
    // Clearing the bindings makes any parameter left unbound on the next run NULL, instead of the
    // last run's value.
    sqlite3_clear_bindings(m_statement);
}

int SqliteStatement::columnCount() const
{
    return sqlite3_column_count(m_statement);
}

const char* SqliteStatement::columnName(int column) const
{
    return sqlite3_column_name(m_statement, column);
}

SqliteStatement::Type SqliteStatement::type(int column) const
{
    return Type(sqlite3_column_type(m_statement, column));
}

qint64 SqliteStatement::integer(int column) const
{
    return qint64(sqlite3_column_int64(m_statement, column));
}

double SqliteStatement::real(int column) const
{
    return sqlite3_column_double(m_statement, column);
}

// The value first, then its size: asking for the value may convert it, which changes its size.
QByteArrayView SqliteStatement::text(int column) const
{
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    const int size = sqlite3_column_bytes(m_statement, column);
    // A NULL column yields a null pointer, returned as an empty view; these views stay valid only
    // until the next step or reset.
    return bytes ? QByteArrayView(bytes, size) : QByteArrayView("", 0);
}

std::u16string_view SqliteStatement::text16(int column) const
{
    const auto* chars = static_cast<const char16_t*>(sqlite3_column_text16(m_statement, column));
    const int bytes = sqlite3_column_bytes16(m_statement, column);
    // The byte count is halved to give UTF-16 units, so 10 bytes are 5 units.
    return chars ? std::u16string_view(chars, std::size_t(bytes / 2)) : std::u16string_view(u"", 0);
}

QByteArrayView SqliteStatement::blob(int column) const
{
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(m_statement, column));
    const int size = sqlite3_column_bytes(m_statement, column);
    return bytes ? QByteArrayView(bytes, size) : QByteArrayView("", 0);
}

void SqliteStatement::fail() const
{
    throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(m_db)), sqlite3_errcode(m_db) & 0xff);
}

void copyDatabase(Connection& cn, const QString& path)
{
    QFile target(path);
    // NewOnly refuses an existing file; 14 is DatabaseError::CantOpen.
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw DatabaseError(QStringLiteral("The copy %1 could not be made: %2").arg(path, target.errorString()), 14);
    target.close();
    sqlite3* to = nullptr;
    const QByteArray name = QFile::encodeName(path);
    // Without SQLITE_OPEN_CREATE, SQLite opens only the empty file that was just made.
    int rc = sqlite3_open_v2(name.constData(), &to, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_backup* backup = sqlite3_backup_init(to, "main", static_cast<sqlite3*>(cn.sqliteHandle()), "main");
        if (backup) {
            // A step of -1 copies every page at once; the outcome is then read from the
            // destination's error code.
            sqlite3_backup_step(backup, -1);
            sqlite3_backup_finish(backup);
        }
        rc = sqlite3_errcode(to);
    }
    // sqlite3_open_v2 leaves the handle null only when it cannot allocate one.
    const QString why = to ? QString::fromUtf8(sqlite3_errmsg(to)) : QStringLiteral("out of memory");
    sqlite3_close(to);
    if (rc != SQLITE_OK) {
        // A failed copy leaves no partial file behind.
        QFile::remove(path);
        throw DatabaseError(QStringLiteral("The copy %1 could not be made: %2").arg(path, why), rc & 0xff);
    }
}
