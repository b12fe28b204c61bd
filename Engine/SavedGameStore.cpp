/*
 * Keeps saved games in one of two places. The first is an adventure file's own Saves tables,
 * unkeyed and opened through inAdventure. The second is a per-user SQLite file beside the
 * settings, where every row is keyed by the adventure's fingerprint; it is opened lazily by
 * connection(). keyed and bound pick the unkeyed or keyed statement and its values from the key,
 * and an empty key means the unkeyed form. A per-user store looks up a name in its own rows first,
 * then in the saved games shipped in the adventure file, then in rows kept for other versions of
 * the same adventure name. names() lists them in that same order, and writes always go to the
 * store's own rows.
 */
#include "Engine/SavedGameStore.h"

#include "Platform/QtText.h"
#include "Common/Format/AdventureFile.h"

#include "Core/Numbers.h"
#include "Platform/SettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <limits>

namespace {

// Written as the file's application_id when the per-user file is made, and compared on each later
// open.
constexpr qint32 SavedGamesFileId = 0x54575347; // "TWSG"

// The name of each adventure version that has saved games in the per-user file: a new version
// of an installed adventure finds the saved games of the earlier ones by it. Files made before
// it have it added with their next save.
const char* const AdventuresTable =
    "CREATE TABLE IF NOT EXISTS SavesAdventures(sav_adventure TEXT NOT NULL PRIMARY KEY, "
    "adv_name TEXT NOT NULL COLLATE NOCASE) STRICT";

// The tables of the per-user file: each saved game is keyed by the fingerprint of its
// adventure, and names ignore case as in an adventure file.
const char* const PerUserTables[] = {
    "CREATE TABLE IF NOT EXISTS Saves(sav_adventure TEXT NOT NULL, "
    "sav_id INTEGER NOT NULL CHECK(sav_id BETWEEN -2147483648 AND 2147483647), "
    "sav_name TEXT NOT NULL COLLATE NOCASE CHECK(length(sav_name) <= 50), "
    "sav_loc INTEGER CHECK(sav_loc BETWEEN -2147483648 AND 2147483647), "
    "UNIQUE(sav_adventure, sav_id), UNIQUE(sav_adventure, sav_name)) STRICT",
    "CREATE TABLE IF NOT EXISTS SavesObjects(sav_adventure TEXT NOT NULL, sav_id INTEGER NOT NULL, "
    "obj_id INTEGER, obj_desc TEXT CHECK(length(obj_desc) <= 200), obj_name TEXT CHECK(length(obj_name) <= 4), "
    "obj_location INTEGER, obj_startloc INTEGER, "
    "obj_carried INTEGER NOT NULL DEFAULT 0 CHECK(obj_carried IN (0, 1)), "
    "obj_worn INTEGER NOT NULL DEFAULT 0 CHECK(obj_worn IN (0, 1))) STRICT",
    "CREATE INDEX IF NOT EXISTS SavesObjectsIDX ON SavesObjects (sav_adventure, sav_id)",
    ("CREATE TABLE IF NOT EXISTS SavesFlags(sav_adventure TEXT NOT NULL, sav_id INTEGER NOT NULL, "
     "sav_flags TEXT, UNIQUE(sav_adventure, sav_id)) STRICT"),
    AdventuresTable,
};

// Opens the per-user file, making it (and its folder) when `create` and it is missing. A file
// that is not ours is refused and left alone.
ConnectionPtr openPerUser(const QString& file, bool create)
{
    // A missing file with create false gives an empty pointer, which names and find treat as a
    // store with no saved games.
    if (!QFileInfo::exists(file)) {
        if (!create)
            return {};
        const QString folder = QFileInfo(file).absolutePath();
        if (!QDir().mkpath(folder))
            throw VbError(VbError::PathFileAccessError,
                          QStringLiteral("Path/File access error: the folder '%1' could not be made").arg(folder));
        ConnectionPtr cn = Connection::create(file);
        // The application_id stamp and every table are committed together in one transaction.
        Transaction trans(*cn);
        cn->Execute(QStringLiteral("PRAGMA application_id = %1").arg(SavedGamesFileId));
        for (const char* statement : PerUserTables)
            cn->Execute(QString::fromLatin1(statement));
        trans.commit();
        return cn;
    }
    // A file that is not a database at all is as foreign as another program's database; a
    // locked or unreadable one keeps the database's own reason.
    const auto foreign = [&] {
        return VbError(VbError::ProviderError,
                       QStringLiteral("'%1' is not a Taleweave saved-games file; it is left as it is. Move it aside "
                                      "(or rename it) and your saved games will be kept in a new file there.")
                           .arg(file));
    };
    // Only NotADatabase is turned into the foreign-file message; any other database error, such as
    // a locked file, is rethrown unchanged.
    ConnectionPtr cn;
    QVariant id;
    try {
        cn = Connection::open(file);
        id = cn->scalar(QStringLiteral("PRAGMA application_id"));
    } catch (const DatabaseError& e) {
        if (e.code == DatabaseError::NotADatabase)
            throw foreign();
        throw;
    }
    // A readable SQLite file that never had this stamp, whose application_id is 0, is refused as
    // foreign too.
    if (id.toInt() != SavedGamesFileId)
        throw foreign();
    return cn;
}

// The statement for an adventure file's own table, or its keyed form for the per-user file,
// and the values to bind with the key added last for the keyed form.
QString keyed(const char* inAdventure, const char* perUser, const QString& key)
{
    // An empty key picks the adventure-file statement. For example, key "" gives "SELECT sav_name
    // FROM Saves", while a fingerprint gives the form that also filters by sav_adventure.
    return QString::fromLatin1(key.isEmpty() ? inAdventure : perUser);
}

QVariantList bound(QVariantList values, const QString& key)
{
    // The key is appended after all other values, so every keyed statement must have sav_adventure
    // = ? as its last placeholder.
    if (!key.isEmpty())
        values << key;
    return values;
}

// A saved name as SQLite's NOCASE compares it: only the ASCII letters ignore case.
QString nocase(const QString& name)
{
    // Only A to Z are lowered, so "Cave" and "CAVE" are one name, while "Ärger" and "ärger" stay
    // two, as NOCASE treats them.
    QString out = name;
    for (QChar& c : out)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return out;
}

QStringList namesIn(Connection& cn, const QString& key)
{
    QStringList out;
    Recordset rs = cn.OpenRecordset(keyed("SELECT sav_name FROM Saves",
                                          "SELECT sav_name FROM Saves WHERE sav_adventure = ? ORDER BY rowid", key),
                                    bound({}, key));
    for (; !rs.isEOF(); rs.MoveNext())
        out << rs.value(0).toString();
    return out;
}

bool hasTable(Connection& cn, const QString& table)
{
    // The table name is matched ignoring case, as SQLite treats table names.
    return !cn.scalar(QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ? COLLATE NOCASE"), {table})
                .isNull();
}

bool containedIn(Connection& cn, const QString& key, const QString& name)
{
    // sav_name is declared COLLATE NOCASE, so this equality ignores ASCII case in the same way
    // nocase does.
    return !cn.scalar(keyed("SELECT 1 FROM Saves WHERE sav_name = ?",
                            "SELECT 1 FROM Saves WHERE sav_name = ? AND sav_adventure = ?", key),
                      bound({name}, key))
                .isNull();
}

} // namespace

// A null value throws invalidUseOfNull, a value that does not convert throws typeMismatch, and a
// number outside 32 bits throws overflow; 2147483648, for example, overflows.
qint32 SavedGameStore::numberOf(const QVariant& v)
{
    if (v.isNull())
        throw VbError::invalidUseOfNull();
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    if (!ok)
        throw VbError::typeMismatch();
    if (n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
        throw VbError::overflow();
    return qint32(n);
}

// A null column becomes an empty Core::Value, and integers of either width become long long.
Core::Value SavedGameStore::valueOf(const QVariant& v)
{
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return v.toLongLong();
    case QMetaType::Double:
        return v.toDouble();
    case QMetaType::QString:
        // A text value is converted from the QString held inside the variant.
        return Core::fromQString(*static_cast<const QString*>(v.constData()));
    default:
        // Any other type, such as a blob, is kept as its text form.
        return Core::fromQString(v.toString());
    }
}

QVariant SavedGameStore::variantOf(const Core::Value& v)
{
    if (const auto* n = std::get_if<long long>(&v))
        return QVariant(qlonglong(*n));
    if (const auto* d = std::get_if<double>(&v))
        return QVariant(*d);
    if (const auto* t = std::get_if<Core::Text>(&v))
        return QVariant(Core::toQString(*t));
    // An empty value, or any other alternative, becomes a null QVariant, so a null column read by
    // valueOf is written back as null.
    return QVariant();
}

SavedGameStore SavedGameStore::inAdventure(ConnectionPtr cn)
{
    SavedGameStore store;
    store.m_cn = std::move(cn);
    return store;
}

// No connection is opened here; connection() opens the per-user file on first use.
SavedGameStore SavedGameStore::perUser(QString file, QString fingerprint, QString adventureName, ConnectionPtr shipped)
{
    SavedGameStore store;
    store.m_file = std::move(file);
    store.m_fingerprint = std::move(fingerprint);
    store.m_adventureName = std::move(adventureName);
    store.m_shipped = std::move(shipped);
    return store;
}

QString SavedGameStore::otherVersionWarning(const QString& adventure)
{
    return QStringLiteral("This saved game was made with another version of \"%1\". It may not play as it did there.")
        .arg(adventure);
}

QString SavedGameStore::perUserFile()
{
    // The per-user file sits in the same folder as the settings file.
    return QFileInfo(SettingsStore::instance().fileName()).absoluteDir().filePath(QStringLiteral("SavedGames.sqlite"));
}

// An adventure store must already be open, or this throws objectClosed. A per-user store reopens
// its file whenever it is not open, and it returns null when the file is missing and create is
// false.
Connection* SavedGameStore::connection(bool create)
{
    if (!perUser()) {
        if (!m_cn || !m_cn->isOpen())
            throw VbError::objectClosed();
        return m_cn.get();
    }
    if (!m_cn || !m_cn->isOpen())
        m_cn = openPerUser(m_file, create);
    return m_cn.get();
}

QStringList SavedGameStore::otherVersions(Connection& cn)
{
    QStringList out;
    // Gives nothing for an adventure store, for an adventure with no name, or for a per-user file
    // that has no SavesAdventures table. adv_name is NOCASE, so the name match ignores ASCII case,
    // and the current fingerprint is left out.
    if (!perUser() || m_adventureName.isEmpty() || !hasTable(cn, QStringLiteral("SavesAdventures")))
        return out;
    Recordset rs = cn.OpenRecordset(QStringLiteral("SELECT sav_adventure FROM SavesAdventures "
                                                   "WHERE adv_name = ? AND sav_adventure <> ? ORDER BY rowid"),
                                    {m_adventureName, m_fingerprint});
    for (; !rs.isEOF(); rs.MoveNext())
        out << rs.value(0).toString();
    return out;
}

// True only when a shipped connection is open and its file has a Saves table.
bool SavedGameStore::shipped()
{
    // An adventure file without the table ships none, and plays as before.
    return m_shipped && m_shipped->isOpen() && hasTable(*m_shipped, QStringLiteral("Saves"));
}

// Names are gathered in the same order find searches: own rows, then shipped, then other versions.
// A later name equal to an earlier one under NOCASE is dropped, so each listed name is the one
// find would pick.
QStringList SavedGameStore::names()
{
    QStringList out;
    QSet<QString> seen;
    const auto add = [&](const QStringList& names) {
        for (const QString& name : names)
            if (!seen.contains(nocase(name))) {
                seen.insert(nocase(name));
                out << name;
            }
    };
    Connection* cn = connection(false);
    if (cn)
        add(namesIn(*cn, m_fingerprint));
    if (shipped())
        add(namesIn(*m_shipped, QString()));
    if (cn)
        for (const QString& key : otherVersions(*cn))
            add(namesIn(*cn, key));
    return out;
}

// The first source holding the name wins, so an own saved game hides a shipped or older-version
// one with the same name.
std::optional<SavedGameStore::Source> SavedGameStore::find(const QString& name)
{
    Connection* cn = connection(false);
    if (cn && containedIn(*cn, m_fingerprint, name))
        return Source{cn, m_fingerprint, Origin::Own};
    if (shipped() && containedIn(*m_shipped, QString(), name))
        return Source{m_shipped.get(), QString(), Origin::Shipped};
    if (cn)
        for (const QString& key : otherVersions(*cn))
            if (containedIn(*cn, key, name))
                return Source{cn, key, Origin::OtherVersion};
    return std::nullopt;
}

bool SavedGameStore::contains(const QString& name)
{
    return find(name).has_value();
}

// A name found nowhere reports Own, as a new save would be.
SavedGameStore::Origin SavedGameStore::originOf(const QString& name)
{
    const std::optional<Source> source = find(name);
    return source ? source->origin : Origin::Own;
}

std::optional<QString> SavedGameStore::restoreWarning(const QString& name)
{
    if (originOf(name) != Origin::OtherVersion)
        return std::nullopt;
    // The warning names the current adventure, whose name is the one kept in this store.
    return otherVersionWarning(m_adventureName);
}

QString SavedGameStore::fingerprintOf(const QString& name)
{
    const std::optional<Source> source = find(name);
    // Shipped saved games have an empty key, so they report the current fingerprint, as does a
    // name found nowhere. Only an other-version game reports its own key.
    return source && !source->key.isEmpty() ? source->key : m_fingerprint;
}

std::optional<Core::SavedGame> SavedGameStore::read(const QString& name)
{
    const std::optional<Source> source = find(name);
    if (!source)
        return std::nullopt;
    Connection* cn = source->cn;
    const QString& key = source->key;
    Recordset save = cn->OpenRecordset(keyed("SELECT sav_id, sav_loc, sav_name FROM Saves WHERE sav_name = ?",
                                             "SELECT sav_id, sav_loc, sav_name FROM Saves "
                                             "WHERE sav_name = ? AND sav_adventure = ?",
                                             key),
                                       bound({name}, key));
    if (save.isEOF())
        return std::nullopt;
    Core::SavedGame record;
    // The slot's id must be a 32-bit number; it is the key to its objects and flags.
    const qint32 id = SavedGameStore::numberOf(save.value(0));
    record.location = valueOf(save.value(1));
    // The stored name is taken as it was saved, which may differ in ASCII case from the name asked
    // for.
    record.name = Core::fromQString(save.value(2).toString());
    // Each recordset is closed before the next query on the same connection is opened.
    save.Close();

    Recordset rs = cn->OpenRecordset(
        keyed("SELECT obj_id, obj_carried, obj_worn, obj_location, obj_startloc, obj_desc, obj_name FROM SavesObjects "
              "WHERE sav_id = ?",
              "SELECT obj_id, obj_carried, obj_worn, obj_location, obj_startloc, obj_desc, obj_name FROM SavesObjects "
              "WHERE sav_id = ? AND sav_adventure = ? ORDER BY rowid",
              key),
        bound({id}, key));
    for (; !rs.isEOF(); rs.MoveNext()) {
        Core::SavedObject o;
        o.id = valueOf(rs.value(0));
        o.carried = valueOf(rs.value(1));
        o.worn = valueOf(rs.value(2));
        o.location = valueOf(rs.value(3));
        o.startloc = valueOf(rs.value(4));
        o.desc = valueOf(rs.value(5));
        o.name = valueOf(rs.value(6));
        record.objects.push_back(std::move(o));
    }
    rs.Close();

    Recordset flags = cn->OpenRecordset(keyed("SELECT sav_flags FROM SavesFlags WHERE sav_id = ?",
                                              "SELECT sav_flags FROM SavesFlags WHERE sav_id = ? AND sav_adventure = ?",
                                              key),
                                        bound({id}, key));
    // Without a flags row the record's flags stay unset.
    if (!flags.isEOF())
        record.flags = Core::fromQString(flags.value(0).toString());
    return record;
}

void SavedGameStore::write(const Core::SavedGame& record)
{
    // Passing true creates the per-user file when it is missing. The key is m_fingerprint, which
    // is empty for an adventure store, so that store takes the unkeyed statements.
    Connection& cn = *connection(true);
    try {
        writeIn(cn, record);
    } catch (const DatabaseError& e) {
        // Another program writing the file is said as opening says it; the save's Retry
        // then tries again once that program is done.
        AdventureFile::throwIfInUse(cn.path(), e);
        throw;
    }
}

void SavedGameStore::writeIn(Connection& cn, const Core::SavedGame& record)
{
    const QString name = Core::toQString(record.name);
    const QString& key = m_fingerprint;
    const auto sql = [&key](const char* inAdventure, const char* perUser) { return keyed(inAdventure, perUser, key); };
    const auto params = [&key](QVariantList values) { return bound(std::move(values), key); };
    // The slot's rows are replaced within one transaction, so a failure part-way leaves the
    // earlier save whole.
    Transaction trans(cn);

    qint32 id = 0;
    Recordset same = cn.OpenRecordset(sql("SELECT sav_id FROM Saves WHERE sav_name = ?",
                                          "SELECT sav_id FROM Saves WHERE sav_name = ? AND sav_adventure = ?"),
                                      params({name}));
    // Saving over a name keeps that slot's id. A new name takes the largest id plus one, or 1 when
    // none exists; for example, with ids 1 and 4 a new slot gets 5.
    if (!same.isEOF()) {
        id = SavedGameStore::numberOf(same.value(0));
    } else {
        const QVariant largest = cn.scalar(
            sql("SELECT MAX(sav_id) FROM Saves", "SELECT MAX(sav_id) FROM Saves WHERE sav_adventure = ?"), params({}));
        id = largest.isNull() ? 1 : Numbers::add(SavedGameStore::numberOf(largest), 1);
    }
    same.Close();

    // Every row of the slot goes, whatever its number: one numbered 0 or below is saved over
    // like any other.
    cn.Execute(sql("DELETE FROM Saves WHERE sav_name = ?", "DELETE FROM Saves WHERE sav_name = ? AND sav_adventure = ?"),
               params({name}));
    // The slot's objects and flags are removed by its id before the new rows go in, so no row from
    // the earlier save remains.
    cn.Execute(sql("DELETE FROM SavesObjects WHERE sav_id = ?",
                   "DELETE FROM SavesObjects WHERE sav_id = ? AND sav_adventure = ?"),
               params({id}));
    cn.Execute(sql("DELETE FROM SavesFlags WHERE sav_id = ?",
                   "DELETE FROM SavesFlags WHERE sav_id = ? AND sav_adventure = ?"),
               params({id}));
    cn.Execute(sql("INSERT INTO Saves (sav_id, sav_name, sav_loc) VALUES (?, ?, ?)",
                   "INSERT INTO Saves (sav_id, sav_name, sav_loc, sav_adventure) VALUES (?, ?, ?, ?)"),
               params({id, name, variantOf(record.location)}));
    // The object insert is prepared once and then run for each object.
    QSqlQuery insertObject = cn.prepare(
        sql("INSERT INTO SavesObjects (sav_id, obj_id, obj_desc, obj_name, obj_startloc, obj_location, obj_worn, "
            "obj_carried) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            "INSERT INTO SavesObjects (sav_id, obj_id, obj_desc, obj_name, obj_startloc, obj_location, obj_worn, "
            "obj_carried, sav_adventure) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const Core::SavedObject& o : record.objects)
        cn.Execute(insertObject, params({id, variantOf(o.id), variantOf(o.desc), variantOf(o.name), variantOf(o.startloc),
                                         variantOf(o.location), variantOf(o.worn), variantOf(o.carried)}));
    // Empty or missing flags store no row, which read gives back as unset flags.
    if (record.flags && !record.flags->isEmpty())
        cn.Execute(sql("INSERT INTO SavesFlags (sav_id, sav_flags) VALUES (?, ?)",
                       "INSERT INTO SavesFlags (sav_id, sav_flags, sav_adventure) VALUES (?, ?, ?)"),
                   params({id, Core::toQString(*record.flags)}));
    if (perUser() && !m_adventureName.isEmpty()) {
        // The table statement is CREATE TABLE IF NOT EXISTS, so running it on each save does
        // nothing once the table exists.
        cn.Execute(QString::fromLatin1(AdventuresTable));
        // The upsert keeps one row per fingerprint and updates its name when the adventure's name
        // has changed.
        cn.Execute(QStringLiteral("INSERT INTO SavesAdventures (sav_adventure, adv_name) VALUES (?, ?) "
                                  "ON CONFLICT(sav_adventure) DO UPDATE SET adv_name = excluded.adv_name"),
                   {m_fingerprint, m_adventureName});
    }
    trans.commit();
}
