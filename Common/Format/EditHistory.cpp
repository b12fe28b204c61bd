// The session extension's declarations are in sqlite3.h only with these; the library has it.
#define SQLITE_ENABLE_SESSION 1
#define SQLITE_ENABLE_PREUPDATE_HOOK 1

#include "Common/Format/EditHistory.h"

#include "Common/Format/AdventureSchema.h"
#include "Common/StepRunner.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QUrl>

#include <sqlite3.h>
#include <sys/stat.h>

#include <optional>
#include <utility>

namespace {

// The private in-memory databases that hold a command's copies of the rowid tables, and the
// name a full copy of the file is attached under.
const QString BeforeDb = QStringLiteral("tw_undo_before");
const QString AfterDb = QStringLiteral("tw_undo_after");
const QString FileDb = QStringLiteral("tw_undo_file");
// The copies' key column: the rowid of the table copied.
const QString RowidColumn = QStringLiteral("tw_rowid");

constexpr int ConstraintFailed = SQLITE_CONSTRAINT;

sqlite3* handleOf(Connection& cn)
{
    return static_cast<sqlite3*>(cn.sqliteHandle());
}

[[noreturn]] void failSqlite(sqlite3* db, int rc, const QString& what)
{
    const char* text = db && sqlite3_errcode(db) != SQLITE_OK ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    throw DatabaseError(QStringLiteral("%1 (%2)").arg(QString::fromUtf8(text), what), rc & 0xff);
}

void check(sqlite3* db, int rc, const QString& what)
{
    if (rc != SQLITE_OK)
        failSqlite(db, rc, what);
}

// The session extension takes changesets as `void*` but only reads them.
void* bytesOf(const QByteArray& changes)
{
    return const_cast<char*>(changes.constData());
}

// A buffer the session extension allocated, as our own bytes.
QByteArray takeBuffer(int size, void* data)
{
    QByteArray bytes(static_cast<const char*>(data), size);
    sqlite3_free(data);
    return bytes;
}

struct SessionDeleter {
    void operator()(sqlite3_session* s) const { sqlite3session_delete(s); }
};
using Session = std::unique_ptr<sqlite3_session, SessionDeleter>;

Session newSession(sqlite3* db, const QString& schema)
{
    sqlite3_session* s = nullptr;
    check(db, sqlite3session_create(db, schema.toUtf8().constData(), &s), QStringLiteral("session"));
    return Session(s);
}

QByteArray changesetOf(sqlite3* db, sqlite3_session* s)
{
    int size = 0;
    void* data = nullptr;
    check(db, sqlite3session_changeset(s, &size, &data), QStringLiteral("changeset"));
    return takeBuffer(size, data);
}

// One changeset of two: the keyed tables' and the rowid tables' parts of one step.
QByteArray combined(const QByteArray& a, const QByteArray& b)
{
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    sqlite3_changegroup* group = nullptr;
    check(nullptr, sqlite3changegroup_new(&group), QStringLiteral("changegroup"));
    const std::unique_ptr<sqlite3_changegroup, void (*)(sqlite3_changegroup*)> owner(group, sqlite3changegroup_delete);
    check(nullptr, sqlite3changegroup_add(group, int(a.size()), bytesOf(a)), QStringLiteral("changegroup"));
    check(nullptr, sqlite3changegroup_add(group, int(b.size()), bytesOf(b)), QStringLiteral("changegroup"));
    int size = 0;
    void* data = nullptr;
    check(nullptr, sqlite3changegroup_output(group, &size, &data), QStringLiteral("changegroup"));
    return takeBuffer(size, data);
}

// Walks a changeset, inverted or as it is.
class ChangeIterator {
public:
    ChangeIterator(const QByteArray& changes, bool inverted) : m_bytes(changes)
    {
        check(nullptr,
              sqlite3changeset_start_v2(&m_it, int(m_bytes.size()), bytesOf(m_bytes),
                                        inverted ? SQLITE_CHANGESETSTART_INVERT : 0),
              QStringLiteral("changeset"));
    }
    ~ChangeIterator()
    {
        if (m_it)
            sqlite3changeset_finalize(m_it);
    }
    ChangeIterator(const ChangeIterator&) = delete;
    ChangeIterator& operator=(const ChangeIterator&) = delete;

    bool next()
    {
        const int rc = sqlite3changeset_next(m_it);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            failSqlite(nullptr, rc, QStringLiteral("changeset"));
        return false;
    }
    sqlite3_changeset_iter* get() const { return m_it; }

private:
    QByteArray m_bytes;
    sqlite3_changeset_iter* m_it = nullptr;
};

int changeCount(const QByteArray& changes)
{
    if (changes.isEmpty())
        return 0;
    ChangeIterator it(changes, false);
    int n = 0;
    while (it.next())
        ++n;
    return n;
}

QVariant valueOf(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(v));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)));
    default:
        return QVariant();
    }
}

// A table as the file declares it.
struct Shape {
    QString name;
    QStringList columns;
    QStringList types;
    QList<bool> notNull;
    QList<bool> key; // per column: part of the declared key
    bool withoutRowid = false;

    bool keyed() const { return key.contains(true); }
    bool operator==(const Shape& o) const { return name == o.name && columns == o.columns && key == o.key; }
};

