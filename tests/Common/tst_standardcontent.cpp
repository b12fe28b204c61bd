/*
 * Checks what standard content puts into a freshly created adventure file, and how seeding reacts
 * when a statement fails. Each test takes a new path in a temporary directory and creates the file
 * through AdventureSchema::createAdventure. Some pass StandardContent::LoadStandardContent as the
 * seeding callback; others call the loader afterwards. Tables are then read back through rowsOf or
 * scalar queries. ScriptedPrompts records each prompt shown and hands out queued answers.
 * StatementFault makes matching statements fail until it is lifted, and cleanup clears the
 * statement hook after every test.
 */
#include "Common/Format/AdventureFile.h"
#include "Common/Format/AdventureSchema.h"
#include "Common/Format/StandardContent.h"
#include "Platform/Database/Recordset.h"
#include "Platform/ScriptedPrompts.h"
#include "Support/StatementFaults.h"

#include <QTest>

using namespace Prompts;

namespace {

// Every row of a table in stored order, each as its values joined by "|" (Null as "NULL").
QStringList rowsOf(Connection& cn, const QString& table)
{
    // Each row becomes one string, so a whole table compares as a QStringList and a failure prints
    // the differing rows, e.g. 0|a source of light.|NULL|252|0|0.
    QStringList out;
    Recordset rs = cn.OpenTable(table);
    for (; !rs.isEOF(); rs.MoveNext()) {
        QStringList values;
        for (int i = 0; i < rs.fieldCount(); ++i)
            values << (rs.value(i).isNull() ? QStringLiteral("NULL") : rs.value(i).toString());
        out << values.join(u'|');
    }
    return out;
}

} // namespace

class TestStandardContent : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Counts the paths handed out, so every test gets its own file std1.sk, std2.sk and so on
    // inside dir, which QTemporaryDir removes with the test object.
    int serial = 0;

    QString freshPath() { return dir.filePath(QStringLiteral("std%1.sk").arg(++serial)); }

    static ConnectionPtr standardAdventure(const QString& path)
    {
        // The loader runs as part of creation; a file created without it has empty content tables,
        // as the Words count of 0 in settingsRowTakesTheCallersCarryLimit shows.
        return AdventureSchema::createAdventure(path, &StandardContent::LoadStandardContent);
    }

