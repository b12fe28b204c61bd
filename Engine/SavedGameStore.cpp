#include "Engine/SavedGameStore.h"

#include "Platform/QtText.h"

#include "Engine/Core/Numbers.h"
#include "Platform/SettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <limits>

namespace {

constexpr qint32 SavedGamesFileId = 0x54575347; // "TWSG"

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
};

// Opens the per-user file, making it (and its folder) when `create` and it is missing. A file
// that is not ours is refused and left alone.
ConnectionPtr openPerUser(const QString& file, bool create)
{
    if (!QFileInfo::exists(file)) {
        if (!create)
            return {};
        const QString folder = QFileInfo(file).absolutePath();
        if (!QDir().mkpath(folder))
            throw VbError(VbError::PathFileAccessError,
                          QStringLiteral("Path/File access error: the folder '%1' could not be made").arg(folder));
        ConnectionPtr cn = Connection::create(file);
        Transaction trans(*cn);
        cn->Execute(QStringLiteral("PRAGMA application_id = %1").arg(SavedGamesFileId));
        for (const char* statement : PerUserTables)
            cn->Execute(QString::fromLatin1(statement));
        trans.commit();
        return cn;
    }
    ConnectionPtr cn = Connection::open(file);
    if (cn->scalar(QStringLiteral("PRAGMA application_id")).toInt() != SavedGamesFileId)
        throw VbError(VbError::ProviderError,
                      QStringLiteral("'%1' is not a Taleweave saved-games file; it is left as it is.").arg(file));
    return cn;
}

} // namespace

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
        return Core::fromQString(*static_cast<const QString*>(v.constData()));
    default:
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
    return QVariant();
}

SavedGameStore SavedGameStore::inAdventure(ConnectionPtr cn)
{
    SavedGameStore store;
    store.m_cn = std::move(cn);
    return store;
}

SavedGameStore SavedGameStore::perUser(QString file, QString fingerprint)
{
    SavedGameStore store;
    store.m_file = std::move(file);
    store.m_fingerprint = std::move(fingerprint);
    return store;
}

QString SavedGameStore::perUserFile()
{
    return QFileInfo(SettingsStore::instance().fileName()).absoluteDir().filePath(QStringLiteral("SavedGames.sqlite"));
}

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

QString SavedGameStore::sql(const char* inAdventure, const char* keyed) const
{
    return QString::fromLatin1(perUser() ? keyed : inAdventure);
}

QVariantList SavedGameStore::params(QVariantList values) const
{
    if (perUser())
        values << m_fingerprint;
    return values;
}

QStringList SavedGameStore::names()
{
    QStringList out;
    Connection* cn = connection(false);
    if (!cn)
        return out;
    Recordset rs = cn->OpenRecordset(sql("SELECT sav_name FROM Saves",
                                         "SELECT sav_name FROM Saves WHERE sav_adventure = ? ORDER BY rowid"),
                                     params({}));
    for (; !rs.isEOF(); rs.MoveNext())
        out << rs.value(0).toString();
    return out;
}

bool SavedGameStore::contains(const QString& name)
{
    Connection* cn = connection(false);
    if (!cn)
        return false;
    return !cn->scalar(sql("SELECT 1 FROM Saves WHERE sav_name = ?",
                           "SELECT 1 FROM Saves WHERE sav_name = ? AND sav_adventure = ?"),
                       params({name}))
                .isNull();
}

std::optional<Core::SavedGame> SavedGameStore::read(const QString& name)
{
    Connection* cn = connection(false);
    if (!cn)
        return std::nullopt;
    Recordset save = cn->OpenRecordset(sql("SELECT sav_id, sav_loc, sav_name FROM Saves WHERE sav_name = ?",
                                           "SELECT sav_id, sav_loc, sav_name FROM Saves "
                                           "WHERE sav_name = ? AND sav_adventure = ?"),
                                       params({name}));
    if (save.isEOF())
        return std::nullopt;
    Core::SavedGame record;
    const qint32 id = SavedGameStore::numberOf(save.value(0));
    record.location = valueOf(save.value(1));
    record.name = Core::fromQString(save.value(2).toString());
    save.Close();

    Recordset rs = cn->OpenRecordset(
        sql("SELECT obj_id, obj_carried, obj_worn, obj_location, obj_startloc, obj_desc, obj_name FROM SavesObjects "
            "WHERE sav_id = ?",
            "SELECT obj_id, obj_carried, obj_worn, obj_location, obj_startloc, obj_desc, obj_name FROM SavesObjects "
            "WHERE sav_id = ? AND sav_adventure = ? ORDER BY rowid"),
        params({id}));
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

    Recordset flags = cn->OpenRecordset(sql("SELECT sav_flags FROM SavesFlags WHERE sav_id = ?",
                                            "SELECT sav_flags FROM SavesFlags WHERE sav_id = ? AND sav_adventure = ?"),
                                        params({id}));
    if (!flags.isEOF())
        record.flags = Core::fromQString(flags.value(0).toString());
    return record;
}

void SavedGameStore::write(const Core::SavedGame& record)
{
    const QString name = Core::toQString(record.name);
    Connection& cn = *connection(true);
    Transaction trans(cn);

    qint32 id = 0;
    Recordset same = cn.OpenRecordset(sql("SELECT sav_id FROM Saves WHERE sav_name = ?",
                                          "SELECT sav_id FROM Saves WHERE sav_name = ? AND sav_adventure = ?"),
                                      params({name}));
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
    cn.Execute(sql("DELETE FROM SavesObjects WHERE sav_id = ?",
                   "DELETE FROM SavesObjects WHERE sav_id = ? AND sav_adventure = ?"),
               params({id}));
    cn.Execute(sql("DELETE FROM SavesFlags WHERE sav_id = ?",
                   "DELETE FROM SavesFlags WHERE sav_id = ? AND sav_adventure = ?"),
               params({id}));
    cn.Execute(sql("INSERT INTO Saves (sav_id, sav_name, sav_loc) VALUES (?, ?, ?)",
                   "INSERT INTO Saves (sav_id, sav_name, sav_loc, sav_adventure) VALUES (?, ?, ?, ?)"),
               params({id, name, variantOf(record.location)}));
    QSqlQuery insertObject = cn.prepare(
        sql("INSERT INTO SavesObjects (sav_id, obj_id, obj_desc, obj_name, obj_startloc, obj_location, obj_worn, "
            "obj_carried) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            "INSERT INTO SavesObjects (sav_id, obj_id, obj_desc, obj_name, obj_startloc, obj_location, obj_worn, "
            "obj_carried, sav_adventure) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const Core::SavedObject& o : record.objects)
        cn.Execute(insertObject, params({id, variantOf(o.id), variantOf(o.desc), variantOf(o.name), variantOf(o.startloc),
                                         variantOf(o.location), variantOf(o.worn), variantOf(o.carried)}));
    if (record.flags && !record.flags->isEmpty())
        cn.Execute(sql("INSERT INTO SavesFlags (sav_id, sav_flags) VALUES (?, ?)",
                       "INSERT INTO SavesFlags (sav_id, sav_flags, sav_adventure) VALUES (?, ?, ?)"),
                   params({id, Core::toQString(*record.flags)}));
    trans.commit();
}