void readColumns(Connection& cn, const QString& schema, Shape& s)
{
    RowReader rows =
        cn.read(QStringLiteral("SELECT name, type, \"notnull\", pk FROM pragma_table_info(?, ?) ORDER BY cid"), {s.name, schema});
    while (rows.next()) {
        s.columns << rows.value(0).toString();
        s.types << rows.value(1).toString();
        s.notNull << (rows.value(2).toInt() != 0);
        s.key << (rows.value(3).toInt() > 0);
    }
}

// The tables of `schema` ("main" or one of ours), in name order, without SQLite's own.
QList<Shape> tablesOf(Connection& cn, const QString& schema)
{
    QList<Shape> tables;
    {
        RowReader rows = cn.read(QStringLiteral("SELECT name, wr FROM pragma_table_list WHERE schema = ? AND type = 'table' "
                                                "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name"),
                                 {schema});
        while (rows.next()) {
            Shape s;
            s.name = rows.value(0).toString();
            s.withoutRowid = rows.value(1).toInt() != 0;
            tables << s;
        }
    }
    for (Shape& s : tables)
        readColumns(cn, schema, s);
    return tables;
}

// One table of the file; none when it is not there.
std::optional<Shape> tableOf(Connection& cn, const QString& name)
{
    Shape s;
    s.name = name;
    readColumns(cn, QStringLiteral("main"), s);
    if (s.columns.isEmpty())
        return std::nullopt;
    return s;
}

const Shape* find(const QList<Shape>& tables, const QString& name)
{
    for (const Shape& s : tables)
        if (s.name == name)
            return &s;
    return nullptr;
}

QString quotedColumns(const Shape& s)
{
    QStringList out;
    for (const QString& c : s.columns)
        out << Connection::quoted(c);
    return out.join(QStringLiteral(", "));
}

// Whether a rowid table has a number that names its records: a first column of whole numbers
// that may not be Null (loc_id, obj_id, ...).
bool numbered(const Shape& s)
{
    return !s.columns.isEmpty() && s.notNull.at(0) && s.types.at(0).compare(QStringLiteral("INTEGER"), Qt::CaseInsensitive) == 0;
}

// The key of a rowid table's copy, per column of its changes: the rowid, and the number where
// the table has one, so that every change carries what names its record.
QList<bool> copyKey(const Shape& s)
{
    QList<bool> key{true};
    for (int i = 0; i < s.columns.size(); ++i)
        key << (i == 0 && numbered(s));
    return key;
}

// The copy of a table keyed by its rowid, in one of our databases, filled from `source`
// (a schema name) or left empty.
void makeCopy(Connection& cn, const QString& db, const Shape& s, const QString& source)
{
    for (const QString& c : s.columns) {
        // A column that hides the rowid, or takes the copy's key name, cannot be copied so.
        static const QStringList reserved = {QStringLiteral("rowid"), QStringLiteral("_rowid_"), QStringLiteral("oid"),
                                             RowidColumn};
        if (reserved.contains(c, Qt::CaseInsensitive))
            throw VbError(VbError::ProviderError,
                          QStringLiteral("the column %1 of %2 hides the row number").arg(c, s.name));
    }
    // No declared types: every value is kept exactly as the file holds it.
    const QString columns = quotedColumns(s);
    const QString key = numbered(s) ? RowidColumn + QStringLiteral(", ") + Connection::quoted(s.columns.at(0)) : RowidColumn;
    cn.Execute(QStringLiteral("CREATE TABLE %1.%2 (%3 INTEGER NOT NULL, %4, PRIMARY KEY (%5))")
                   .arg(db, Connection::quoted(s.name), RowidColumn, columns, key));
    if (!source.isEmpty())
        cn.Execute(QStringLiteral("INSERT INTO %1.%2 SELECT rowid, %3 FROM %4.%2")
                       .arg(db, Connection::quoted(s.name), columns, source));
}

// SQLite's diff of the copies in BeforeDb against those in AfterDb: the rowid tables' part of
// a step.
QByteArray diffOfCopies(Connection& cn, const QStringList& tables)
{
    if (tables.isEmpty())
        return {};
    sqlite3* db = handleOf(cn);
    const Session s = newSession(db, AfterDb);
    const QByteArray from = BeforeDb.toUtf8();
    for (const QString& t : tables) {
        const QByteArray table = t.toUtf8();
        // The diff records nothing for a table the session has not been told of first.
        check(db, sqlite3session_attach(s.get(), table.constData()), QStringLiteral("session"));
        char* error = nullptr;
        const int rc = sqlite3session_diff(s.get(), from.constData(), table.constData(), &error);
        if (rc != SQLITE_OK) {
            const QString why = error ? QString::fromUtf8(error) : QString::fromUtf8(sqlite3_errstr(rc));
            sqlite3_free(error);
            throw DatabaseError(QStringLiteral("%1 could not be compared: %2").arg(t, why), rc & 0xff);
        }
        sqlite3_free(error);
    }
    return changesetOf(db, s.get());
}

bool transactionOpen(Connection& cn)
{
    return cn.transactionDepth() > 0 || !sqlite3_get_autocommit(handleOf(cn));
}

