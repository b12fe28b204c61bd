/*
 * Tests how the story engine moves the player, handles darkness and missing room descriptions, and
 * prints stored messages. Each test builds a fresh EngineFixture, loads a small SQL world, then
 * drives the engine through fx.reply or direct calls. It checks the printed text, the current
 * location, the location flag and any message boxes. Data-driven slots pair a _data table with a
 * test that fetches its columns. fx.mark and fx.since capture only the output printed after a
 * given point.
 */
#include "EngineFixture.h"

namespace {

// Expected replies, with single newline endings as fx.reply returns them.
const QString TooDark = QStringLiteral("Its too dark to see anything\n");
const QString NoWay = QStringLiteral("I cant go in that direction.\n");
const QString NotUnderstood = QStringLiteral("I was not able to understand any of that. Please try again.\n");

// A location row: "Room n" and its exits.
QString location(int n, const QStringList& exits = {})
{
    // The values are the id, the quoted description, then exactly twelve exit texts; missing exits
    // are padded with empty strings and any beyond twelve are dropped. For example, location(5)
    // gives 5, 'Room 5' and twelve ''.
    QStringList values{QString::number(n), QStringLiteral("'Room %1'").arg(n)};
    for (int k = 0; k < 12; ++k)
        values << QStringLiteral("'%1'").arg(k < exits.size() ? exits[k] : QString());
    QStringList columns{QStringLiteral("loc_id"), QStringLiteral("loc_desc")};
    for (int k = 1; k <= 12; ++k)
        columns << QStringLiteral("loc_exit%1").arg(k);
    return QStringLiteral("INSERT INTO Locations (%1) VALUES (%2)").arg(columns.join(u','), values.join(u','));
}

// Rooms 0 to 9 (8 has no description), the player starts in room 1 with the given exits.
QStringList world(const QStringList& exits)
{
    // The start location is set to 1, and object 1 lies in room 1, so a lit look in room 1 lists
    // "a rusty key.".
    QStringList sql{QStringLiteral("UPDATE Sys SET sys_startlocation = 1"),
                    QStringLiteral("INSERT INTO Objects (obj_id, obj_desc, obj_startloc) VALUES (1, 'a rusty key.', 1)")};
    // Room 8 gets no row, so an exit to 8 leads to a room with no description.
    for (int n = 0; n <= 9; ++n)
        if (n != 8)
            sql << location(n, n == 1 ? exits : QStringList());
    return sql;
}

} // namespace

class TestMovement : public QObject {
    Q_OBJECT
private slots:
    void exits_data();
    void exits();
    void darkness_data();
    void darkness();
    void noDescriptionEndsTheSession();
    void noDescriptionAtLoadEndsTheSession();
    void gotoMovesSilently();
    void messages_data();
    void messages();
    void longExits_data();
    void longExits();
    void longDescriptions_data();
    void longDescriptions();
};

void TestMovement::exits_data()
{
    QTest::addColumn<QStringList>("exits");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("location");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("box");

    // Box shown when an exit's number falls outside the engine's location range.
    const QString range = QStringLiteral("Error: [9]  Subscript out of range  [MoveToLocation]");
    QTest::newRow("movement word") << QStringList{"n 5"} << "n" << 5 << "Room 5\n" << "";
    // These rows pin the matching rule. A typed "n" or "north" matches a stored "nort", but
    // "north" fails against a stored "n".
    QTest::newRow("long word is cut, matches no exit") << QStringList{"n 5"} << "north" << 1 << NoWay << "";
    QTest::newRow("first letter of the exit word") << QStringList{"nort 5"} << "n" << 5 << "Room 5\n" << "";
    QTest::newRow("whole exit word") << QStringList{"nort 5"} << "north" << 5 << "Room 5\n" << "";
    QTest::newRow("typed upper case") << QStringList{"n 5"} << "N" << 1 << NotUnderstood << "";
    QTest::newRow("stored upper case") << QStringList{"N 5"} << "n" << 5 << "Room 5\n" << "";
    // Slots are tried in order, so the first exit holding the word decides, even when a later one
    // also matches.
    QTest::newRow("first slot wins") << QStringList{"ne 7", "", "n 5"} << "n" << 7 << "Room 7\n" << "";
    QTest::newRow("later slot") << QStringList{"s 3", "", "n 5"} << "n" << 5 << "Room 5\n" << "";
    QTest::newRow("later word of an exit") << QStringList{"u n 4"} << "n" << 4 << "Room 4\n" << "";
    QTest::newRow("movement word and another") << QStringList{"n 5"} << "north xyzzy" << 1 << NoWay << "";
    QTest::newRow("no movement word first") << QStringList{"u 5"} << "up xyzzy" << 1 << "I cant do that.\n" << "";
    // An exit word with no readable number behind it sends the player to room 0.
    QTest::newRow("no number leads to 0") << QStringList{"n x"} << "n" << 0 << "Room 0\n" << "";
    QTest::newRow("nothing behind the blank") << QStringList{"n "} << "n" << 0 << "Room 0\n" << "";
    // A negative destination is skipped, and the later slot with "n 6" is used instead.
    QTest::newRow("negative never moves") << QStringList{"n -3", "n 6"} << "n" << 6 << "Room 6\n" << "";
    QTest::newRow("word of the exit only") << QStringList{"plug 9"} << "plug" << 9 << "Room 9\n" << "";
    QTest::newRow("letter of a word not in the vocabulary")
        << QStringList{"plug 9"} << "p" << 1 << NotUnderstood << "";
    QTest::newRow("longer than the exit word") << QStringList{"plug 9"} << "plugh" << 1 << NotUnderstood << "";
    // Destination 300 prints nothing, leaves the player in room 1 and raises the range box.
    QTest::newRow("outside 0 to 255") << QStringList{"n 300"} << "n" << 1 << "" << range;
}