private slots:
    // Runs after every test function, so a hook left installed by a fault cannot fail statements
    // in the next one.
    void cleanup() { Connection::setStatementHook({}); }

    void rows_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("Words") << "Words" << QStringList{
            "1|n", "1|nort", "2|s", "2|sout", "3|e", "3|east", "4|w", "4|west", "5|ne", "6|nw", "7|se", "8|sw",
            "9|u", "9|up", "9|clim", "9|asce", "10|d", "10|down", "10|desc", "11|out", "11|outs", "12|in", "12|insi",
            "100|get", "100|take", "101|drop", "102|remo", "103|wear", "104|i", "104|inve", "105|r", "105|rede",
            "106|quit", "106|stop", "107|save", "108|load", "255|_"};
        QTest::newRow("SysMsg") << "SysMsg" << QStringList{
            "0|Its too dark to see anything", "1|I can also see:", "2|What now?", "3|What next?",
            "4|What should I do now?", "5|What should I do next?",
            "6|I was not able to understand any of that. Please try again.", "7|I cant go in that direction.",
            "8|I cant do that.", "9|I have with me:", "10|(worn)", "11|nothing at all.", "12|Are you sure?",
            "13|Would you like another go?", "14|Goodbye.", "15|OK.", "16|Press any key to continue.",
            "17|You have taken", "18|turn", "19|s", "20|.", "21|You have scored", "22|%",
            "23|Im not wearing one of those.", "24|I cant, my hands are full", "25|I already have it.",
            "26|There isnt one of those here.", "27|I cant carry any more things.", "28|I dont have one of those.",
            "29|Im already wearing it.", "30|Y", "31|N"};
        QTest::newRow("Events") << "Events" << QStringList{
            "0|get|i|inven|100|104", "1|i|_|inven|104|255", "2|r|_|desc|105|255",
            "3|quit|_|quit turns end|106|255", "4|save|_|save|107|255", "5|load|_|load|108|255"};
        QTest::newRow("Objects") << "Objects" << QStringList{"0|a source of light.|NULL|252|0|0"};
        // The fifth field is the carry limit: standard content writes 4 here, and
        // settingsRowValues(9) puts 9 in the same place.
        QTest::newRow("Sys") << "Sys" << QStringList{
            "Your Adventure Name|NULL|NULL|0|4|Courier New|10|10485760|16777215|NULL"};
        // Standard content writes no rows into these tables; each still gets a row so an
        // unexpected insert is caught.
        for (const char* empty : {"Locations", "Messages", "Status", "Saves", "SavesFlags", "SavesObjects"})
            QTest::newRow(empty) << empty << QStringList{};
    }

    void rows()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, rows);
        ScriptedPrompts prompts;
        ConnectionPtr cn = standardAdventure(freshPath());
        QVERIFY(cn);
        QCOMPARE(rowsOf(*cn, table), rows);
        // An empty prompt list means no statement failed while seeding.
        QVERIFY(prompts.shown().isEmpty());
    }

    void coloursAreText()
    {
        ScriptedPrompts prompts;
        ConnectionPtr cn = standardAdventure(freshPath());
        // typeof gives the storage class of each value; texttext shows both colour columns are
        // stored as text, not as integers.
        QCOMPARE(cn->scalar(QStringLiteral("SELECT typeof(sys_backcolor) || typeof(sys_forecolor) FROM Sys")).toString(),
                 QStringLiteral("texttext"));
    }

    // A failure while seeding: Abort discards the whole new file, Retry completes it, Ignore
    // leaves out only the failing row.
    void seedingFailure_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<int>("events");
        // Abort leaves no connection and no file; Retry runs the failed insert again and keeps all
        // 6 events; Ignore skips one, keeping 5.
        QTest::newRow("abort") << int(Abort) << false << 0;
        QTest::newRow("retry") << int(Retry) << true << 6;
        QTest::newRow("ignore") << int(Ignore) << true << 5;
    }

    void seedingFailure()
    {
        QFETCH(int, answer);
        QFETCH(bool, kept);
        QFETCH(int, events);
        ScriptedPrompts prompts;
        // Aims the fault at the Events inserts, which seeding writes last, so every earlier table
        // is complete whatever the answer.
        TestSupport::StatementFault fault(QStringLiteral("INSERT INTO Events"), 4, 1);
        prompts.queueAnswer(Answer(answer));
        const QString target = freshPath();
        ConnectionPtr cn = standardAdventure(target);

        QCOMPARE(prompts.shown().size(), 1);
        // The procedure name closes the message in brackets, which abortStopsTheRest relies on to
        // tell which loader stopped.
        QCOMPARE(prompts.shown().first().text, QStringLiteral("Error: [-2147467259]  disk I/O error  [LoadStandardEvents]"));
        QCOMPARE(bool(cn), kept);
        // With Abort the half-written file must be gone from disk, not just closed.
        QCOMPARE(AdventureFile::exists(target), kept);
        if (!kept)
            return;
        fault.lift();
        QCOMPARE(cn->scalar(QStringLiteral("SELECT count(*) FROM Events")).toInt(), events);
        // 37 is the number of Words rows listed in rows_data; vocabulary is written before events,
        // so it is complete in every kept case.
        QCOMPARE(cn->scalar(QStringLiteral("SELECT count(*) FROM Words")).toInt(), 37);
    }

    // Each procedure reports an abort, and the whole content stops at the first one.
    void abortStopsTheRest_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QStringList>("written"); // tables with rows after the abort
        QTest::newRow("vocabulary") << "INSERT INTO Words" << "LoadStandardVocab" << QStringList{};
        QTest::newRow("system messages") << "INSERT INTO SysMsg" << "LoadStandardSysMessages" << QStringList{"Words"};
        // The opening parenthesis keeps the match off INSERT INTO SysMsg; the settings row is
        // written by LoadStandardObjects, after Objects and before Events.
        QTest::newRow("settings row") << "INSERT INTO Sys (" << "LoadStandardObjects"
                                      << QStringList{"Words", "SysMsg", "Objects"};
        QTest::newRow("events") << "INSERT INTO Events" << "LoadStandardEvents"
                                << QStringList{"Words", "SysMsg", "Objects", "Sys"};
    }

    void abortStopsTheRest()
    {
        QFETCH(QString, failing);
        QFETCH(QString, procedure);
        QFETCH(QStringList, written);
        ScriptedPrompts prompts;
        // Created without the loader so LoadStandardContent can be called directly and its false
        // result on Abort checked.
        ConnectionPtr cn = AdventureSchema::createAdventure(freshPath());
        QVERIFY(cn);
        TestSupport::StatementFault fault(failing);
        prompts.queueAnswer(Abort);
        QVERIFY(!StandardContent::LoadStandardContent(*cn));
        fault.lift();
        QCOMPARE(prompts.shown().size(), 1);
        QVERIFY(prompts.shown().first().text.endsWith(QStringLiteral("[") + procedure + u']'));
        QStringList withRows;
        // Tables in the order seeding fills them, so written is always a prefix of this list: a
        // failure in Sys leaves Words, SysMsg and Objects filled.
        for (const char* t : {"Words", "SysMsg", "Objects", "Sys", "Events"})
            if (cn->scalar(QStringLiteral("SELECT count(*) FROM ") + QLatin1String(t)).toInt() > 0)
                withRows << QString::fromLatin1(t);
        QCOMPARE(withRows, written);
    }

    void settingsRowTakesTheCallersCarryLimit()
    {
        ScriptedPrompts prompts;
        ConnectionPtr cn = AdventureSchema::createAdventure(freshPath());
        QVERIFY(cn);
        cn->Execute(StandardContent::settingsRowStatement(), StandardContent::settingsRowValues(9));
        QCOMPARE(rowsOf(*cn, QStringLiteral("Sys")),
                 QStringList{"Your Adventure Name|NULL|NULL|0|9|Courier New|10|10485760|16777215|NULL"});
        // The empty Words table shows that nothing but the settings row was written.
        QCOMPARE(cn->scalar(QStringLiteral("SELECT count(*) FROM Words")).toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(TestStandardContent)
#include "tst_standardcontent.moc"