QStringList attachedNames(Connection& cn)
{
    QStringList names;
    RowReader rows = cn.read(QStringLiteral("SELECT name FROM pragma_database_list"));
    while (rows.next())
        names << rows.value(0).toString();
    return names;
}

// Our databases are let go once a command is taken; while a transaction stays open they
// cannot be, and the next command starts them afresh.
void detachOurs(Connection& cn)
{
    if (!cn.isOpen() || transactionOpen(cn))
        return;
    const QStringList names = attachedNames(cn);
    for (const QString& db : {BeforeDb, AfterDb, FileDb})
        if (names.contains(db))
            cn.Execute(QStringLiteral("DETACH DATABASE %1").arg(db));
}

// Letting our databases go is tidying only: one left attached is let go by the next command.
void letGo(Connection& cn)
{
    StepRunner::quietly("a database of ours left attached is let go by the next command", [&] { detachOurs(cn); });
}

void attachCopies(Connection& cn)
{
    detachOurs(cn);
    for (const QString& db : {BeforeDb, AfterDb})
        cn.Execute(QStringLiteral("ATTACH DATABASE ? AS %1").arg(db), {QStringLiteral(":memory:")});
}

// What tells one file from another at a path, and the file as it was from the file changed
// since: its device and inode, and SQLite's change counter in its header, which every
// committed change moves. A file in write-ahead mode keeps no counter there and is never
// taken for the same.
struct FileIdentity {
    QString path;
    quint64 device = 0, inode = 0;
    QByteArray counter;

    bool known() const { return !counter.isEmpty(); }
    bool operator==(const FileIdentity& o) const
    {
        return known() && path == o.path && device == o.device && inode == o.inode && counter == o.counter;
    }
};

QString canonical(const QString& path)
{
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? QFileInfo(path).absoluteFilePath() : c;
}

FileIdentity identityOf(const QString& path)
{
    FileIdentity id;
    id.path = canonical(path);
    struct stat st {};
    if (::stat(QFile::encodeName(id.path).constData(), &st) != 0)
        return id;
    QFile f(id.path);
    if (!f.open(QIODevice::ReadOnly))
        return id;
    const QByteArray header = f.read(100);
    if (header.size() < 100 || !header.startsWith("SQLite format 3") || header.at(18) == 2 || header.at(19) == 2)
        return id;
    id.device = quint64(st.st_dev);
    id.inode = quint64(st.st_ino);
    id.counter = header.mid(24, 4);
    return id;
}

// The way the file stands against a change being applied.
enum class Clash { Changed, Gone, InTheWay, Rule };

struct Clashed {
    EditHistory::Record record;
    Clash kind;
    QString detail;
};

// A column's value in a row change, or none where the change does not say. Not a
// std::optional<QVariant>: GCC 12 at -O2 takes an empty one moved into a QList for one whose
// QVariant is read uninitialised, and the warning stops a Release build.
class Said {
public:
    Said() = default;
    Said(std::nullopt_t) {}
    Said(QVariant value) : m_value(std::move(value)), m_said(true) {}
    explicit operator bool() const { return m_said; }
    const QVariant& operator*() const { return m_value; }
    QVariant value_or(const QVariant& other) const { return m_said ? m_value : other; }

private:
    QVariant m_value;
    bool m_said = false;
};

// One row change of a changeset, its values taken out of SQLite's iterator.
struct Change {
    QString table;
    int op = 0;
    QList<Said> before, after; // per column
};

// A table being written by an undo or a redo: its columns as the changeset numbers them.
struct Target {
    QString table;
    QStringList names; // quoted for SQL; "rowid" first for a rowid table's changes
    QStringList plain; // as the record's name shows them
    QList<bool> key;
    bool rowidForm = false;
    bool firstIsInteger = false; // a rowid table's first column: a number that may name a record
};

// Applies a changeset's row changes through the connection's own statements, with the rules
// SQLite's own apply follows: an update or delete finds its row by the key and only while the
// row holds what the change expects (texts compared exactly); an insert finds no row at its
// key. A change that breaks a rule of the file (a UNIQUE index) waits until the others are made,
// as SQLite's does; rows that would trade values under a UNIQUE index (two names swapped) are
// then taken out and put back whole. A failure throws; a clash throws Clashed. The caller holds
// the transaction.
class Applier {
public:
    Applier(Connection& cn, const QSet<QString>& rowidTables) : m_cn(cn), m_rowidTables(rowidTables) {}

