/*
 * Tests what one typed line does to the engine in a turn: the per-turn counting of flags 5 to 10
 * and of the turns flag, the built-in one-letter shortcuts compared with exits that use the same
 * letter, how often the Status table runs, and which reply is chosen when no entry handles the
 * line. Helpers build each world as SQL rows, and extra Events or Status rows are added for each
 * data row. Every test loads a fresh EngineFixture, types one line, checks the reply, the flags or
 * the location, and checks that no message box appeared.
 */
#include "EngineFixture.h"

namespace {

// Fixed engine replies, compared exactly as written, without apostrophes.
const QString Tick = QStringLiteral("Tick.");
const QString NotUnderstood = QStringLiteral("I was not able to understand any of that. Please try again.\n");
const QString CantDo = QStringLiteral("I cant do that.\n");
const QString NoWay = QStringLiteral("I cant go in that direction.\n");
const QString Nothing = QStringLiteral("I have with me:\nnothing at all.\n");

// Builds one Locations row with all twelve exit columns filled. For example, location(1, {"n 5"})
// sets loc_exit1 to 'n 5' and loc_exit2 to loc_exit12 to ''.
QString location(int n, const QStringList& exits = {})
{
    QStringList columns{QStringLiteral("loc_id"), QStringLiteral("loc_desc")};
    QStringList values{QString::number(n), QStringLiteral("'Room %1'").arg(n)};
    for (int k = 1; k <= 12; ++k) {
        columns << QStringLiteral("loc_exit%1").arg(k);
        // Columns are numbered from 1 but the list from 0; exits beyond the list become empty
        // strings.
        values << QStringLiteral("'%1'").arg(k <= exits.size() ? exits[k - 1] : QString());
    }
    return QStringLiteral("INSERT INTO Locations (%1) VALUES (%2)").arg(columns.join(u','), values.join(u','));
}

// The text word columns stay empty and the numbered columns carry the word ids. The action fills
// %1, then word1 fills %2 and word2 fills %3.
QString eventRow(int word1, int word2, const QString& action)
{
    return QStringLiteral("INSERT INTO Events (evt_word1, evt_word2, evt_action, evt_word1no, evt_word2no) "
                          "VALUES ('', '', '%1', %2, %3)")
        .arg(action)
        .arg(word1)
        .arg(word2);
}

QString statusRow(const QString& action)
{
    return QStringLiteral("INSERT INTO Status (evt_word, evt_action) VALUES ('', '%1')").arg(action);
}

// Rooms 1 and 5; the player starts in room 1 with the given exits. The words "look" (110)
// and "key" (120); message 2 "M2", message 9 "Tick."; the key lies in room 7.
QStringList world(const QStringList& exits, const QStringList& more = {})
{
    // The extra rows come after the base world, so they can add events or status entries to it.
    return QStringList{QStringLiteral("UPDATE Sys SET sys_startlocation = 1"),
                       location(1, exits),
                       location(5),
                       QStringLiteral("INSERT INTO Words (wrd_id, wrd_text) VALUES (110, 'look')"),
                       QStringLiteral("INSERT INTO Words (wrd_id, wrd_text) VALUES (120, 'key')"),
                       QStringLiteral("INSERT INTO Messages (msg_id, msg_text) VALUES (2, 'M2')"),
                       QStringLiteral("INSERT INTO Messages (msg_id, msg_text) VALUES (9, 'Tick.')"),
                       QStringLiteral("INSERT INTO Objects (obj_id, obj_desc, obj_name, obj_startloc) "
                                      "VALUES (1, 'a rusty key.', 'key', 7)")}
           + more;
}

} // namespace

class TestTurn : public QObject {
    Q_OBJECT
private slots:
    void perTurnFlags_data();
    void perTurnFlags();
    void shortcuts_data();
    void shortcuts();
    void statusOncePerPath_data();
    void statusOncePerPath();
    void fallback_data();
    void fallback();
};

