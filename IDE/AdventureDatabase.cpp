#include "IDE/AdventureDatabase.h"

#include "Common/AdventureFile.h"
#include "Common/Globals.h"
#include "Common/StepRunner.h"
#include "Platform/Prompts.h"

#include <QFileInfo>

const QStringList& AdventureDatabase::tableStatements()
{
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

const QList<QPair<QString, QString>>& AdventureDatabase::zeroLengthColumns()
{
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

void AdventureDatabase::CreateNewMDB(const QString& sFile, short iEngineType,
                                     const std::function<void(Connection&)>& fill)
{
    Q_UNUSED(iEngineType); // one file format only
    StepRunner steps(QStringLiteral("CreateNewMDB"));
    // Deleting and creating either succeed or end the creation; only Retry tries again.
    const auto mustDo = [&steps, this](const std::function<void()>& step) {
        if (steps.attempt(step) == StepRunner::Outcome::Done)
            return true;
        bCancelled = true;
        return false;
    };

    bCancelled = false;
    if (AdventureFile::exists(sFile)) {
        const auto answer = Prompts::msgBox(
            QStringLiteral("[") + sFile + QStringLiteral("] Adventure file already exists, do you want to overwrite this?"),
            Prompts::Buttons::YesNo, Prompts::Icon::Exclamation, QStringLiteral("Overwrite"));
        if (answer != Prompts::Yes) {
            bCancelled = true;
            Prompts::msgBox(QStringLiteral("Cancelled"), Prompts::Buttons::OkOnly, Prompts::Icon::Exclamation,
                            QStringLiteral("New Adventure"));
            return;
        }
        const bool isOpenOne = bConnectionOpen && !sAdventureFile.isEmpty()
            && QFileInfo(sFile).canonicalFilePath() == QFileInfo(sAdventureFile).canonicalFilePath();
        if (!mustDo([&] {
                if (isOpenOne)
                    throw VbError(VbError::PermissionDenied,
                                  QStringLiteral("Permission denied: '%1' is the adventure open in this window.").arg(sFile));
                AdventureFile::remove(sFile);
            }))
            return;
    }

    ConnectionPtr cn;
    if (!mustDo([&] { cn = AdventureFile::create(sFile); }))
        return;

    // The new file is built in one transaction and opened for the window only when whole;
    // until then the previous adventure stays open.
    const auto discard = [&] {
        cn->Close();
        try {
            AdventureFile::remove(sFile);
        } catch (const VbError&) {
            // Nothing more can be done; the file is not presented as an adventure.
        }
        bCancelled = true;
    };
    if (!mustDo([&] {
            cn->BeginTrans();
            AdventureFile::stamp(*cn);
        })) {
        discard();
        return;
    }
    CreateNewTables(*cn);
    if (!bCancelled && fill)
        fill(*cn);
    if (bCancelled || !mustDo([&] { cn->CommitTrans(); })) {
        discard();
        return;
    }

    if (bConnectionOpen && cnAdventure)
        cnAdventure->Close();
    cnAdventure = cn;
    bConnectionOpen = true;
    sAdventureFile = sFile;
    sConnect = AdventureFile::openText(sFile);
}

void AdventureDatabase::CreateNewTables(Connection& cn)
{
    StepRunner steps(QStringLiteral("CreateNewTables"));
    // The catalog needs every definition before it can write a table's statement, since a
    // key column is declared NOT NULL in its table.
    Catalog cat;
    if (!steps.run([&] {
            cat = Catalog();
            for (const QString& s : tableStatements())
                cat.define(s);
        })) {
        bCancelled = true;
        return;
    }
    for (const auto& [table, column] : zeroLengthColumns())
        SetAllowZeroLength(cat, table, column, true);
    for (const QString& sql : cat.statements()) {
        if (!steps.run([&] { cn.Execute(sql); })) {
            bCancelled = true;
            return;
        }
    }
}

void AdventureDatabase::SetAllowZeroLength(Catalog& cat, const QString& sTable, const QString& sColumn, bool bValue)
{
    StepRunner steps(QStringLiteral("SetAllowZeroLength"));
    steps.run([&] { cat.Tables(sTable).Columns(sColumn).Properties(Catalog::AllowZeroLength) = bValue; });
}

namespace {

// Runs one insert per row under the procedure's own error handling.
template <typename Rows>
bool insertRows(const QString& procedure, Connection& cn, const QString& sql, const Rows& rows)
{
    StepRunner steps(procedure);
    for (const QVariantList& values : rows)
        if (!steps.run([&] { cn.Execute(sql, values); }))
            return false;
    return true;
}

} // namespace

void AdventureDatabase::LoadStandardVocab(Connection& cn)
{
    static const QList<QPair<int, QStringList>> words = {
        {1, {"n", "nort"}},  {2, {"s", "sout"}},   {3, {"e", "east"}},   {4, {"w", "west"}},
        {5, {"ne"}},         {6, {"nw"}},          {7, {"se"}},          {8, {"sw"}},
        {9, {"u", "up", "clim", "asce"}},          {10, {"d", "down", "desc"}},
        {11, {"out", "outs"}}, {12, {"in", "insi"}}, {100, {"get", "take"}}, {101, {"drop"}},
        {102, {"remo"}},     {103, {"wear"}},      {104, {"i", "inve"}}, {105, {"r", "rede"}},
        {106, {"quit", "stop"}}, {107, {"save"}},  {108, {"load"}},      {255, {"_"}},
    };
    QList<QVariantList> rows;
    for (const auto& [number, texts] : words)
        for (const QString& text : texts)
            rows.append({number, text});
    if (!insertRows(QStringLiteral("LoadStandardVocab"), cn,
                    QStringLiteral("INSERT INTO Words (wrd_id, wrd_text) VALUES (?, ?)"), rows))
        bCancelled = true;
}

void AdventureDatabase::LoadStandardSysMessages(Connection& cn)
{
    // The texts as every adventure has always had them, missing apostrophes included.
    static const char* const texts[] = {
        "Its too dark to see anything",
        "I can also see:",
        "What now?",
        "What next?",
        "What should I do now?",
        "What should I do next?",
        "I was not able to understand any of that. Please try again.",
        "I cant go in that direction.",
        "I cant do that.",
        "I have with me:",
        "(worn)",
        "nothing at all.",
        "Are you sure?",
        "Would you like another go?",
        "Goodbye.",
        "OK.",
        "Press any key to continue.",
        "You have taken",
        "turn",
        "s",
        ".",
        "You have scored",
        "%",
        "Im not wearing one of those.",
        "I cant, my hands are full",
        "I already have it.",
        "There isnt one of those here.",
        "I cant carry any more things.",
        "I dont have one of those.",
        "Im already wearing it.",
        "Y",
        "N",
    };
    QList<QVariantList> rows;
    for (int i = 0; i < int(std::size(texts)); ++i)
        rows.append({i, QString::fromLatin1(texts[i])});
    if (!insertRows(QStringLiteral("LoadStandardSysMessages"), cn,
                    QStringLiteral("INSERT INTO SysMsg (sys_id, sys_msg) VALUES (?, ?)"), rows))
        bCancelled = true;
}

QString AdventureDatabase::settingsRowStatement()
{
    return QStringLiteral("INSERT INTO Sys (sys_advname, sys_startlocation, sys_objcarried, sys_defaultfont, "
                          "sys_fontsize, sys_backcolor, sys_forecolor) VALUES (?, ?, ?, ?, ?, ?, ?)");
}

QVariantList AdventureDatabase::settingsRowValues(const QVariant& carryLimit)
{
    // Dark blue on white, the colours kept as their decimal text.
    return {QStringLiteral("Your Adventure Name"), 0, carryLimit, QStringLiteral("Courier New"), 10,
            QStringLiteral("10485760"), QStringLiteral("16777215")};
}

void AdventureDatabase::LoadStandardObjects(Connection& cn)
{
    StepRunner steps(QStringLiteral("LoadStandardObjects"));
    // Object 0 is the source of light; it starts nowhere (252) until an action creates it.
    if (!steps.run([&] {
            cn.Execute(QStringLiteral("INSERT INTO Objects (obj_id, obj_desc, obj_startloc) VALUES (?, ?, ?)"),
                       {0, QStringLiteral("a source of light."), 252});
        })
        || !steps.run([&] { cn.Execute(settingsRowStatement(), settingsRowValues(4)); }))
        bCancelled = true;
}

void AdventureDatabase::LoadStandardEvents(Connection& cn)
{
    static const QList<QVariantList> rows = {
        {0, "get", "i", "inven", 100, 104},          {1, "i", "_", "inven", 104, 255},
        {2, "r", "_", "desc", 105, 255},             {3, "quit", "_", "quit turns end", 106, 255},
        {4, "save", "_", "save", 107, 255},          {5, "load", "_", "load", 108, 255},
    };
    if (!insertRows(QStringLiteral("LoadStandardEvents"), cn,
                    QStringLiteral("INSERT INTO Events (evt_id, evt_word1, evt_word2, evt_action, evt_word1no, "
                                   "evt_word2no) VALUES (?, ?, ?, ?, ?, ?)"),
                    rows))
        bCancelled = true;
}

void AdventureDatabase::LoadStandardContent(Connection& cn)
{
    for (auto load : {&AdventureDatabase::LoadStandardVocab, &AdventureDatabase::LoadStandardSysMessages,
                      &AdventureDatabase::LoadStandardObjects, &AdventureDatabase::LoadStandardEvents}) {
        if (bCancelled)
            return;
        (this->*load)(cn);
    }
}