    int apply(const QByteArray& changes, bool inverted)
    {
        QList<Change> waiting;
        int made = 0;
        {
            ChangeIterator it(changes, inverted);
            while (it.next()) {
                Change c = take(it.get());
                if (make(c))
                    ++made;
                else
                    waiting << std::move(c);
            }
        }
        return made + settle(waiting);
    }

private:
    Change take(sqlite3_changeset_iter* it)
    {
        const char* table = nullptr;
        int columns = 0, op = 0, indirect = 0;
        check(nullptr, sqlite3changeset_op(it, &table, &columns, &op, &indirect), QStringLiteral("changeset"));
        Change c;
        c.table = QString::fromUtf8(table);
        c.op = op;
        for (int i = 0; i < columns; ++i) {
            sqlite3_value* v = nullptr;
            if (op != SQLITE_INSERT && sqlite3changeset_old(it, i, &v) == SQLITE_OK && v)
                c.before << valueOf(v);
            else
                c.before << std::nullopt;
            v = nullptr;
            if (op != SQLITE_DELETE && sqlite3changeset_new(it, i, &v) == SQLITE_OK && v)
                c.after << valueOf(v);
            else
                c.after << std::nullopt;
        }
        if (!m_targets.contains(c.table)) {
            unsigned char* flags = nullptr;
            int n = 0;
            check(nullptr, sqlite3changeset_pk(it, &flags, &n), QStringLiteral("changeset"));
            QList<bool> key;
            for (int i = 0; i < n; ++i)
                key << (flags[i] != 0);
            m_targets.insert(c.table, target(c.table, key));
        }
        return c;
    }

    // The table in the file, checked against the changes' shape.
    Target target(const QString& table, const QList<bool>& key)
    {
        const std::optional<Shape> s = tableOf(m_cn, table);
        if (!s)
            throw VbError(VbError::ProviderError, QStringLiteral("the table %1 is no longer in the file").arg(table));
        Target t;
        t.table = Connection::quoted(table);
        t.key = key;
        t.rowidForm = m_rowidTables.contains(table);
        if (t.rowidForm) {
            t.names << QStringLiteral("rowid");
            t.plain << QStringLiteral("rowid");
            t.firstIsInteger = !s->types.isEmpty() && s->types.at(0).compare(QStringLiteral("INTEGER"), Qt::CaseInsensitive) == 0;
            if (key != copyKey(*s))
                throw VbError(VbError::ProviderError, QStringLiteral("the table %1 has changed shape").arg(table));
        } else if (key != s->key) {
            throw VbError(VbError::ProviderError, QStringLiteral("the table %1 has changed shape").arg(table));
        }
        for (const QString& c : s->columns) {
            t.names << Connection::quoted(c);
            t.plain << c;
        }
        return t;
    }

    QSqlQuery& statement(const QString& sql)
    {
        auto it = m_statements.find(sql);
        if (it == m_statements.end())
            it = m_statements.insert(sql, m_cn.prepare(sql));
        return it.value();
    }

    // `WHERE` of the key, and of the values the change expects where `expect` says so.
    QString where(const Target& t, const Change& c, bool expect, QVariantList& params) const
    {
        QStringList terms;
        for (int i = 0; i < t.names.size(); ++i) {
            if (t.key.at(i)) {
                terms << t.names.at(i) + QStringLiteral(" = ?");
                params << c.before.at(i).value_or(QVariant());
            }
        }
        if (expect) {
            for (int i = 0; i < t.names.size(); ++i) {
                if (!t.key.at(i) && c.before.at(i)) {
                    terms << t.names.at(i) + QStringLiteral(" IS ? COLLATE BINARY");
                    params << *c.before.at(i);
                }
            }
        }
        return terms.join(QStringLiteral(" AND "));
    }

    bool rowThere(const Target& t, const Change& c)
    {
        QVariantList params;
        Change keyOnly = c;
        if (c.op == SQLITE_INSERT)
            keyOnly.before = c.after;
        const QString w = where(t, keyOnly, false, params);
        return m_cn.scalar(QStringLiteral("SELECT 1 FROM main.%1 WHERE %2").arg(t.table, w), params).isValid();
    }

    [[noreturn]] void clash(const Target& t, const Change& c, Clash kind, const QString& detail = {})
    {
        throw Clashed{identify(t, c), kind, detail};
    }

    // What names the record a change is about: its key, without the rowid where the key has
    // more; for a rowid table without a number, its first column when that holds numbers (as
    // the vocabulary's), or else its rowid.
    EditHistory::Record identify(const Target& t, const Change& c)
    {
        EditHistory::Record r;
        r.table = c.table;
        const auto& values = c.op == SQLITE_INSERT ? c.after : c.before;
        for (int i = t.rowidForm ? 1 : 0; i < t.names.size(); ++i) {
            if (t.key.at(i) && values.at(i)) {
                r.columns << t.plain.at(i);
                r.values << *values.at(i);
            }
        }
        if (!r.columns.isEmpty() || !t.rowidForm)
            return r;
        const QVariant rowid = values.at(0).value_or(QVariant());
        if (t.firstIsInteger && t.names.size() > 1) {
            QVariant number;
            StepRunner::quietly("the record is named by what the change says of it instead", [&] {
                number = m_cn.scalar(QStringLiteral("SELECT %1 FROM main.%2 WHERE rowid = ?").arg(t.names.at(1), t.table),
                                     {rowid});
            });
            if (number.isNull() && values.at(1))
                number = *values.at(1);
            if (number.isNull() && c.after.at(1))
                number = *c.after.at(1);
            if (!number.isNull()) {
                r.columns << t.plain.at(1);
                r.values << number;
                return r;
            }
        }
        r.columns << QStringLiteral("rowid");
        r.values << rowid;
        return r;
    }