void TestMovement::exits()
{
    QFETCH(QStringList, exits);
    QFETCH(QString, line);
    QFETCH(int, location);
    QFETCH(QString, reply);
    QFETCH(QString, box);

    EngineFixture fx;
    fx.load(world(exits));
    // Confirms the load placed the player at the start location before the line is typed.
    QCOMPARE(fx.engine.lCurrentLocation, 1);
    QCOMPARE(fx.reply(line), reply);
    QCOMPARE(fx.engine.lCurrentLocation, location);
    // The location flag must track the current location after every move or refusal.
    QCOMPARE(fx.engine.lFlags[StoryEngine::FLAG_LOCATION], location);
    // An empty box column means no message box may appear at all.
    QCOMPARE(fx.boxes(), box.isEmpty() ? QStringList() : QStringList{box});
}

void TestMovement::darkness_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<int>("lamp"); // where object 0 lies; 254 carried (the mark), 253 worn (the mark)
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("location");
    QTest::addColumn<QList<int>>("flags"); // flags 2, 3 and 4, each started at 5

    const QString here = QStringLiteral("Room 1\nI can also see:\na rusty key.\n\n");
    const QString hereWithLamp = QStringLiteral("Room 1\nI can also see:\na source of light.\na rusty key.\n\n");
    // By these rows, a lit turn lowers flag 2 by one. A dark turn without the lamp lowers flags 3
    // and 4. A dark turn with the lamp at hand lowers flags 2 and 3.
    QTest::newRow("light") << false << 252 << "r" << here << 1 << QList<int>{4, 5, 5};
    QTest::newRow("light, no objects") << false << 252 << "n" << "Room 5\n" << 5 << QList<int>{4, 5, 5};
    QTest::newRow("dark") << true << 252 << "r" << TooDark << 1 << QList<int>{5, 4, 4};
    // In darkness without light the move is refused; the player stays in room 1 and only TooDark
    // is printed.
    QTest::newRow("dark, moving") << true << 252 << "n" << TooDark << 1 << QList<int>{5, 4, 4};
    QTest::newRow("dark, lamp carried") << true << 254 << "r" << here << 1 << QList<int>{4, 4, 5};
    QTest::newRow("dark, lamp worn") << true << 253 << "r" << here << 1 << QList<int>{4, 4, 5};
    QTest::newRow("dark, lamp here") << true << 1 << "r" << hereWithLamp << 1 << QList<int>{4, 4, 5};
    // The light is judged where the player stands: it lights the way, not the objects there.
    QTest::newRow("dark, leaving the lamp") << true << 1 << "n" << "Room 5\n" << 5 << QList<int>{4, 4, 5};
    // A lamp lying in room 5 does not help, because light is checked in room 1 before the move.
    QTest::newRow("dark, lamp at the destination") << true << 5 << "n" << TooDark << 1 << QList<int>{5, 4, 4};
}

