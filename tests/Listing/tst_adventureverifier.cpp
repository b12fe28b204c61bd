// The verifier's checks: the log of a clean adventure, each kind of finding with its count,
// a destination that is not a number, and runs appending to one log.

#include "Common/Format/AdventureSchema.h"
#include "Common/Format/StandardContent.h"
#include "Listing/AdventureVerifier.h"
#include "Platform/ScriptedPrompts.h"

#include <QTest>

using Prompts::ScriptedPrompts;

// Tests the adventure verifier. Each test builds a fresh adventure file in the temporary directory
// from the standard content, then runs SQL to plant faults. It then calls AdventureVerify::verify
// with a sink that appends each piece of text to a log and a callback that says whether to go on.
// The test checks the log text, the returned warning count, and that no prompt was shown.
class TestAdventureVerifier : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Raised before each new file, so every adventure gets its own file: v1.sk, v2.sk, and so on.
    int serial = 0;

    // The statements run in the order given, and their results are not checked, so a statement
    // that fails would only show up as a changed log.
    ConnectionPtr adventure(const QStringList& sql)
    {
        ScriptedPrompts prompts;
        ConnectionPtr cn = AdventureSchema::createAdventure(dir.filePath(QStringLiteral("v%1.sk").arg(++serial)),
                                                            &StandardContent::LoadStandardContent);
        for (const QString& s : sql)
            cn->Execute(s);
        return cn;
    }

    // The log is taken by value and appended to, so passing an earlier log returns that log
    // followed by this run's text. The go-on callback always returns true, so the run reaches its
    // closing lines.
    static QString run(Connection& cn, QString log = {}, qint32* count = nullptr)
    {
        const qint32 n = AdventureVerify::verify(cn, {[&](const QString& s) { log += s; }, [] { return true; }});
        if (count)
            *count = n;
        return log;
    }

private slots:
    void logs_data()
    {
        QTest::addColumn<QStringList>("sql");
        QTest::addColumn<QString>("findings");
        QTest::addColumn<int>("count");
        // The standard content alone yields no findings and a count of 0.
        QTest::newRow("new adventure") << QStringList() << QString() << 0;
        // Only some exits are flagged. ' nort 9 ' names a missing location. 'east far' has no
        // number. 'up 0' points at an existing room, and 'west' and the blank exit give no line.
        // Object 6 gives no finding. That leaves eight lines and a count of 8.
        QTest::newRow("faults") << QStringList{
            QStringLiteral("INSERT INTO Locations (loc_id, loc_desc, loc_exit1, loc_exit2, loc_exit3, loc_exit4) "
                           "VALUES (0, 'A hall.', ' nort 9 ', 'up 0', 'west', '   ')"),
            QStringLiteral("INSERT INTO Locations (loc_id, loc_desc, loc_exit1) VALUES (1, 'A yard.', 'east far')"),
            QStringLiteral("INSERT INTO Objects (obj_id, obj_desc, obj_name, obj_startloc) VALUES (5, 'a rock', 'ROCK', 7)"),
            QStringLiteral("INSERT INTO Objects (obj_id, obj_desc, obj_name, obj_startloc) VALUES (6, 'a hat', 'GET', 253)"),
            QStringLiteral("INSERT INTO Events (evt_id, evt_word1, evt_word2, evt_action) VALUES (900, 'zzzz', '', 'ok')"),
            QStringLiteral("UPDATE Sys SET sys_startlocation = 4, sys_defaultfont = '', sys_fontsize = 0"),
        } << QStringLiteral("[Locations] - Exit from Location [0] - nort 9 does not exist\r\n"
                            "[Locations] - Exit from Location [1] - east far has no location number\r\n"
                            "[Objects] - Object [5] - defined vocab word [ROCK] does not exist in vocab table\r\n"
                            "[Objects] - Object [5] - start location [7] does not exist\r\n"
                            "[Events] - Event [900] - defined vocab word [zzzz] does not exist in vocab table\r\n"
                            "[System] - No start location defined\r\n"
                            "[System] - No adventure default font defined\r\n"
                            "[System] - No adventure default font size defined\r\n")
          << 8;
        // The missing settings row is logged but not counted, so the count stays 0.
        QTest::newRow("no settings row") << QStringList{QStringLiteral("DELETE FROM Sys")}
                                         << QStringLiteral("[System] - No system record found\r\n") << 0;
    }
    void logs()
    {
        QFETCH(QStringList, sql);
        QFETCH(QString, findings);
        QFETCH(int, count);
        ConnectionPtr cn = adventure(sql);
        ScriptedPrompts prompts;
        // This starts at -1, so the compare below proves that run wrote the count.
        qint32 n = -1;
        QCOMPARE(run(*cn, {}, &n), QStringLiteral("Verify Started...\r\n\r\n") + findings
                                      + QStringLiteral("\r\nVerify Complete...\r\nThere were %1 warning(s)").arg(count));
        QCOMPARE(n, count);
        // A verify run must never show a prompt.
        QCOMPARE(prompts.shown().size(), 0);
    }

    // Words are matched as SQLite's lower() matches them: A to Z fold, other letters do not.
    void wordsFoldOnlyAToZ()
    {
        ConnectionPtr cn = adventure({
            QStringLiteral("INSERT INTO Words (wrd_id, wrd_text) VALUES (200, '\u00C4RM')"),
            QStringLiteral("INSERT INTO Objects (obj_id, obj_desc, obj_name, obj_startloc) VALUES (1, 'one', '\u00C4rm', 252)"),
            QStringLiteral("INSERT INTO Objects (obj_id, obj_desc, obj_name, obj_startloc) VALUES (2, 'two', '\u00E4rm', 252)"),
        });
        ScriptedPrompts prompts;
        qint32 n = -1;
        const QString log = run(*cn, {}, &n);
        // Under SQLite's lower(), 'ÄRM' and 'Ärm' both become 'Ärm', so they match. 'ärm' stays
        // 'ärm', so only object 2 is flagged.
        QCOMPARE(n, 1);
        QVERIFY(log.contains(QStringLiteral("[Objects] - Object [2] - defined vocab word [\u00E4rm] does not exist")));
        QVERIFY(!log.contains(QStringLiteral("Object [1]")));
    }

    void secondRunAppends()
    {
        ConnectionPtr cn = adventure({});
        const QString once = run(*cn);
        QCOMPARE(run(*cn, once), once + once);
    }

    void stoppedRunWritesNoClosingLines()
    {
        ConnectionPtr cn = adventure({QStringLiteral("INSERT INTO Locations (loc_id, loc_desc) VALUES (0, 'A hall.')")});
        QString log;
        // A go-on callback returning false makes verify return -1 and leave only the opening lines
        // in the log.
        QCOMPARE(AdventureVerify::verify(*cn, {[&](const QString& s) { log += s; }, [] { return false; }}), -1);
        QCOMPARE(log, QStringLiteral("Verify Started...\r\n\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestAdventureVerifier)
#include "tst_adventureverifier.moc"