    // Makes one change: true when made, false when it waits on a rule of the file.
    bool make(const Change& c)
    {
        const Target& t = m_targets[c.table];
        switch (c.op) {
        case SQLITE_DELETE: {
            QVariantList params;
            const QString w = where(t, c, true, params);
            if (m_cn.Execute(statement(QStringLiteral("DELETE FROM main.%1 WHERE %2").arg(t.table, w)), params) == 0)
                clash(t, c, rowThere(t, c) ? Clash::Changed : Clash::Gone);
            return true;
        }
        case SQLITE_UPDATE: {
            QStringList sets;
            QVariantList params;
            for (int i = 0; i < t.names.size(); ++i) {
                if (!t.key.at(i) && c.after.at(i)) {
                    sets << t.names.at(i) + QStringLiteral(" = ?");
                    params << *c.after.at(i);
                }
            }
            if (sets.isEmpty())
                return true;
            const QString w = where(t, c, true, params);
            int n = 0;
            try {
                n = m_cn.Execute(statement(QStringLiteral("UPDATE main.%1 SET %2 WHERE %3")
                                               .arg(t.table, sets.join(QStringLiteral(", ")), w)),
                                 params);
            } catch (const DatabaseError& e) {
                if (e.code != ConstraintFailed)
                    throw;
                m_lastRule = QString::fromUtf8(e.what());
                return false;
            }
            if (n == 0)
                clash(t, c, rowThere(t, c) ? Clash::Changed : Clash::Gone);
            return true;
        }
        case SQLITE_INSERT:
            return insert(t, c);
        default:
            throw VbError(VbError::ProviderError, QStringLiteral("a change of an unknown kind"));
        }
    }

    bool insert(const Target& t, const Change& c)
    {
        QStringList marks;
        QVariantList params;
        for (int i = 0; i < t.names.size(); ++i) {
            marks << QStringLiteral("?");
            params << c.after.at(i).value_or(QVariant());
        }
        try {
            m_cn.Execute(statement(QStringLiteral("INSERT INTO main.%1 (%2) VALUES (%3)")
                                       .arg(t.table, t.names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")))),
                         params);
        } catch (const DatabaseError& e) {
            if (e.code != ConstraintFailed)
                throw;
            if (rowThere(t, c))
                clash(t, c, Clash::InTheWay);
            m_lastRule = QString::fromUtf8(e.what());
            return false;
        }
        return true;
    }

    // The changes that waited on a rule of the file: tried again while any goes in; then the
    // rows still to be updated are taken out and everything left is put in.
    int settle(QList<Change> waiting)
    {
        int made = 0;
        const auto retry = [&](QList<Change>& list, const std::function<bool(const Change&)>& one) {
            while (!list.isEmpty()) {
                QList<Change> still;
                for (const Change& c : std::as_const(list))
                    if (one(c))
                        ++made;
                    else
                        still << c;
                if (still.size() == list.size())
                    return;
                list = std::move(still);
            }
        };
        retry(waiting, [&](const Change& c) { return make(c); });
        if (waiting.isEmpty())
            return made;

        QList<Change> putBack;
        for (const Change& c : std::as_const(waiting)) {
            if (c.op != SQLITE_UPDATE) {
                putBack << c;
                continue;
            }
            const Target& t = m_targets[c.table];
            QVariantList params;
            const QString w = where(t, c, true, params);
            QSqlQuery row = m_cn.run(QStringLiteral("SELECT %1 FROM main.%2 WHERE %3")
                                         .arg(t.names.join(QStringLiteral(", ")), t.table, w),
                                     params);
            if (!row.next())
                clash(t, c, rowThere(t, c) ? Clash::Changed : Clash::Gone);
            Change whole;
            whole.table = c.table;
            whole.op = SQLITE_INSERT;
            for (int i = 0; i < t.names.size(); ++i) {
                whole.before << std::nullopt;
                whole.after << (c.after.at(i) ? c.after.at(i) : Said(row.value(i)));
            }
            row.finish();
            QVariantList keyParams;
            const QString keyWhere = where(t, c, false, keyParams);
            m_cn.Execute(QStringLiteral("DELETE FROM main.%1 WHERE %2").arg(t.table, keyWhere), keyParams);
            putBack << whole;
        }
        retry(putBack, [&](const Change& c) { return insert(m_targets[c.table], c); });
        if (!putBack.isEmpty()) {
            const Change& c = putBack.first();
            clash(m_targets[c.table], c, Clash::Rule, m_lastRule);
        }
        return made;
    }

    Connection& m_cn;
    const QSet<QString>& m_rowidTables;
    QHash<QString, Target> m_targets;
    QHash<QString, QSqlQuery> m_statements;
    QString m_lastRule;
};

} // namespace

QString EditHistory::Record::text() const
{
    if (table.isEmpty())
        return {};
    // The author's names of the adventure's records, by the number that the IDE shows.
    static const QHash<QString, QString> numbers = {
        {QStringLiteral("Locations"), QStringLiteral("loc_id")}, {QStringLiteral("Objects"), QStringLiteral("obj_id")},
        {QStringLiteral("Messages"), QStringLiteral("msg_id")},  {QStringLiteral("Events"), QStringLiteral("evt_id")},
        {QStringLiteral("Status"), QStringLiteral("evt_id")},    {QStringLiteral("SysMsg"), QStringLiteral("sys_id")},
        {QStringLiteral("Words"), QStringLiteral("wrd_id")},
    };
    if (table == QLatin1String("Sys"))
        return AdventureSchema::recordNoun(table);
    if (const auto it = numbers.constFind(table); it != numbers.cend() && columns.size() == 1 && values.size() == 1
                                                 && columns.first() == *it && !values.first().isNull())
        return AdventureSchema::recordNoun(table) + u' ' + values.first().toString();
    QStringList parts;
    for (int i = 0; i < columns.size() && i < values.size(); ++i) {
        const QVariant& v = values.at(i);
        QString shown;
        if (!v.isValid() || v.isNull())
            shown = QStringLiteral("Null");
        else if (v.typeId() == QMetaType::QString)
            shown = u'\'' + v.toString() + u'\'';
        else
            shown = v.toString();
        parts << columns.at(i) + u' ' + shown;
    }
    return parts.isEmpty() ? table : QStringLiteral("%1 (%2)").arg(table, parts.join(QStringLiteral(", ")));
}

namespace {

struct Step {
    QString label;
    QByteArray changes;
    QSet<QString> rowidTables; // the tables whose changes are keyed by rowid
    int rows = 0;
};

// The command being recorded.
struct Recording {
    QString label;
    int depth = 1;
    QString broken; // why it cannot be kept; empty while it can
    sqlite3* db = nullptr;
    Session session;
    QSet<QString> touched; // every table of the file the command wrote to
    QList<Shape> tables;   // the file's tables as the command began
    QVariant dataVersion;
};

} // namespace

struct EditHistory::Impl {
    ConnectionPtr cn;
    FileIdentity identity; // the file as the history last left it
    QList<Step> undo, redo;
    std::optional<Recording> recording;

