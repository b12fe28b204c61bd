/*
 * Defines the adventure file format as an ordered list of CREATE statements and a list of columns
 * that accept empty text, and builds a Catalog from the two. createAdventure runs every step
 * through StepRunner, whose error box lets the user retry or give up. buildAdventure runs the same
 * sequence and throws instead. Both create the file, begin a transaction, stamp it, make the
 * tables, run fill and commit. Stopping anywhere after the file exists closes it and removes it
 * through discardUnmade.
 */
#include "Common/Format/AdventureSchema.h"

#include "Common/Format/AdventureFile.h"
#include "Common/StepRunner.h"

#include <QHash>

namespace AdventureSchema {

QString recordNoun(const QString& table)
{
    static const QHash<QString, QString> nouns = {
        {QStringLiteral("Locations"), QStringLiteral("Location")},
        {QStringLiteral("Objects"), QStringLiteral("Object")},
        {QStringLiteral("Messages"), QStringLiteral("Message")},
        {QStringLiteral("Events"), QStringLiteral("Event")},
        {QStringLiteral("Status"), QStringLiteral("Status Entry")},
        {QStringLiteral("SysMsg"), QStringLiteral("System Message")},
        {QStringLiteral("Words"), QStringLiteral("Word")},
        {QStringLiteral("Sys"), QStringLiteral("Adventure Settings")},
    };
    // QHash::value gives an empty QString for any table not listed, such as the Saves tables.
    return nouns.value(table);
}

const QStringList& tableStatements()
{
    // Each index follows its table. Sys comes last and has no index. The three Saves tables are
    // made here too, though the fingerprint leaves them out.
    static const QStringList statements = {
        QStringLiteral("CREATE TABLE Locations(loc_id long, loc_desc memo, loc_exit1 text(8), loc_exit2 text(8), "
                       "loc_exit3 text(8), loc_exit4 text(8), loc_exit5 text(8), loc_exit6 text(8), loc_exit7 text(8), "
                       "loc_exit8 text(8), loc_exit9 text(8), loc_exit10 text(8), loc_exit11 text(8), loc_exit12 text(8))"),
        QStringLiteral("CREATE INDEX LocationsIDX on Locations (loc_id) WITH PRIMARY;"),
        QStringLiteral("CREATE TABLE Objects(obj_id long, obj_desc text(200), obj_name text(4), obj_startloc long, "
                       "obj_carried Bit, obj_worn Bit)"),
        QStringLiteral("CREATE INDEX ObjectIDX on Objects (obj_id) WITH PRIMARY;"),
        QStringLiteral("CREATE INDEX ObjectIDXname on Objects (obj_name);"),
        QStringLiteral("CREATE INDEX ObjectIDXstart on Objects (obj_startloc);"),
        QStringLiteral("CREATE INDEX ObjectIDXcarr on Objects (obj_carried);"),
        QStringLiteral("CREATE INDEX ObjectIDXworn on Objects (obj_worn);"),
        QStringLiteral("CREATE TABLE Messages(msg_id long, msg_text memo)"),
        QStringLiteral("CREATE INDEX MessagesIDX on Messages (msg_id) WITH PRIMARY;"),
        QStringLiteral("CREATE TABLE Events(evt_id Counter, evt_word1 text(4), evt_word2 text(4), evt_action memo, "
                       "evt_word1no long, evt_word2no long)"),
        QStringLiteral("CREATE INDEX EventsIDX on Events (evt_id) WITH PRIMARY;"),
        QStringLiteral("CREATE INDEX EventsIDXword1 on Events (evt_word1);"),
        QStringLiteral("CREATE INDEX EventsIDXword2 on Events (evt_word2);"),
        QStringLiteral("CREATE INDEX EventsIDXword1no on Events (evt_word1no);"),
        QStringLiteral("CREATE INDEX EventsIDXword2no on Events (evt_word2no);"),
        QStringLiteral("CREATE TABLE Status(evt_id Counter, evt_word text(255), evt_action memo)"),
        QStringLiteral("CREATE INDEX StatusIDX on Status (evt_id) WITH PRIMARY;"),
        QStringLiteral("CREATE INDEX StatusIDXword1 on Status (evt_word);"),
        QStringLiteral("CREATE TABLE SysMsg(sys_id long, sys_msg memo)"),
        QStringLiteral("CREATE INDEX SysMsgIDX on SysMsg (sys_id) WITH PRIMARY;"),
        QStringLiteral("CREATE TABLE Words(wrd_id long, wrd_text text(4))"),
        QStringLiteral("CREATE INDEX WordsIDX on Words (wrd_id);"),
        QStringLiteral("CREATE TABLE Saves(sav_id long, sav_name text(50), sav_loc long)"),
        QStringLiteral("CREATE INDEX SavesIDX on Saves (sav_id) WITH PRIMARY;"),
        QStringLiteral("CREATE TABLE SavesFlags(sav_id long, sav_flags memo)"),
        QStringLiteral("CREATE INDEX SavesFlagsIDX on SavesFlags (sav_id) WITH PRIMARY;"),
        QStringLiteral("CREATE TABLE SavesObjects(sav_id long, obj_id long, obj_desc text(200), obj_name text(4), "
                       "obj_location long, obj_startloc long, obj_carried Bit, obj_worn Bit)"),
        QStringLiteral("CREATE INDEX SavesObjectIDXsav on SavesObjects (sav_id);"),
        QStringLiteral("CREATE INDEX SavesObjectIDXobj on SavesObjects (obj_id);"),
        QStringLiteral("CREATE INDEX SavesObjectIDXname on SavesObjects (obj_name);"),
        QStringLiteral("CREATE INDEX SavesObjectIDXstart on SavesObjects (obj_startloc);"),
        QStringLiteral("CREATE INDEX SavesObjectIDXcarr on SavesObjects (obj_carried);"),
        QStringLiteral("CREATE INDEX SavesObjectIDXworn on SavesObjects (obj_worn);"),
        QStringLiteral("CREATE TABLE Sys(sys_advname text(100), sys_writtenby text(50), sys_date datetime, "
                       "sys_startlocation long, sys_objcarried long, sys_defaultfont text(32), sys_fontsize long, "
                       "sys_backcolor text(16), sys_forecolor text(16), sys_password text(128))"),
    };
    return statements;
}

const QList<QPair<QString, QString>>& zeroLengthColumns()
{
    // The list is built once, on first call: the 12 exit columns, then 19 pairs from rest, 31 in
    // all.
    static const QList<QPair<QString, QString>> columns = [] {
        QList<QPair<QString, QString>> c;
        for (int i = 1; i <= 12; ++i)
            c.append({QStringLiteral("Locations"), QStringLiteral("loc_exit%1").arg(i)});
        const char* rest[][2] = {
            {"Objects", "obj_desc"},       {"Objects", "obj_name"},         {"Messages", "msg_text"},
            {"Events", "evt_word1"},       {"Events", "evt_word2"},         {"Events", "evt_action"},
            {"Status", "evt_word"},        {"Status", "evt_action"},        {"SysMsg", "sys_msg"},
            {"Words", "wrd_text"},         {"Saves", "sav_name"},           {"SavesFlags", "sav_flags"},
            {"SavesObjects", "obj_desc"},  {"SavesObjects", "obj_name"},    {"Sys", "sys_advname"},
            {"Sys", "sys_writtenby"},      {"Sys", "sys_defaultfont"},      {"Sys", "sys_backcolor"},
            {"Sys", "sys_forecolor"},
        };
        for (const auto& [table, column] : rest)
            c.append({QString::fromLatin1(table), QString::fromLatin1(column)});
        return c;
    }();
    return columns;
}

Catalog catalog()
{
    Catalog cat;
    // Every table must be defined before the loop below, which looks up
    // Tables(table).Columns(column).
    for (const QString& s : tableStatements())
        cat.define(s);
    for (const auto& [table, column] : zeroLengthColumns())
        cat.Tables(table).Columns(column).Properties(Catalog::AllowZeroLength) = true;
    return cat;
}

void SetAllowZeroLength(Catalog& cat, const QString& sTable, const QString& sColumn, bool bValue)
{
    StepRunner steps(QStringLiteral("SetAllowZeroLength"));
    // A failure here is reported under "SetAllowZeroLength", not under the caller's step name.
    steps.run([&] { cat.Tables(sTable).Columns(sColumn).Properties(Catalog::AllowZeroLength) = bValue; });
}

bool CreateNewTables(Connection& cn)
{
    StepRunner steps(QStringLiteral("CreateNewTables"));
    // The catalog needs every definition before it can write a table's statement, since a
    // key column is declared NOT NULL in its table.
    Catalog cat;
    if (!steps.run([&] {
            // Resetting the catalog inside the step means a Retry starts empty, and no table is
            // defined twice.
            cat = Catalog();
            for (const QString& s : tableStatements())
                cat.define(s);
        }))
        return false;
    for (const auto& [table, column] : zeroLengthColumns())
        SetAllowZeroLength(cat, table, column, true);
    // Each statement is its own step, so Retry re-runs only the statement that failed; giving up
    // returns false with the earlier statements already run.
    for (const QString& sql : cat.statements())
        if (!steps.run([&] { cn.Execute(sql); }))
            return false;
    return true;
}

namespace {

// A new file whose making stopped short of its commit is no adventure: it is closed and removed.
void discardUnmade(Connection& cn, const QString& path)
{
    // The connection is closed before the file is removed.
    cn.Close();
    try {
        AdventureFile::remove(path);
    } catch (const VbError&) {
        // Nothing more can be done; the file is not presented as an adventure.
    }
}

} // namespace

ConnectionPtr createAdventure(const QString& path, const std::function<bool(Connection&)>& fill)
{
    StepRunner steps(QStringLiteral("CreateNewMDB"));
    // Each step either succeeds or ends the creation (Ignore too); only Retry tries again.
    constexpr auto Done = StepRunner::Outcome::Done;

    ConnectionPtr cn;
    // If creation fails there is no connection and nothing of ours to remove, so no discard is
    // needed.
    if (steps.attempt([&] { cn = AdventureFile::create(path); }) != Done)
        return nullptr;
    // Until its commit the new file is no adventure; anything short of that removes it.
    const auto discard = [&]() -> ConnectionPtr {
        discardUnmade(*cn, path);
        return nullptr;
    };
    if (steps.attempt([&] { cn->BeginTrans(); }) != Done)
        return discard();
    // The mark in a savepoint of its own, so that Retry starts it afresh.
    if (steps.attempt([&] {
            Transaction mark(*cn);
            AdventureFile::stamp(*cn);
            mark.commit();
        }) != Done)
        return discard();
    // Short-circuit order: tables first, then fill (skipped when empty), then the commit. A false
    // or a failure at any point removes the file.
    if (!CreateNewTables(*cn) || (fill && !fill(*cn)) || steps.attempt([&] { cn->CommitTrans(); }) != Done)
        return discard();
    return cn;
}

ConnectionPtr buildAdventure(const QString& path, const std::function<bool(Connection&)>& fill)
{
    // Not inside the try: if create throws, no file of ours exists, and the error goes straight to
    // the caller.
    const ConnectionPtr cn = AdventureFile::create(path);
    // Until its commit the new file is no adventure; anything short of that removes it.
    const auto discard = [&] { discardUnmade(*cn, path); };
    try {
        cn->BeginTrans();
        AdventureFile::stamp(*cn);
        // catalog() already marks the zero-length columns, so its statements match what
        // CreateNewTables runs.
        for (const QString& sql : catalog().statements())
            cn->Execute(sql);
        // A false from fill is a normal abandonment: the transaction is never committed, the file
        // is removed and nullptr is returned without throwing.
        if (fill && !fill(*cn)) {
            discard();
            return nullptr;
        }
        cn->CommitTrans();
    } catch (...) {
        discard();
        // Rethrown after the removal, so the caller sees the original error and no half-made file
        // is left.
        throw;
    }
    return cn;
}

} // namespace AdventureSchema
