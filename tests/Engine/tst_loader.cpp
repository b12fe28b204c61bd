/*
 * Tests how StoryEngine loads an adventure database: the settings row, each table's population
 * into the engine's arrays, the error boxes for nulls, numbers out of range, wrong types and
 * missing columns, the row limits, and a second load replacing the first. It also covers text
 * helpers used while playing: UnWrapText, StripCarriageReturns, WriteText, GetSysMsg and the drawn
 * prompt. damagedAdventure rebuilds one table with no column types, so values the standard schema
 * would refuse can reach the loader. Each expected box is answered Ignore from the prompt queue
 * when the load should go on; an unanswered box is an Abort.
 */
#include "Engine/DesktopStore.h"
#include "EngineFixture.h"

#include <QGuiApplication>
#include <QPalette>
#include <QSqlQuery>

namespace {

const QString CRLF = QStringLiteral("\r\n");

QString banner()
{
    // The engine prints this line before any load, so it starts every story text checked here.
    return QStringLiteral("Taleweave Runtime Engine. v1.0 Build Release Candidate 1 Initialising......\r\n");
}

// An adventure whose table `table` has been rebuilt as a plain table (not STRICT, no column
// types, checks or indexes, rows in stored order), without the column `drop` when given.
// `before` runs on the standard adventure, `after` on the rebuilt one.
QString damagedAdventure(EngineFixture& fx, const QStringList& before, const QString& table, const QString& drop,
                         const QStringList& after = {})
{
    const QString path = fx.adventure(before);
    // An empty path means the adventure could not be built; callers check it.
    if (path.isEmpty())
        return {};
    const ConnectionPtr cn = Connection::open(path);
    QStringList columns;
    {
        QSqlQuery q = cn->run(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table});
        while (q.next())
            if (q.value(0).toString() != drop)
                columns << Connection::quoted(q.value(0).toString());
    }
    const QString list = columns.join(QStringLiteral(", "));
    // Columns declared with no type convert nothing, so the update statements that follow can
    // store text, reals or blobs in number columns.
    cn->Execute(QStringLiteral("CREATE TABLE tw_plain (%1)").arg(list));
    // ORDER BY rowid keeps the rows in the order they were stored.
    cn->Execute(QStringLiteral("INSERT INTO tw_plain SELECT %1 FROM %2 ORDER BY rowid").arg(list, table));
    cn->Execute(QStringLiteral("DROP TABLE %1").arg(table));
    // The rebuilt table takes the old name, so the loader's queries find it.
    cn->Execute(QStringLiteral("ALTER TABLE tw_plain RENAME TO %1").arg(table));
    for (const QString& s : after)
        cn->Execute(s);
    // Closed before the engine opens the same file.
    cn->Close();
    return path;
}

// One row in each table that the standard adventure leaves empty.
const QStringList ExtraRows = {
    QStringLiteral("INSERT INTO Locations (loc_id, loc_desc, loc_exit1, loc_exit12) "
                   "VALUES (1, 'hall', 'n 2', 's 3')"),
    QStringLiteral("INSERT INTO Messages VALUES (4, 'four')"),
    QStringLiteral("INSERT INTO Status (evt_word, evt_action) VALUES ('', 'at 1')"),
    QStringLiteral("INSERT INTO Objects (obj_id, obj_desc, obj_name, obj_startloc) VALUES (9, 'a cup', 'cup', 1)"),
};

} // namespace

class TestLoader : public QObject {
    Q_OBJECT

