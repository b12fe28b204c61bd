// What refers to a record, for each kind: a message, a location, an object, a flag and a
// vocabulary word; a record that nothing refers to; and what the engine does to a flag itself.

#include "Common/Format/AdventureSchema.h"
#include "Common/Format/StandardContent.h"
#include "Authoring/UsedBy.h"
#include "Platform/ScriptedPrompts.h"
#include "Support/TestPaths.h"

#include <QTest>

using Prompts::ScriptedPrompts;
using UsedBy::Kind;

// QTest::addColumn and QFETCH can carry Kind in the data rows only once it is declared as a
// meta-type here.
Q_DECLARE_METATYPE(UsedBy::Kind)

class TestUsedBy : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // One adventure is built once in initTestCase and shared by every test that searches it. dir
    // is a member too, so the file stays for the whole run.
    ConnectionPtr cn;

private slots:
    void initTestCase()
    {
        ScriptedPrompts prompts;
        // The standard content is loaded first. Words such as 9 and 10, which no row below
        // inserts, come from it; the rows below add only what the searches look for.
        cn = AdventureSchema::createAdventure(dir.filePath(QStringLiteral("u.sk")), &StandardContent::LoadStandardContent);
        QVERIFY(cn);
        // The rows give each kind hits in several tables. Location 2 is an exit of 0, object 1's
        // start and a goto target. Word 120 has two texts, 'lamp' and 'LANT', so both objects'
        // names and the Status row's 'LAMP' count as uses of it. Message 4 is used by nothing.
        for (const char* sql : {
                 "INSERT INTO Locations (loc_id, loc_desc, loc_exit1, loc_exit2) VALUES (0, 'A hall.', 'n 1', 'e 2')",
                 "INSERT INTO Locations (loc_id, loc_desc, loc_exit1) VALUES (1, 'A yard.', 's 0')",
                 "INSERT INTO Locations (loc_id, loc_desc, loc_exit1) VALUES (2, 'A shed.', 'w 0')",
                 "INSERT INTO Locations (loc_id, loc_desc, loc_exit1, loc_exit2) VALUES (3, 'A porch.', 'door 0', 'up 1')",
                 "INSERT INTO Locations (loc_id, loc_desc, loc_exit1) VALUES (4, 'A loft.', 'DOWN 3')",
                 "INSERT INTO Words (wrd_id, wrd_text) VALUES (130, 'door')",
                 "INSERT INTO Words (wrd_id, wrd_text) VALUES (131, 'd')",
                 "INSERT INTO Words (wrd_id, wrd_text) VALUES (120, 'lamp')",
                 "INSERT INTO Words (wrd_id, wrd_text) VALUES (120, 'LANT')",
                 "INSERT INTO Objects (obj_id, obj_desc, obj_name, obj_startloc) VALUES (1, 'a lamp', 'lamp', 2)",
                 "INSERT INTO Objects (obj_id, obj_desc, obj_name, obj_startloc) VALUES (2, 'a lantern', 'lant', 1)",
                 "INSERT INTO Messages (msg_id, msg_text) VALUES (3, 'It glows.')",
                 "INSERT INTO Messages (msg_id, msg_text) VALUES (4, 'Never printed.')",
                 "INSERT INTO Events (evt_id, evt_word1, evt_word2, evt_action, evt_word1no, evt_word2no) "
                 "VALUES (10, 'get', 'lamp', 'present 1 get 1 message 3 ok', 100, 120)",
                 "INSERT INTO Events (evt_id, evt_word1, evt_word2, evt_action, evt_word1no, evt_word2no) "
                 "VALUES (11, 'rub', 'lamp', 'carried 1 let 20-1 goto 2 done', 40, 120)",
                 "INSERT INTO Status (evt_id, evt_word, evt_action) VALUES (0, 'LAMP', 'notzero 20 message 3 swap 2-1')",
             })
            cn->Execute(QString::fromLatin1(sql));
    }

    void references_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("number");
        QTest::addColumn<QStringList>("refs");
        // Each expected list is compared in order, so it also fixes the order find returns. For a
        // message, the Events hit comes before the Status one.
        QTest::newRow("message") << Kind::Message << 3
                                 << QStringList{"Events 10 message 3", "Status 0 message 3"};
        QTest::newRow("message nothing prints") << Kind::Message << 4 << QStringList();
        // Among the actions only "goto 2" counts; "swap 2-1" and "let 20-1" also hold a 2 but are
        // no location uses. The search must read each number by the action word before it, not by
        // its value alone.
        QTest::newRow("location") << Kind::Location << 2
                                  << QStringList{"Locations 0 exit e 2", "Objects 1 starts there", "Events 11 goto 2"};
        // Object 1 is found in three actions of events 10 and 11 and as the second number of "swap
        // 2-1". Its name 'lamp' shows up under the word search, not here.
        QTest::newRow("object") << Kind::Object << 1
                                << QStringList{"Events 10 present 1", "Events 10 get 1", "Events 11 carried 1",
                                               "Status 0 swap 2-1"};
        // The suffix tells a write ("let") from a read ("notzero") of the same flag.
        QTest::newRow("flag") << Kind::Flag << 20
                              << QStringList{"Events 11 let 20-1 (sets)", "Status 0 notzero 20 (tests)"};
        // The exits a word takes, as a move does: a direction takes an exit by its whole word or
        // its first letter (so "d" takes "door 0"); so does a word that is an exit's own word
        // where the exit is; a word that is neither takes none.
        QTest::newRow("direction word") << Kind::Word << 9 << QStringList{"Locations 3 exit up 1"};
        QTest::newRow("direction word in capitals") << Kind::Word << 10
                                                    << QStringList{"Locations 3 exit door 0", "Locations 4 exit DOWN 3"};
        // Word 130 is 'door', the word of location 3's first exit, so only that exit is taken.
        QTest::newRow("an exit's own word") << Kind::Word << 130 << QStringList{"Locations 3 exit door 0"};
        // Word 131 is 'd', which matches the first letter of 'door' but is no direction, so that
        // first letter does not count for it.
        QTest::newRow("a word that is no move there") << Kind::Word << 131 << QStringList();
        // The hits come from events' word numbers (evt_word2no 120), the Status row's word text
        // and the objects' names. The names are matched through both texts of word 120, whatever
        // their case.
        QTest::newRow("word") << Kind::Word << 120
                              << QStringList{"Events 10 word 2", "Events 11 word 2", "Status 0 word LAMP",
                                             "Objects 1 word lamp", "Objects 2 word lant"};
    }
    void references()
    {
        QFETCH(Kind, kind);
        QFETCH(int, number);
        QFETCH(QStringList, refs);
        QStringList shown;
        // Each reference is flattened to "table number how", e.g. "Events 10 message 3", so one
        // string in the row states one whole reference.
        for (const UsedBy::Reference& r : UsedBy::find(*cn, kind, number))
            shown << QStringLiteral("%1 %2 %3").arg(r.kind, r.number, r.how);
        QCOMPARE(shown, refs);
    }

    // A flag the engine changes at the start of every turn says so, naming what the engine
    // does; the flags it leaves to the actions between turns say nothing.
    void engineChange_data()
    {
        QTest::addColumn<int>("flag");
        QTest::addColumn<QString>("line");
        // Only flags 7, 9, 10 and 31 get a line here. The rows for flags 4 and 11, next to the
        // count-downs, and the others expect an empty text.
        QTest::newRow("a count-down") << 7 << "Flag 7 does not keep what an action sets: the engine counts it down by 1 "
                                             "every turn while it is above 0.";
        QTest::newRow("counted down in the light") << 9 << "Flag 9 does not keep what an action sets: the engine "
                                                           "counts it down by 1 every turn while it is above 0 and "
                                                           "flag 0 is 0.";
        QTest::newRow("counted down without the light")
            << 10 << "Flag 10 does not keep what an action sets: the engine counts it down by 1 every turn while it "
                     "is above 0, flag 0 is 0 and object 0 is neither here, carried nor worn.";
        QTest::newRow("the turns") << 31 << "Flag 31 does not keep what an action sets: the engine adds 1 to it every "
                                            "turn (it counts the turns taken).";
        QTest::newRow("the dark") << 0 << "";
        QTest::newRow("the objects carried") << 1 << "";
        QTest::newRow("below the count-downs") << 4 << "";
        QTest::newRow("the author's own") << 11 << "";
        QTest::newRow("the score") << 30 << "";
        QTest::newRow("the location") << 38 << "";
    }
    void engineChange()
    {
        QFETCH(int, flag);
        QFETCH(QString, line);
        // The line is checked word for word. The second check ties engineChange to it, so both
        // agree on which flags the engine changes.
        QCOMPARE(UsedBy::engineChangeLine(flag), line);
        QCOMPARE(UsedBy::engineChange(flag).isEmpty(), line.isEmpty());
    }

    // Each reference names its record, so a window can open it.
    // In the demo adventure "u" is the word that climbs to the loft.
    void theDemosUpWordTakesItsExit()
    {
        // The demo is opened read-only and closed at the end, so the test never changes it.
        ConnectionPtr demo = Connection::openReadOnly(TestPaths::demo());
        QStringList shown;
        // Hits in other tables are dropped, so the expectation rests only on the demo's exits.
        for (const UsedBy::Reference& r : UsedBy::find(*demo, Kind::Word, 9))
            if (r.table == QLatin1String("Locations"))
                shown << QStringLiteral("%1 %2").arg(r.number, r.how);
        QCOMPARE(shown, QStringList{"2 exit u 4"});
        demo->Close();
    }

    void referenceNamesItsRecord()
    {
        const auto refs = UsedBy::find(*cn, Kind::Message, 3);
        // Besides its text, each reference carries its table and rowid, which is what a caller
        // needs to open the row.
        QCOMPARE(refs.size(), 2);
        QCOMPARE(refs[0].table, QStringLiteral("Events"));
        // Event 10 is found at rowid 10. The Status row's rowid is read from the database, not
        // assumed from its evt_id of 0.
        QCOMPARE(refs[0].rowid, 10);
        QCOMPARE(refs[1].table, QStringLiteral("Status"));
        QCOMPARE(refs[1].rowid, cn->scalar(QStringLiteral("SELECT rowid FROM Status WHERE evt_id = 0")).toLongLong());
        // kindOfTable maps a table to the kind of record it holds. SysMsg maps to no kind, so it
        // has no search of its own.
        QCOMPARE(UsedBy::kindOfTable(QStringLiteral("Words")), std::optional<Kind>(Kind::Word));
        QCOMPARE(UsedBy::kindOfTable(QStringLiteral("SysMsg")), std::optional<Kind>());
    }
};

QTEST_GUILESS_MAIN(TestUsedBy)
#include "tst_usedby.moc"