    static Report report(Outcome outcome, const QString& label, const QString& reason)
    {
        Report r;
        r.outcome = outcome;
        r.label = label;
        r.reason = reason;
        return r;
    }

    bool open() const { return cn && cn->isOpen(); }

    void forget()
    {
        undo.clear();
        redo.clear();
    }

    void remember()
    {
        if (open())
            identity = identityOf(cn->path());
    }

    Report notKept(const QString& label, const QString& why)
    {
        forget();
        return report(Outcome::NotKept, label,
                      QStringLiteral("\"%1\" cannot be undone: %2. Nothing before it can be undone either.").arg(label, why));
    }

    // A command's step taken: kept when it changed any row, and the file as it now stands
    // remembered, so that the steps apply to it alone.
    Report taken(const QString& label, Step step)
    {
        Report r = report(Outcome::Done, label, {});
        r.rows = step.rows;
        if (step.rows > 0)
            keep(std::move(step));
        remember();
        return r;
    }

    void keep(Step step)
    {
        redo.clear();
        undo << std::move(step);
        qsizetype bytes = 0;
        for (const Step& s : std::as_const(undo))
            bytes += s.changes.size();
        while (undo.size() > 1 && (undo.size() > MaxSteps || bytes > MaxBytes)) {
            bytes -= undo.first().changes.size();
            undo.removeFirst();
        }
    }

    static int noteTable(void* touched, const char* table)
    {
        static_cast<QSet<QString>*>(touched)->insert(QString::fromUtf8(table));
        return 1;
    }