    // A named member element of the world state, as text, for table-driven checks.
    static QString member(StoryEngine& e, const QString& name, int index)
    {
        if (name == QLatin1String("sLocDesc")) return Core::toQString(e.sLocDesc[index]);
        // sLocExit is indexed from 0, so exit 3 is sLocExit[2].
        if (name == QLatin1String("sLocExit3")) return Core::toQString(e.sLocExit[2][index]);
        if (name == QLatin1String("sMessages")) return Core::toQString(e.sMessages[index]);
        if (name == QLatin1String("sSysMsgs")) return Core::toQString(e.sSysMsgs[index]);
        if (name == QLatin1String("sVocab")) return Core::toQString(e.sVocab[index]);
        if (name == QLatin1String("obj_name")) return Core::toQString(e.aObjects[index].obj_name);
        if (name == QLatin1String("obj_desc")) return Core::toQString(e.aObjects[index].obj_desc);
        if (name == QLatin1String("obj_location")) return QString::number(e.aObjects[index].obj_location);
        if (name == QLatin1String("iEvtWord1No")) return QString::number(e.iEvtWord1No[index]);
        if (name == QLatin1String("sEvtAction")) return Core::toQString(e.sEvtAction[index]);
        if (name == QLatin1String("sStatusAction")) return Core::toQString(e.sStatusAction[index]);
        if (name == QLatin1String("obj_startloc")) return QString::number(e.aObjects[index].obj_startloc);
        if (name == QLatin1String("obj_carried")) return QString::number(e.aObjects[index].obj_carried);
        if (name == QLatin1String("iEvtWord2No")) return QString::number(e.iEvtWord2No[index]);
        if (name == QLatin1String("lCurrentLocation")) return QString::number(e.lCurrentLocation);
        return QStringLiteral("?");
    }

private slots:
    void loadsSettingsAndCounts()
    {
        EngineFixture fx;
        QVERIFY(fx.loadTables({
            "UPDATE Sys SET sys_writtenby = 'Ann', sys_startlocation = 3, sys_objcarried = 6",
            "INSERT INTO Locations (loc_id, loc_desc) VALUES (3, 'A hall')",
            "INSERT INTO Objects (obj_id, obj_desc, obj_startloc) VALUES (1, 'a hat', 253)",
            "INSERT INTO Objects (obj_id, obj_desc, obj_startloc) VALUES (2, 'a key', 254)",
            "INSERT INTO Objects (obj_id, obj_desc, obj_startloc, obj_carried) VALUES (3, 'a box', 254, 1)",
            "INSERT INTO Objects (obj_id, obj_desc, obj_startloc) VALUES (4, 'a rock', 3)",
        }));
        StoryEngine& e = fx.engine;
        // sys_objcarried 6 is stored in both flag 37 and lConveyable, and sys_startlocation 3 in
        // flag 38 and lCurrentLocation.
        QCOMPARE(e.lFlags[37], 6);
        QCOMPARE(e.lConveyable, 6);
        QCOMPARE(e.lFlags[38], 3);
        QCOMPARE(e.lCurrentLocation, 3);
        QCOMPARE(e.lFlags[1], 3); // every object that starts worn or carried, whatever its marks
        QVERIFY(e.aObjects[3].obj_carried);
        QVERIFY(!e.aObjects[2].obj_carried);
        // An object starting at location 3 is placed there.
        QCOMPARE(e.aObjects[4].obj_location, 3);
        QCOMPARE(e.storyText(), banner() + QStringLiteral("Ann Presents Your Adventure Name\r\n\r\n"));
        QCOMPARE(fx.host.windowCaption, QStringLiteral("Taleweave Story Engine -   Your Adventure Name"));
        QCOMPARE(fx.host.fontFamily, QStringLiteral("Courier New"));
        QCOMPARE(fx.host.fontSize, 10);
        QCOMPARE(fx.host.fore[0], QColor(255, 255, 255));
        QCOMPARE(fx.host.back[2], QColor(0, 0, 160));
        // Vocabulary entries are stored as "number text", with the text cut to four letters.
        QCOMPARE(e.sVocab[1], QStringLiteral("1 nort"));
        QCOMPARE(e.sVocab[36], QStringLiteral("255 _"));
        QCOMPARE(e.sEvtAction[3], QStringLiteral("quit turns end"));
        QCOMPARE(e.iEvtWord1No[3], qint16(106));
        QVERIFY(fx.prompts.shown().isEmpty());
        // The host is left not busy after the load.
        QVERIFY(!fx.host.busy);
    }

    // A colour setting left at the system colour the editor starts with is the desktop's
    // colour, not an error; a text that names no colour is still refused.
    void colourSettings_data()
    {
        QTest::addColumn<QString>("back");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("rgb") << "10485760" << true;
        // This value is taken as the desktop window background, checked against the palette below.
        QTest::newRow("window background") << "-2147483643" << true;
        QTest::newRow("no such system colour") << "-1" << false;
        QTest::newRow("above 24 bits") << "16777216" << false;
        QTest::newRow("not a number") << "blue" << false;
    }
    void colourSettings()
    {
        QFETCH(QString, back);
        QFETCH(bool, accepted);
        EngineFixture fx;
        // A refused colour raises a box; Ignore lets the load go on, so the row only checks
        // whether a box appeared.
        fx.prompts.queueAnswer(Prompts::Ignore);
        fx.loadTables({QStringLiteral("UPDATE Sys SET sys_backcolor = '%1'").arg(back)});
        QCOMPARE(fx.boxes().isEmpty(), accepted);
        if (back == QLatin1String("-2147483643"))
            QCOMPARE(fx.host.back[0], QGuiApplication::palette().color(QPalette::Active, QPalette::Base));
    }