void TestTurn::perTurnFlags_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("lamp"); // object 0 carried
    QTest::addColumn<int>("start"); // flags 5 to 10 before the turn
    QTest::addColumn<QString>("line");
    QTest::addColumn<QList<int>>("after"); // flags 5 to 10 after it

    // The rows fit this rule: flags 5 to 8 go down by 1 each turn while above 0, flag 9 only in
    // light, and flag 10 only in light with object 0 not carried. A value of 0 stays at 0 and a
    // negative value is left as it is.
    QTest::newRow("light") << false << false << 3 << "xyzzy" << QList<int>{2, 2, 2, 2, 2, 2};
    QTest::newRow("light, lamp carried") << false << true << 3 << "xyzzy" << QList<int>{2, 2, 2, 2, 2, 3};
    QTest::newRow("dark") << true << false << 3 << "xyzzy" << QList<int>{2, 2, 2, 2, 3, 3};
    QTest::newRow("at 0") << false << false << 0 << "xyzzy" << QList<int>{0, 0, 0, 0, 0, 0};
    QTest::newRow("negative") << false << false << -5 << "xyzzy" << QList<int>{-5, -5, -5, -5, -5, -5};
    // A move, a redescribe, an inventory and an empty line all count the flags the same way.
    QTest::newRow("move") << false << false << 3 << "n" << QList<int>{2, 2, 2, 2, 2, 2};
    QTest::newRow("redescribe") << false << false << 3 << "r" << QList<int>{2, 2, 2, 2, 2, 2};
    QTest::newRow("inventory") << false << false << 3 << "i" << QList<int>{2, 2, 2, 2, 2, 2};
    QTest::newRow("empty line") << false << false << 3 << "" << QList<int>{2, 2, 2, 2, 2, 2};
}

void TestTurn::perTurnFlags()
{
    QFETCH(bool, dark);
    QFETCH(bool, lamp);
    QFETCH(int, start);
    QFETCH(QString, line);
    QFETCH(QList<int>, after);

    EngineFixture fx;
    fx.load(world({"n 5"}));
    StoryEngine& e = fx.engine;
    // Flag 0 set to 1 makes the room dark.
    e.lFlags[0] = dark ? 1 : 0;
    e.aObjects[0].obj_carried = lamp;
    for (int f = 5; f <= 10; ++f)
        e.lFlags[f] = start;
    // From 41 to 42: each typed line counts as one turn, even an empty one.
    e.lFlags[StoryEngine::FLAG_TURNS] = 41;
    fx.type(line);
    QList<int> flags;
    for (int f = 5; f <= 10; ++f)
        flags << e.lFlags[f];
    QCOMPARE(flags, after);
    QCOMPARE(e.lFlags[StoryEngine::FLAG_TURNS], 42);
    QVERIFY(fx.boxes().isEmpty());
}

void TestTurn::shortcuts_data()
{
    QTest::addColumn<QStringList>("exits");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("location");

    // r, R, k and the full word all redescribe the room without moving.
    QTest::newRow("r") << QStringList{} << "r" << "Room 1\n" << 1;
    QTest::newRow("R") << QStringList{} << "R" << "Room 1\n" << 1;
    QTest::newRow("k") << QStringList{} << "k" << "Room 1\n" << 1;
    QTest::newRow("Redescribe") << QStringList{} << "Redescribe" << "Room 1\n" << 1;
    QTest::newRow("i") << QStringList{} << "i" << Nothing << 1;
    QTest::newRow("I") << QStringList{} << "I" << Nothing << 1;
    // The whole word "inventory" gives the same reply through the events, not through the
    // shortcut.
    QTest::newRow("inventory through the events") << QStringList{} << "inventory" << Nothing << 1;
    // An exit with the same letter wins over the shortcut and moves to room 5. Typing R does not
    // match the lower-case exit, so it still redescribes.
    QTest::newRow("exit r comes first") << QStringList{"r 5"} << "r" << "Room 5\n" << 5;
    QTest::newRow("exit r, typed R") << QStringList{"r 5"} << "R" << "Room 1\n" << 1;
    QTest::newRow("exit i comes first") << QStringList{"i 5"} << "i" << "Room 5\n" << 5;
}

void TestTurn::shortcuts()
{
    QFETCH(QStringList, exits);
    QFETCH(QString, line);
    QFETCH(QString, reply);
    QFETCH(int, location);

    EngineFixture fx;
    fx.load(world(exits));
    QCOMPARE(fx.reply(line), reply);
    QCOMPARE(fx.engine.lCurrentLocation, location);
    QVERIFY(fx.boxes().isEmpty());
}