void TestMovement::darkness()
{
    QFETCH(bool, dark);
    QFETCH(int, lamp);
    QFETCH(QString, line);
    QFETCH(QString, reply);
    QFETCH(int, location);
    QFETCH(QList<int>, flags);

    EngineFixture fx;
    fx.load(world({"n 5"}));
    StoryEngine& e = fx.engine;
    // Flag 0 set to 1 makes the rooms dark in these rows; 0 leaves them lit.
    e.lFlags[0] = dark ? 1 : 0;
    e.lFlags[2] = e.lFlags[3] = e.lFlags[4] = 5;
    // Object 0 is not in the SQL world, so its state is set directly after loading.
    ObjectInfo& light = e.aObjects[0];
    // A carried or worn lamp is parked in room 9, so the light can only come from the carried and
    // worn fields, never from lying in room 1 or 5.
    light.obj_location = lamp == 253 || lamp == 254 ? 9 : lamp;
    // Worn (253) also counts as carried, so both fields are set for it.
    light.obj_carried = lamp == 254 || lamp == 253;
    light.obj_worn = lamp == 253;

    QCOMPARE(fx.reply(line), reply);
    QCOMPARE(e.lCurrentLocation, location);
    QCOMPARE((QList<int>{e.lFlags[2], e.lFlags[3], e.lFlags[4]}), flags);
    QVERIFY(fx.boxes().isEmpty());
}

void TestMovement::noDescriptionEndsTheSession()
{
    EngineFixture fx;
    // "n" leads to room 8, which has no row; "s 5" is kept to show later input is ignored.
    fx.load(world({"n 8", "s 5"}));
    QCOMPARE(fx.reply("n"), QStringLiteral("Due To Errors, Session Has Terminated\n"));
    QCOMPARE(fx.boxes(), QStringList{"Press OK"});
    QVERIFY(fx.host.closed);
    QVERIFY(fx.engine.sessionEnded());
    // The failed move leaves the player where they were.
    QCOMPARE(fx.engine.lCurrentLocation, 1);
    QVERIFY(!fx.engine.turnRunning());

    // Nothing more is played in the ended session.
    const qsizetype from = fx.mark();
    fx.type("s");
    QCOMPARE(fx.since(from), QString());
}

void TestMovement::noDescriptionAtLoadEndsTheSession()
{
    EngineFixture fx;
    // The start location 8 has no location row. The Status row with an empty word would print
    // message 1 if status actions ran after loading.
    const QString path =
        fx.adventure({QStringLiteral("UPDATE Sys SET sys_startlocation = 8"),
                      QStringLiteral("INSERT INTO Status (evt_word, evt_action) VALUES ('', 'message 1')"),
                      QStringLiteral("INSERT INTO Messages (msg_id, msg_text) VALUES (1, 'Status ran.')")});
    // The load is wrapped in sessionWork, so a failure during it ends the session as a turn would.
    fx.engine.sessionWork([&] { fx.engine.LoadScrivoGame(path); });
    QVERIFY(fx.engine.sessionEnded());
    QVERIFY(fx.host.closed);
    QCOMPARE(fx.boxes(), QStringList{"Press OK"});
    // storyText keeps the raw "\r\n" line ends, unlike fx.reply.
    QVERIFY(fx.engine.storyText().endsWith(QStringLiteral("Due To Errors, Session Has Terminated\r\n")));
    // The session ends before any status action runs.
    QVERIFY(!fx.engine.storyText().contains(QStringLiteral("Status ran.")));
}

void TestMovement::gotoMovesSilently()
{
    EngineFixture fx;
    QVERIFY(fx.loadTables(world({})));
    const qsizetype from = fx.mark();
    // With false as the second argument, the move succeeds and prints nothing, not even the room
    // description.
    QVERIFY(fx.engine.MoveToLocation(7, false));
    QCOMPARE(fx.since(from), QString());
    QCOMPARE(fx.engine.lCurrentLocation, 7);
    QCOMPARE(fx.engine.lFlags[StoryEngine::FLAG_LOCATION], 7);
    // -1 fails, keeps location 7 and raises the range box naming MoveToLocation.
    QVERIFY(!fx.engine.MoveToLocation(-1, false));
    QCOMPARE(fx.engine.lCurrentLocation, 7);
    QCOMPARE(fx.boxes(), QStringList{"Error: [9]  Subscript out of range  [MoveToLocation]"});
}

void TestMovement::messages_data()
{
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("printed");
    QTest::addColumn<QString>("box");

    // Unwrapped, the "\r\n" inside "It is\r\ndark" is dropped with no blank, giving "It isdark".
    // Wrapped, the break is kept and an extra empty line follows.
    QTest::newRow("unwrapped") << false << 1 << "It isdark\n" << "";
    QTest::newRow("wrapped") << true << 1 << "It is\ndark\n\n" << "";
    QTest::newRow("no row") << false << 2 << "" << "";
    // A message with no stored text prints nothing unwrapped, but still prints two line breaks
    // when wrapped.
    QTest::newRow("no row, wrapped") << true << 2 << "\n\n" << "";
    // Message numbers run from 0 to 255; 256 prints nothing and raises a box naming GetMessage.
    QTest::newRow("outside 0 to 255") << false << 256 << ""
                                      << "Error: [9]  Subscript out of range  [GetMessage]";
}