    void playerCaption()
    {
        // The player settings give another window caption.
        EngineFixture fx(EngineSettings::player());
        QVERIFY(fx.loadTables());
        QCOMPARE(fx.host.windowCaption, QStringLiteral("Taleweave Runtime Engine -    Your Adventure Name"));
        QVERIFY(fx.engine.storyText().endsWith(QStringLiteral(" Presents Your Adventure Name\r\n\r\n")));
    }

    void noSettingsRow()
    {
        EngineFixture fx;
        // With no settings row the load fails, after the banner and before any words are read.
        QVERIFY(!fx.loadTables({"DELETE FROM Sys"}));
        QCOMPARE(fx.boxes(), QStringList{"Adventure has no system settings, please enter details before running the adventure"});
        QCOMPARE(fx.prompts.shown().first().title, QStringLiteral("Error"));
        QCOMPARE(fx.engine.storyText(), banner());
        QVERIFY(fx.engine.sVocab[0].isEmpty());
        // The connection to the file is kept open even though the load failed.
        QVERIFY(DesktopStore::connectionOf(fx.engine));
    }

    void blankPathDoesNothing()
    {
        EngineFixture fx;
        fx.engine.bDebugWindow = true;
        // A path of blanks is stored as given, yet nothing is opened and nothing is printed past
        // the banner.
        fx.engine.LoadScrivoGame(QStringLiteral("   "));
        QCOMPARE(fx.engine.sAdventureFile, QStringLiteral("   "));
        // The debug window flag is cleared all the same.
        QVERIFY(!fx.engine.bDebugWindow);
        QVERIFY(!DesktopStore::connectionOf(fx.engine));
        QCOMPARE(fx.engine.storyText(), banner());
    }

    void missingFileIsReported()
    {
        EngineFixture fx;
        fx.engine.LoadScrivoGame(fx.dir.filePath(QStringLiteral("none.sk")));
        QCOMPARE(fx.prompts.shown().size(), 1);
        QVERIFY(fx.boxes().first().contains(QStringLiteral("Could not find file")));
        QVERIFY(fx.boxes().first().endsWith(QStringLiteral("[LoadScrivoGame]")));
        // Opening a missing file does not create it.
        QVERIFY(!QFileInfo::exists(fx.dir.filePath(QStringLiteral("none.sk"))));
    }

    // Nulls and numbers out of range: what is stored, and what the error box says.
    void rowRules_data()
    {
        // Each row runs its SQL, reads one member back and lists the boxes expected, each answered
        // Ignore.
        QTest::addColumn<QStringList>("sql");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("errors");
        QTest::newRow("null exit stays empty")
            << QStringList{"INSERT INTO Locations (loc_id, loc_desc, loc_exit1) VALUES (1, 'x', 'n 2')"} << "sLocExit3" << 1
            << "" << QStringList{};
        QTest::newRow("object word in small letters")
            << QStringList{"INSERT INTO Objects (obj_id, obj_desc, obj_name, obj_startloc) VALUES (2, 'a lamp', 'LAMP', 1)"}
            << "obj_name" << 2 << "lamp" << QStringList{};
        QTest::newRow("empty object word")
            << QStringList{"INSERT INTO Objects (obj_id, obj_desc, obj_name, obj_startloc) VALUES (2, 'a lamp', '', 1)"}
            << "obj_name" << 2 << "" << QStringList{};
        QTest::newRow("word without text")
            << QStringList{"INSERT INTO Words (wrd_id) VALUES (7)"} << "sVocab" << 37 << "7 " << QStringList{};
        // Message 300 is past the array, so it is reported and nothing is stored in slot 255.
        QTest::newRow("message number past 255")
            << QStringList{"INSERT INTO Messages VALUES (300, 'far')"} << "sMessages" << 255 << ""
            << QStringList{"Error: [9]  Subscript out of range  [PopulateMessages]"};
        QTest::newRow("message without text")
            << QStringList{"INSERT INTO Messages (msg_id) VALUES (4)"} << "sMessages" << 4 << ""
            << QStringList{"Error: [94]  Invalid use of Null  [PopulateMessages]"};
        QTest::newRow("object without a start")
            << QStringList{"INSERT INTO Objects (obj_id, obj_desc) VALUES (5, 'a cup')"} << "obj_desc" << 5 << "a cup"
            << QStringList{"Error: [94]  Invalid use of Null  [PopulateObjects]"};
        // 13 boxes, one for each value the row would store; answered Ignore each time, the load
        // goes on.
        QTest::newRow("location number past 255, each value reported")
            << QStringList{"INSERT INTO Locations (loc_id, loc_desc) VALUES (256, 'x')"} << "sLocDesc" << 255 << ""
            << QStringList(13, "Error: [9]  Subscript out of range  [PopulateLocations]");
        // 40000 does not fit in 16 bits, so the word is stored as 0.
        QTest::newRow("word number past 16 bits")
            << QStringList{"INSERT INTO Events (evt_id, evt_word1no, evt_word2no, evt_action) VALUES (6, 40000, 1, 'ok')"}
            << "iEvtWord1No" << 6 << "0" << QStringList{"Error: [6]  Overflow  [PopulateEventArray]"};
        // The word numbers are stored although the action is null.
        QTest::newRow("event without action")
            << QStringList{"INSERT INTO Events (evt_id, evt_word1no, evt_word2no) VALUES (6, 1, 1)"} << "iEvtWord1No" << 6
            << "1" << QStringList{"Error: [94]  Invalid use of Null  [PopulateEventArray]"};
        QTest::newRow("status row")
            << QStringList{"INSERT INTO Status (evt_word, evt_action) VALUES ('', 'at 1')"} << "sStatusAction" << 0 << "at 1"
            << QStringList{};
    }