void TestTurn::statusOncePerPath_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("gameOver");
    QTest::addColumn<int>("ticks");

    // The Status entry prints "Tick." and must run exactly once on every path through a turn, and
    // not at all once the game is over.
    QTest::newRow("move") << "n" << false << 1;
    QTest::newRow("no move") << "N" << false << 1;
    QTest::newRow("redescribe") << "r" << false << 1;
    QTest::newRow("inventory") << "i" << false << 1;
    QTest::newRow("event") << "inventory" << false << 1;
    QTest::newRow("retry") << "get" << false << 1;
    QTest::newRow("fallback") << "xyzzy" << false << 1;
    QTest::newRow("empty line") << "" << false << 1;
    QTest::newRow("game over") << "xyzzy" << true << 0;
}

void TestTurn::statusOncePerPath()
{
    QFETCH(QString, line);
    QFETCH(bool, gameOver);
    QFETCH(int, ticks);

    EngineFixture fx;
    fx.load(world({"n 5"}, {statusRow("message 9")}));
    // The Status table already ran once when the world loaded, so its tick is in the story text
    // before any line is typed.
    QCOMPARE(Core::toQString(fx.engine.storyText()).count(Tick), 1); // the run at load
    fx.engine.bGameOver = gameOver;
    QCOMPARE(fx.reply(line).count(Tick), ticks);
}

void TestTurn::fallback_data()
{
    QTest::addColumn<QStringList>("tables");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("gameOver");
    QTest::addColumn<QString>("reply");

    const QStringList none;
    // With no matching entry, the reply depends on the line: unknown words get the not-understood
    // text, a known word gets the can't-do text, and a movement word with no such exit gets the
    // no-way text.
    QTest::newRow("empty line") << none << "" << false << NotUnderstood;
    QTest::newRow("unknown words") << none << "xyzzy plugh" << false << NotUnderstood;
    QTest::newRow("known word") << none << "get" << false << CantDo;
    QTest::newRow("movement word, no exit") << none << "s" << false << NoWay;
    QTest::newRow("entry ran to its end") << QStringList{eventRow(110, 255, "message 2")} << "look" << false << "M2\n";
    // An entry whose "at 99" fails prints M2 on each of two passes and still leaves the can't-do
    // reply.
    QTest::newRow("one word walked twice")
        << QStringList{eventRow(110, 255, "message 2 at 99")} << "look" << false << "M2\nM2\n" + CantDo;
    // "look key" matches no entry directly and is tried again with the second word as the
    // wildcard, which reaches the look entry.
    QTest::newRow("retried with the wildcard")
        << QStringList{eventRow(110, 255, "message 2")} << "look key" << false << "M2\n";
    // A bare ok gives the can't-do reply, while ok after a passing "at 1" prints "OK." with no
    // fallback.
    QTest::newRow("ok alone") << QStringList{eventRow(110, 255, "ok")} << "look" << false << CantDo;
    QTest::newRow("ok") << QStringList{eventRow(110, 255, "at 1 ok")} << "look" << false << "OK.\n";
    // A Status entry that runs to its end does not count as handling the line, so the
    // not-understood reply still follows M2.
    QTest::newRow("status ran to its end") << QStringList{statusRow("message 2")} << "xyzzy" << false
                                           << "M2\n" + NotUnderstood;
    QTest::newRow("status ok") << QStringList{statusRow("at 1 ok")} << "xyzzy" << false << "OK.\n";
    // The key lies in room 7, so "get 1" replies that it is not here, and no fallback reply
    // follows.
    QTest::newRow("object action replied")
        << QStringList{eventRow(100, 120, "get 1")} << "get key" << false << "There isnt one of those here.\n";
    // Once the game is over a typed line prints nothing at all, not even the Status message.
    QTest::newRow("game over") << QStringList{statusRow("message 2")} << "xyzzy" << true << "";
}

void TestTurn::fallback()
{
    QFETCH(QStringList, tables);
    QFETCH(QString, line);
    QFETCH(bool, gameOver);
    QFETCH(QString, reply);

    EngineFixture fx;
    fx.load(world({"n 5"}, tables));
    fx.engine.bGameOver = gameOver;
    QCOMPARE(fx.reply(line), reply);
    // The replied flag must not be left set after the turn ends.
    QVERIFY(!fx.engine.bActionReplied);
    QCOMPARE(fx.boxes(), QStringList());
}

QTEST_MAIN(TestTurn)
#include "tst_turn.moc"