    Report step(bool backwards);
};

EditHistory::EditHistory() : d(std::make_unique<Impl>()) {}

EditHistory::~EditHistory()
{
    release();
}

bool EditHistory::bind(const ConnectionPtr& cn)
{
    if (d->recording)
        return false;
    const bool same = cn && cn->isOpen() && d->identity.known() && identityOf(cn->path()) == d->identity;
    if (!same)
        d->forget();
    if (d->cn && d->cn != cn && d->cn->isOpen())
        letGo(*d->cn);
    d->cn = cn;
    d->remember();
    return same;
}

void EditHistory::clear()
{
    d->forget();
}

void EditHistory::release()
{
    if (d->recording) {
        // The session belongs to the connection; with the connection gone it cannot be let go.
        if (d->open() && handleOf(*d->cn) == d->recording->db)
            d->recording->session.reset();
        else
            (void)d->recording->session.release();
        d->recording.reset();
    }
    if (d->open())
        letGo(*d->cn);
    d->forget();
    d->cn.reset();
    d->identity = {};
}

ConnectionPtr EditHistory::connection() const
{
    return d->cn;
}

bool EditHistory::recording() const
{
    return d->recording.has_value();
}

EditHistory::Report EditHistory::begin(const QString& label)
{
    if (d->recording) {
        ++d->recording->depth;
        return Impl::report(Outcome::Done, d->recording->label, {});
    }
    if (!d->open())
        return Impl::report(Outcome::NotNow, label, QStringLiteral("No adventure is open."));
    Recording& rec = d->recording.emplace();
    rec.label = label;
    Connection& cn = *d->cn;
    try {
        if (transactionOpen(cn))
            throw VbError(VbError::ProviderError, QStringLiteral("another change was still being made"));
        rec.db = handleOf(cn);
        rec.dataVersion = cn.scalar(QStringLiteral("PRAGMA main.data_version"));
        rec.tables = tablesOf(cn, QStringLiteral("main"));
        attachCopies(cn);
        for (const Shape& s : std::as_const(rec.tables))
            if (!s.keyed())
                makeCopy(cn, BeforeDb, s, QStringLiteral("main"));
        rec.session = newSession(rec.db, QStringLiteral("main"));
        sqlite3session_table_filter(rec.session.get(), &Impl::noteTable, &rec.touched);
        check(rec.db, sqlite3session_attach(rec.session.get(), nullptr), QStringLiteral("session"));
    } catch (const std::exception& e) {
        rec.session.reset();
        rec.broken = QString::fromUtf8(e.what());
        letGo(cn);
        return d->notKept(label, rec.broken);
    }
    return Impl::report(Outcome::Done, label, {});
}

EditHistory::Report EditHistory::end()
{
    if (!d->recording)
        return Impl::report(Outcome::NotNow, {}, QStringLiteral("No command is being recorded."));
    if (--d->recording->depth > 0)
        return Impl::report(Outcome::Done, d->recording->label, {});
    // The session notes the tables into the recording where it stands: it is let go in place.
    Recording& rec = *d->recording;
    const struct Done {
        std::optional<Recording>& recording;
        ~Done() { recording.reset(); }
    } done{d->recording};
    const QString label = rec.label;
    if (!rec.broken.isEmpty())
        return d->notKept(label, rec.broken);
    if (!d->open() || handleOf(*d->cn) != rec.db) {
        // The session is the closed connection's; letting it go would reach into freed memory.
        (void)rec.session.release();
        return d->notKept(label, QStringLiteral("the adventure was closed while it ran"));
    }
    Connection& cn = *d->cn;
    Step step;
    step.label = label;
    try {
        if (transactionOpen(cn))
            throw VbError(VbError::ProviderError, QStringLiteral("its transaction was still open"));
        const QByteArray keyed = changesetOf(rec.db, rec.session.get());
        rec.session.reset();
        if (cn.scalar(QStringLiteral("PRAGMA main.data_version")) != rec.dataVersion)
            throw VbError(VbError::ProviderError, QStringLiteral("another program wrote to the adventure while it ran"));
        const QList<Shape> now = tablesOf(cn, QStringLiteral("main"));
        for (const Shape& was : std::as_const(rec.tables)) {
            const Shape* is = find(now, was.name);
            if (!is)
                throw VbError(VbError::ProviderError, QStringLiteral("it removed the table %1").arg(was.name));
            if (!(*is == was))
                throw VbError(VbError::ProviderError, QStringLiteral("it changed the table %1").arg(was.name));
        }
        QStringList compared;
        for (const Shape& s : now) {
            if (s.keyed() || !rec.touched.contains(s.name))
                continue;
            if (!find(rec.tables, s.name))
                makeCopy(cn, BeforeDb, s, {}); // made by the command: it had no rows before
            makeCopy(cn, AfterDb, s, QStringLiteral("main"));
            compared << s.name;
            step.rowidTables.insert(s.name);
        }
        step.changes = combined(keyed, diffOfCopies(cn, compared));
        step.rows = changeCount(step.changes);
        letGo(cn);
    } catch (const std::exception& e) {
        rec.session.reset();
        letGo(cn);
        return d->notKept(label, QString::fromUtf8(e.what()));
    }
    return d->taken(label, std::move(step));
}

EditHistory::Report EditHistory::record(const QString& label, const std::function<void()>& work)
{
    const Report started = begin(label);
    if (started.outcome == Outcome::NotNow) {
        work();
        return started;
    }
    try {
        work();
    } catch (...) {
        end();
        throw;
    }
    return end();
}

EditHistory::Report EditHistory::recordReplacement(const QString& label, const ConnectionPtr& cn, const QString& beforePath)
{
    if (d->recording)
        return Impl::report(Outcome::NotNow, label, QStringLiteral("A command is being recorded."));
    if (!cn || !cn->isOpen())
        return Impl::report(Outcome::NotNow, label, QStringLiteral("No adventure is open."));
    if (!d->cn || canonical(d->cn->path()) != canonical(cn->path()))
        d->forget();
    if (d->cn && d->cn != cn && d->cn->isOpen())
        letGo(*d->cn);
    d->cn = cn;
    Step step;
    step.label = label;
    try {
        if (transactionOpen(*cn))
            throw VbError(VbError::ProviderError, QStringLiteral("another change was still being made"));
        if (!QFileInfo(beforePath).isFile())
            throw VbError(VbError::FileNotFound, QStringLiteral("the copy taken before it is missing"));
        attachCopies(*cn);
        // Read only, through SQLite's URI, so that nothing can create or change the copy.
        const QString uri =
            QUrl::fromLocalFile(QFileInfo(beforePath).absoluteFilePath()).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=ro");
        cn->Execute(QStringLiteral("ATTACH DATABASE ? AS %1").arg(FileDb), {uri});
        const QList<Shape> before = tablesOf(*cn, FileDb);
        // A table the new file lacks is made again, as the copy declares it, for the undo's rows.
        for (const Shape& s : before) {
            if (find(tablesOf(*cn, QStringLiteral("main")), s.name))
                continue;
            QStringList statements;
            RowReader rows = cn->read(QStringLiteral("SELECT type, sql FROM %1.sqlite_schema WHERE tbl_name = ? AND "
                                                     "type IN ('table', 'index') AND sql IS NOT NULL ORDER BY type = 'index', rowid")
                                          .arg(FileDb),
                                      {s.name});
            while (rows.next()) {
                const QString sql = rows.value(1).toString().trimmed();
                const bool table = rows.value(0).toString() == u"table";
                static const QRegularExpression creates(QStringLiteral("^CREATE\\s+(TABLE|(UNIQUE\\s+)?INDEX)\\s"),
                                                        QRegularExpression::CaseInsensitiveOption);
                const auto m = creates.match(sql);
                if (!m.hasMatch() || (m.captured(1).compare(QStringLiteral("TABLE"), Qt::CaseInsensitive) == 0) != table)
                    throw VbError(VbError::ProviderError, QStringLiteral("the copy declares %1 oddly").arg(s.name));
                statements << sql;
            }
            Transaction t(*cn);
            for (const QString& sql : std::as_const(statements))
                cn->Execute(sql);
            t.commit();
        }
        const QList<Shape> after = tablesOf(*cn, QStringLiteral("main"));
        QStringList compared;
        for (const Shape& s : after) {
            const Shape* was = find(before, s.name);
            if (s.withoutRowid || (was && was->withoutRowid))
                throw VbError(VbError::ProviderError, QStringLiteral("the table %1 has no row numbers").arg(s.name));
            if (was && was->columns != s.columns)
                throw VbError(VbError::ProviderError, QStringLiteral("the table %1 differs from the copy").arg(s.name));
            makeCopy(*cn, BeforeDb, s, was ? FileDb : QString());
            makeCopy(*cn, AfterDb, s, QStringLiteral("main"));
            compared << s.name;
            step.rowidTables.insert(s.name);
        }
        step.changes = diffOfCopies(*cn, compared);
        step.rows = changeCount(step.changes);
        letGo(*cn);
    } catch (const std::exception& e) {
        letGo(*cn);
        return d->notKept(label, QString::fromUtf8(e.what()));
    }
    return d->taken(label, std::move(step));
}

EditHistory::Report EditHistory::undo()
{
    return d->step(true);
}

EditHistory::Report EditHistory::redo()
{
    return d->step(false);
}

EditHistory::Report EditHistory::Impl::step(bool backwards)
{
    const QString verb = backwards ? QStringLiteral("undone") : QStringLiteral("redone");
    QList<Step>& from = backwards ? undo : redo;
    QList<Step>& to = backwards ? redo : undo;
    if (from.isEmpty())
        return report(Outcome::Nothing, {}, backwards ? QStringLiteral("There is nothing to undo.")
                                                      : QStringLiteral("There is nothing to redo."));
    const QString label = from.last().label;
    if (!open())
        return report(Outcome::NotNow, label, QStringLiteral("No adventure is open."));
    if (recording)
        return report(Outcome::NotNow, label, QStringLiteral("A command is being recorded."));
    Connection& c = *cn;
    try {
        if (transactionOpen(c))
            return report(Outcome::NotNow, label, QStringLiteral("Another change is being made."));
    } catch (const std::exception& e) {
        return report(Outcome::Failed, label, QString::fromUtf8(e.what()));
    }
    Report r = report(Outcome::Done, label, {});
    try {
        Transaction t(c);
        r.rows = Applier(c, from.last().rowidTables).apply(from.last().changes, backwards);
        t.commit();
    } catch (const Clashed& clash) {
        static const QString how[] = {QStringLiteral("has been changed since"), QStringLiteral("is no longer there"),
                                      QStringLiteral("is in the way"), QStringLiteral("would break a rule of the file")};
        QString what = how[int(clash.kind)];
        if (!clash.detail.isEmpty())
            what += QStringLiteral(" (%1)").arg(clash.detail);
        Report refused = report(Outcome::Conflict, label,
                                QStringLiteral("\"%1\" cannot be %2: %3 %4. Nothing was changed.")
                                    .arg(label, verb, clash.record.text(), what));
        refused.record = clash.record;
        return refused;
    } catch (const std::exception& e) {
        return report(Outcome::Failed, label,
                      QStringLiteral("\"%1\" could not be %2: %3. Nothing was changed.").arg(label, verb, QString::fromUtf8(e.what())));
    }
    to << std::move(from.last());
    from.removeLast();
    remember();
    return r;
}

bool EditHistory::drop(bool undoStep)
{
    QList<Step>& from = undoStep ? d->undo : d->redo;
    if (from.isEmpty())
        return false;
    from.removeLast();
    return true;
}

bool EditHistory::canUndo() const
{
    return !d->undo.isEmpty();
}

bool EditHistory::canRedo() const
{
    return !d->redo.isEmpty();
}

QString EditHistory::undoLabel() const
{
    return d->undo.isEmpty() ? QString() : d->undo.last().label;
}

QString EditHistory::redoLabel() const
{
    return d->redo.isEmpty() ? QString() : d->redo.last().label;
}

int EditHistory::undoSteps() const
{
    return int(d->undo.size());
}

int EditHistory::redoSteps() const
{
    return int(d->redo.size());
}