    void rowRules()
    {
        QFETCH(QStringList, sql);
        QFETCH(QString, name);
        QFETCH(int, index);
        QFETCH(QString, value);
        QFETCH(QStringList, errors);
        EngineFixture fx;
        for (int i = 0; i < errors.size(); ++i)
            fx.prompts.queueAnswer(Prompts::Ignore);
        QVERIFY(fx.loadTables(sql));
        QCOMPARE(member(fx.engine, name, index), value);
        QCOMPARE(fx.boxes(), errors);
    }

    // A table without one of its columns: its load reports the error box under its own name
    // and ends (the box's default is Abort); the tables after it still load.
    void damagedTable_data()
    {
        // Each row drops one column; the load shows a single box that starts with `box` and ends
        // with the procedure's name, and a member from another table shows whether the load went
        // on.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("name"); // a member loaded by another table, and its value
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("value");
        const QString missing = QStringLiteral(
            "Error: [3265]  Item cannot be found in the collection corresponding to the requested name or ordinal.");
        const QString failed = QStringLiteral("Error: [-2147467259]  ");
        const auto row = [&](const char* table, const char* column, const QString& box, const char* procedure,
                             bool loaded, const char* name, int index, const char* value) {
            QTest::addRow("%s without %s", table, column)
                << table << column << box << procedure << loaded << name << index << value;
        };
        for (const char* column : {"loc_id", "loc_desc", "loc_exit1", "loc_exit7", "loc_exit12"})
            row("Locations", column, missing, "PopulateLocations", true, "sMessages", 4, "four");
        for (const char* column : {"obj_id", "obj_desc", "obj_name", "obj_startloc", "obj_carried", "obj_worn"})
            row("Objects", column, missing, "PopulateObjects", true, "sLocDesc", 1, "hall");
        for (const char* column : {"msg_id", "msg_text"})
            row("Messages", column, missing, "PopulateMessages", true, "sSysMsgs", 2, "What now?");
        for (const char* column : {"evt_word1no", "evt_word2no", "evt_action"})
            row("Events", column, missing, "PopulateEventArray", true, "sLocDesc", 1, "hall");
        // Without evt_id the box carries a different error number from the other missing columns.
        row("Events", "evt_id", failed, "PopulateEventArray", true, "sLocDesc", 1, "hall");
        row("Status", "evt_action", missing, "PopulateStatusArray", true, "sEvtAction", 3, "quit turns end");
        row("Status", "evt_id", failed, "PopulateStatusArray", true, "sEvtAction", 3, "quit turns end");
        for (const char* column : {"sys_id", "sys_msg"})
            row("SysMsg", column, missing, "PopulateSysMsg", true, "obj_desc", 9, "a cup");
        for (const char* column : {"wrd_id", "wrd_text"})
            row("Words", column, missing, "PopulateWords", true, "sMessages", 4, "four");
        // The settings row is LoadScrivoGame's own: Abort ends the load there.
        for (const char* column :
             {"sys_fontsize", "sys_forecolor", "sys_objcarried", "sys_startlocation", "sys_advname"})
            row("Sys", column, missing, "LoadScrivoGame", false, "sLocDesc", 1, "");
    }