void TestMovement::messages()
{
    QFETCH(bool, wrap);
    QFETCH(int, number);
    QFETCH(QString, printed);
    QFETCH(QString, box);

    EngineFixture fx;
    fx.engine.sMessages[1] = QStringLiteral("It is\r\ndark");
    fx.engine.bWrapText = wrap;
    const qsizetype from = fx.mark();
    // GetMessage returns an empty string; its text goes to the story output instead.
    QCOMPARE(fx.engine.GetMessage(number), QString());
    QCOMPARE(fx.since(from), printed);
    QCOMPARE(fx.boxes(), box.isEmpty() ? QStringList() : QStringList{box});
}

// Long and odd exit texts are read word by word as short ones are.
void TestMovement::longExits_data()
{
    QTest::addColumn<QString>("exit");
    QTest::addColumn<int>("location");

    // 20000 filler words "x 2" come before the exit word that matters.
    const QString words = QStringLiteral("x 2 ").repeated(20000);
    QTest::newRow("the last of many words") << words + "n 5" << 5;
    QTest::newRow("stored upper case, first letter") << words + "NE 6" << 6;
    QTest::newRow("no word matches") << words + "s 5" << 1;
    // Any number of blanks may separate the word from its number.
    QTest::newRow("a long run of blanks") << "n" + QString(100000, u' ') + "4" << 4;
    QTest::newRow("blanks at both ends") << QString(50000, u' ') + "n 3" + QString(50000, u' ') << 3;
    // Only the first number after the word is read, so "n 7 9" leads to 7.
    QTest::newRow("a word before the destination's blank") << "n 7 9" << 7;
    // Reading the number stops at the first letter, so "6x2" gives 6.
    QTest::newRow("a number cut by a letter") << "n 6x2" << 6;
}

void TestMovement::longExits()
{
    QFETCH(QString, exit);
    QFETCH(int, location);
    EngineFixture fx;
    fx.load(world({}));
    // Overwrites slot 0 of room 1 directly, bypassing the SQL quoting of location().
    fx.engine.sLocExit[0][1] = exit;
    const QString reply = fx.reply("n");
    QCOMPARE(fx.engine.lCurrentLocation, location);
    // A location of 1 means no move happened, so the reply must be NoWay.
    QCOMPARE(reply, location == 1 ? NoWay : QStringLiteral("Room %1\n").arg(location));
    QVERIFY(fx.boxes().isEmpty());
}

// Unwrapping keeps its rule however many line breaks a text holds.
void TestMovement::longDescriptions_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");

    const int n = 50000;
    // Each lone "\r\n" vanishes: "ab\r\nab\r\nend" becomes "ababend".
    QTest::newRow("lines join") << QStringLiteral("ab\r\n").repeated(n) + "end"
                                << QStringLiteral("ab").repeated(n) + "end";
    // A break followed directly by another becomes one blank, so "ab\r\n\r\n" becomes "ab ".
    QTest::newRow("empty lines give blanks")
        << QStringLiteral("ab\r\n\r\n").repeated(n) << QStringLiteral("ab ").repeated(n);
    // n breaks in a row give n-1 blanks. For example, three breaks form two adjacent pairs, which
    // give two blanks.
    QTest::newRow("breaks only") << QStringLiteral("\r\n").repeated(n) << QString(n - 1, u' ');
    // Only the "\r\n" pair is treated as a break; a bare "\r" or "\n" is copied unchanged.
    QTest::newRow("lone breaks stay") << QStringLiteral("a\rb\n").repeated(n) << QStringLiteral("a\rb\n").repeated(n);
}

void TestMovement::longDescriptions()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    EngineFixture fx;
    fx.engine.sMessages[1] = stored;
    const qsizetype from = fx.mark();
    fx.engine.GetMessage(1);
    // GetMessage prints the unwrapped text followed by one "\r\n".
    QCOMPARE(fx.engine.storyText().mid(from), shown + "\r\n");
    // The static UnWrapText must agree with what GetMessage printed.
    QCOMPARE(StoryEngine::UnWrapText(stored), shown);
}

QTEST_MAIN(TestMovement)
#include "tst_movement.moc"