    void damagedTable()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, box);
        QFETCH(QString, procedure);
        QFETCH(bool, loaded);
        QFETCH(QString, name);
        QFETCH(int, index);
        QFETCH(QString, value);
        EngineFixture fx;
        const QString path = damagedAdventure(fx, ExtraRows, table, column);
        QVERIFY(!path.isEmpty());
        // Only a damaged settings row makes the whole load fail.
        QCOMPARE(fx.engine.loadAdventure(path), loaded);
        QCOMPARE(fx.boxes().size(), 1);
        QVERIFY2(fx.boxes().first().startsWith(box), qPrintable(fx.boxes().first()));
        QVERIFY2(fx.boxes().first().endsWith(QStringLiteral("  [%1]").arg(procedure)), qPrintable(fx.boxes().first()));
        QCOMPARE(member(fx.engine, name, index), value);
        // The host is not left busy even after an aborted load.
        QVERIFY(!fx.host.busy);
    }

    // What a number column holds beyond a whole number of its range: each value is reported
    // (answered Ignore here) and not stored.
    void numberColumns_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("update");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("errors");
        // Box texts for a value of the wrong type and for one too large for its field.
        const auto mismatch = [](const char* procedure) {
            return QStringList{QStringLiteral("Error: [13]  Type mismatch  [%1]").arg(QLatin1String(procedure))};
        };
        const auto overflow = [](const char* procedure) {
            return QStringList{QStringLiteral("Error: [6]  Overflow  [%1]").arg(QLatin1String(procedure))};
        };
        const char* msg = "UPDATE Messages SET msg_id = %1";
        const auto message = [&](const char* tag, const char* v, const char* value, const QStringList& errors) {
            QTest::newRow(tag) << "Messages" << QString::fromLatin1(msg).arg(QLatin1String(v)) << "sMessages" << 4
                               << value << errors;
        };
        message("whole number", "4", "four", {});
        // Reals holding a whole number and text of plain digits are accepted.
        message("real holding a whole number", "4.0", "four", {});
        message("text of digits", "'4'", "four", {});
        // A fraction, blanks, a sign or a decimal point in text are refused, and the message is
        // not stored.
        message("fraction", "4.5", "", mismatch("PopulateMessages"));
        message("text", "'abc'", "", mismatch("PopulateMessages"));
        message("empty text", "''", "", mismatch("PopulateMessages"));
        message("text with a blank", "' 4'", "", mismatch("PopulateMessages"));
        message("text with a sign", "'+4'", "", mismatch("PopulateMessages"));
        message("text of a fraction", "'4.0'", "", mismatch("PopulateMessages"));
        message("blob", "x'04'", "", mismatch("PopulateMessages"));
        // 4294967300 is past 32 bits and overflows, whether given as a number, text or a real.
        message("beyond 32 bits", "4294967300", "", overflow("PopulateMessages"));
        message("text beyond 32 bits", "'4294967300'", "", overflow("PopulateMessages"));
        message("text beyond 64 bits", "'99999999999999999999'", "", overflow("PopulateMessages"));
        message("real beyond 32 bits", "4294967300.0", "", overflow("PopulateMessages"));
        message("infinite", "9e999", "", overflow("PopulateMessages"));
        // Text with a leading minus is read as a number, unlike "+4" above.
        QTest::newRow("negative text") << "Objects" << "UPDATE Objects SET obj_startloc = '-3' WHERE obj_id = 9"
                                       << "obj_startloc" << 9 << "-3" << QStringList{};
        QTest::newRow("start text") << "Objects" << "UPDATE Objects SET obj_startloc = 'hall' WHERE obj_id = 9"
                                    << "obj_startloc" << 9 << "0" << mismatch("PopulateObjects");
        QTest::newRow("object number beyond 32 bits")
            << "Objects" << "UPDATE Objects SET obj_id = 4294967305 WHERE obj_id = 9" << "obj_desc" << 9 << ""
            << overflow("PopulateObjects");
        QTest::newRow("yes/no text") << "Objects" << "UPDATE Objects SET obj_carried = 'yes' WHERE obj_id = 9"
                                     << "obj_carried" << 9 << "0" << mismatch("PopulateObjects");
        QTest::newRow("yes/no number") << "Objects" << "UPDATE Objects SET obj_carried = 2 WHERE obj_id = 9"
                                       << "obj_carried" << 9 << "1" << QStringList{};
        QTest::newRow("location number text") << "Locations" << "UPDATE Locations SET loc_id = 'one'" << "sLocDesc" << 1
                                              << "" << mismatch("PopulateLocations");
        QTest::newRow("system message number fraction")
            << "SysMsg" << "UPDATE SysMsg SET sys_id = 2.5 WHERE sys_id = 2" << "sSysMsgs" << 2 << ""
            << mismatch("PopulateSysMsg");
        QTest::newRow("word number beyond 32 bits")
            << "Words" << "UPDATE Words SET wrd_id = 4294967297 WHERE rowid = 1" << "sVocab" << 0 << ""
            << overflow("PopulateWords");
        QTest::newRow("word number text") << "Words" << "UPDATE Words SET wrd_id = 'x' WHERE rowid = 1" << "sVocab" << 0
                                          << "" << mismatch("PopulateWords");
        QTest::newRow("word number, real") << "Words" << "UPDATE Words SET wrd_id = 1.0 WHERE rowid = 1" << "sVocab"
                                           << 0 << "1 n" << QStringList{};
        QTest::newRow("event word beyond 32 bits")
            << "Events" << "UPDATE Events SET evt_word1no = 4294967402 WHERE evt_id = 3" << "iEvtWord1No" << 3 << "0"
            << overflow("PopulateEventArray");
        QTest::newRow("event word beyond 16 bits, real")
            << "Events" << "UPDATE Events SET evt_word2no = 40000.0 WHERE evt_id = 3" << "iEvtWord2No" << 3 << "0"
            << overflow("PopulateEventArray");
        QTest::newRow("event word text") << "Events" << "UPDATE Events SET evt_word1no = 'quit' WHERE evt_id = 3"
                                         << "iEvtWord1No" << 3 << "0" << mismatch("PopulateEventArray");
        QTest::newRow("start location beyond 32 bits")
            << "Sys" << "UPDATE Sys SET sys_startlocation = 4294967299" << "lCurrentLocation" << 0 << "0"
            << overflow("LoadScrivoGame");
        QTest::newRow("start location text") << "Sys" << "UPDATE Sys SET sys_startlocation = 'three'"
                                             << "lCurrentLocation" << 0 << "0" << mismatch("LoadScrivoGame");
        // Digits in text are read as the start location.
        QTest::newRow("start location as digits") << "Sys" << "UPDATE Sys SET sys_startlocation = '3'"
                                                  << "lCurrentLocation" << 0 << "3" << QStringList{};
    }

    void numberColumns()
    {
        QFETCH(QString, table);
        QFETCH(QString, update);
        QFETCH(QString, name);
        QFETCH(int, index);
        QFETCH(QString, value);
        QFETCH(QStringList, errors);
        EngineFixture fx;
        for (int i = 0; i < errors.size(); ++i)
            fx.prompts.queueAnswer(Prompts::Ignore);
        // The update runs on the rebuilt table, where nothing refuses the value.
        const QString path = damagedAdventure(fx, ExtraRows, table, QString(), {update});
        QVERIFY(!path.isEmpty());
        // Each box is answered Ignore, so the load itself succeeds.
        QVERIFY(fx.engine.loadAdventure(path));
        QCOMPARE(member(fx.engine, name, index), value);
        QCOMPARE(fx.boxes(), errors);
    }

    // Rows past a table's limit are not even fetched, and the content is what the first rows
    // give.
    void onlyTheRowsUsedAreFetched()
    {
        const auto rows = [](const char* insert) {
            // Each insert runs over 3000 generated rows, i from 0 to 2999.
            return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 2999) %1")
                .arg(QLatin1String(insert));
        };
        EngineFixture fx;
        QVERIFY(fx.loadTables({
            rows("INSERT INTO Words SELECT 200 + i % 50, 'w' || (i % 1000) FROM n"),
            rows("INSERT INTO SysMsg SELECT 32 + i, 'late ' || i FROM n"),
            rows("INSERT INTO Objects (obj_id, obj_desc, obj_startloc) SELECT 1 + i, 'thing ' || i, 1 FROM n"),
        }));
        const StoryEngine& e = fx.engine;
        QVERIFY(fx.prompts.shown().isEmpty());
        // 37 standard words, then our first 219.
        QCOMPARE(e.sVocab[255], QStringLiteral("%1 w218").arg(200 + 218 % 50));
        // 32 standard system messages, then our first 224; the numbers past 255 are never read.
        QCOMPARE(e.sSysMsgs[31], QStringLiteral("N"));
        QCOMPARE(e.sSysMsgs[32], QStringLiteral("late 0"));
        // 32 + 223 = 255, the last slot of the 256.
        QCOMPARE(e.sSysMsgs[255], QStringLiteral("late 223"));
        // The light, then our first 255.
        QCOMPARE(e.aObjects[0].obj_desc, QStringLiteral("a source of light."));
        // Our object i has number 1 + i, so slot 255 holds "thing 254".
        QCOMPARE(e.aObjects[255].obj_desc, QStringLiteral("thing 254"));
        QCOMPARE(e.aObjects[1].obj_desc, QStringLiteral("thing 0"));
        // Each procedure fetched 256 rows, one per slot, and left the rest of the 3000 unread.
        QCOMPARE(e.rowsFetched().at(u"PopulateWords"), 256);
        QCOMPARE(e.rowsFetched().at(u"PopulateSysMsg"), 256);
        QCOMPARE(e.rowsFetched().at(u"PopulateObjects"), 256);
    }

    void titleWithoutAuthor()
    {
        EngineFixture fx;
        // A null adventure name leaves the title line empty around " Presents ".
        QVERIFY(fx.loadTables({"UPDATE Sys SET sys_advname = NULL, sys_defaultfont = '', sys_fontsize = 99"}));
        QVERIFY(fx.engine.storyText().endsWith(QStringLiteral("\r\n Presents \r\n\r\n")));
        QVERIFY(fx.host.fontFamily.isEmpty()); // no font, and no size either
    }

    void rowLimits()
    {
        QStringList sql;
        // 300 words, 44 more than fit behind the 37 standard ones.
        for (int i = 0; i < 300; ++i)
            sql << QStringLiteral("INSERT INTO Words VALUES (%1, 'w%2')").arg(200 + (i % 50)).arg(i);
        EngineFixture fx;
        QVERIFY(fx.loadTables(sql));
        // 37 standard words, then the first 219 of ours; nothing more and no box.
        QCOMPARE(fx.engine.sVocab[255], QStringLiteral("%1 w218").arg(200 + 218 % 50));
        QVERIFY(fx.prompts.shown().isEmpty());
    }

    void secondAdventureLeavesNothingOfTheFirst()
    {
        EngineFixture fx;
        QStringList big;
        for (int i = 0; i < 10; ++i) {
            big << QStringLiteral("INSERT INTO Locations (loc_id, loc_desc, loc_exit1) VALUES (%1, 'room %1', 'n 1')").arg(i);
            big << QStringLiteral("INSERT INTO Messages VALUES (%1, 'msg %1')").arg(i);
            // These events come after the standard ones, so index 10 holds our fifth, "message 4".
            big << QStringLiteral("INSERT INTO Events (evt_word1no, evt_word2no, evt_action) VALUES (1, 255, 'message %1')").arg(i);
            big << QStringLiteral("INSERT INTO Status (evt_word, evt_action) VALUES ('', 'message %1')").arg(i);
            big << QStringLiteral("INSERT INTO Objects (obj_id, obj_desc, obj_startloc) VALUES (%1, 'thing %1', 0)").arg(i + 1);
        }
        QVERIFY(fx.engine.loadAdventure(fx.adventure(big, QStringLiteral("big.sk"))));
        QCOMPARE(fx.engine.sEvtAction[10], QStringLiteral("message 4"));
        // The second adventure has far fewer rows, so every slot it leaves empty must have been
        // cleared of the first one's data.
        QVERIFY(fx.engine.loadAdventure(
            fx.adventure({"INSERT INTO Locations (loc_id, loc_desc) VALUES (0, 'only')"}, QStringLiteral("small.sk"))));
        const StoryEngine& e = fx.engine;
        QCOMPARE(e.sLocDesc[0], QStringLiteral("only"));
        QVERIFY(e.sLocDesc[5].isEmpty());
        QVERIFY(e.sLocExit[0][0].isEmpty());
        QVERIFY(e.sMessages[5].isEmpty());
        QVERIFY(e.sEvtAction[6].isEmpty());
        QVERIFY(e.sStatusAction[0].isEmpty());
        QVERIFY(e.aObjects[5].obj_desc.isEmpty());
        // Object 5 is absent from the second adventure, so its location is back to 0.
        QCOMPARE(e.aObjects[5].obj_location, 0);
    }

    void unWrapText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no line break") << "It is dark" << "It is dark";
        // CR LF is removed, joining the lines with nothing between.
        QTest::newRow("lines join") << "It is\r\ndark" << "It isdark";
        // Two CR LF in a row become one blank.
        QTest::newRow("empty line gives a blank") << "It is dark\r\n\r\nGo on" << "It is dark Go on";
        QTest::newRow("break at the end") << "Done\r\n" << "Done";
        // A lone CR or LF is left as it is.
        QTest::newRow("lone breaks stay") << "a\nb\rc" << "a\nb\rc";
        QTest::newRow("empty") << "" << "";
    }

    void unWrapText()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(StoryEngine::UnWrapText(text), expected);
    }

    void stripCarriageReturns_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("add");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("left");
        // Trailing CR and LF are removed from the text in place, and the result gets one CR LF
        // back when `add` is true.
        QTest::newRow("trailing breaks") << "abc\r\n\r" << false << "abc" << "abc";
        QTest::newRow("trailing breaks, one added") << "abc\r\n\r" << true << "abc\r\n" << "abc";
        // Nothing is left, so nothing is added.
        QTest::newRow("breaks only") << "\r\n\r\n" << true << "" << "";
        QTest::newRow("inner breaks stay") << "a\r\nb" << true << "a\r\nb\r\n" << "a\r\nb";
        QTest::newRow("empty") << "" << true << "" << "";
    }

    void stripCarriageReturns()
    {
        QFETCH(QString, text);
        QFETCH(bool, add);
        QFETCH(QString, result);
        QFETCH(QString, left);
        Core::Text stripped = text;
        QCOMPARE(StoryEngine::StripCarriageReturns(stripped, add), result);
        QCOMPARE(stripped, left);
    }

    void writeTextAndSystemMessages()
    {
        EngineFixture fx;
        // Gives system message 15 a CR LF in the middle.
        QVERIFY(fx.loadTables({"UPDATE SysMsg SET sys_msg = 'two' || char(13, 10) || 'lines' WHERE sys_id = 15"}));
        const qsizetype m = fx.mark();
        // Empty text prints nothing, not even a line break.
        fx.engine.WriteText(QString());
        QCOMPARE(fx.since(m), QString());
        fx.engine.WriteText(QStringLiteral("x"));
        QCOMPARE(fx.since(m), QStringLiteral("x\n"));
        // GetSysMsg unwraps the text unless bWrapText is set.
        QCOMPARE(fx.engine.GetSysMsg(15), QStringLiteral("twolines"));
        fx.engine.bWrapText = true;
        QCOMPARE(fx.engine.GetSysMsg(15), QStringLiteral("two\r\nlines"));
        // A number in range with no message gives empty text and no box.
        QCOMPARE(fx.engine.GetSysMsg(40), QString());
        QVERIFY(fx.prompts.shown().isEmpty());
        // 256 is past the array and raises the GetSysMsg box.
        QCOMPARE(fx.engine.GetSysMsg(256), QString());
        QCOMPARE(fx.boxes(), QStringList{"Error: [9]  Subscript out of range  [GetSysMsg]"});
    }

    // The prompt is drawn until it is one of system messages 2 to 5.
    void prompt_data()
    {
        // Values handed out by the host in turn, one for each draw.
        QTest::addColumn<QList<double>>("draws");
        QTest::addColumn<QString>("printed");
        // 0.2 draws message 2.
        QTest::newRow("first draw 2") << QList<double>{0.2} << "\nWhat now?\n";
        // 0.0 draws 1 and 0.99 draws 6, so both are drawn again; 0.5 then draws 4.
        QTest::newRow("1 and 6 are drawn again") << QList<double>{0.0, 0.99, 0.5} << "\nWhat should I do now?\n";
        QTest::newRow("5") << QList<double>{0.7} << "\nWhat should I do next?\n";
    }

    void prompt()
    {
        QFETCH(QList<double>, draws);
        QFETCH(QString, printed);
        EngineFixture fx;
        QVERIFY(fx.loadTables());
        fx.host.draws.assign(draws.begin(), draws.end());
        const qsizetype m = fx.mark();
        fx.engine.ShowUserPrompt();
        QCOMPARE(fx.since(m), printed);
        // Every queued draw has been used, so no more draws were made than the row expects.
        QVERIFY(fx.host.draws.empty());
    }

    void blankPromptsPrintNothing()
    {
        EngineFixture fx;
        // Messages 2 to 5 are all blanks, so every prompt drawn is empty.
        QVERIFY(fx.loadTables({"UPDATE SysMsg SET sys_msg = '  ' WHERE sys_id BETWEEN 2 AND 5"}));
        // The text ends with CR LF, and WriteText adds its own, leaving two.
        fx.engine.WriteText(QStringLiteral("text\r\n"));
        const qsizetype m = fx.mark();
        fx.engine.GetNextInput();
        // Nothing printed; the story's end is tidied to one line break.
        QCOMPARE(fx.engine.storyText().size(), m - 2);
        QVERIFY(fx.engine.storyText().endsWith(QStringLiteral("text\r\n")));
        QVERIFY(!fx.engine.storyText().endsWith(QStringLiteral("\r\n\r\n")));
    }

    void noPromptAfterQuitting()
    {
        EngineFixture fx;
        QVERIFY(fx.loadTables());
        // With both flags set no prompt is printed; the story may only be tidied.
        fx.engine.bGameOver = fx.engine.bQuitting = true;
        const qsizetype m = fx.mark();
        fx.engine.GetNextInput();
        QVERIFY(fx.engine.storyText().size() <= m);
        fx.engine.bQuitting = false; // after "end" alone the prompt is still printed
        // A draw of 0.2 gives message 2, "What now?".
        fx.host.draws = {0.2};
        fx.engine.GetNextInput();
        QVERIFY(fx.engine.storyText().endsWith(QStringLiteral("What now?\r\n")));
    }
};

QTEST_MAIN(TestLoader)
#include "tst_loader.moc"
