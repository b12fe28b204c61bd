/*
 * Tests turn undo. With keepTurns(TurnHistory::Depth) the engine records each typed turn, and
 * undoTurn puts back the flags, objects, location, game-over state, story text, session text and
 * the text the host shows. The world gives one verb per kind of state change, each an event for
 * one word. A test types a verb and compares Seen snapshots taken before the turn, after it, and
 * after the undo. Other tests set the limits of the history: a hundred turns back, never past a
 * load, an opened adventure, a fresh game or a restored save, none without keepTurns, and none
 * while a turn is running.
 */
#include "EngineFixture.h"

namespace {

// Two rooms joined north and south; a cloak and a rock in room 1, a hat not yet made; verbs
// for the object actions, the flags, a clear screen, a box and a pause.
QStringList world()
{
    QStringList sql{
        "UPDATE Sys SET sys_startlocation = 1",
        // One prompt, whichever is drawn.
        "UPDATE SysMsg SET sys_msg = 'What now?' WHERE sys_id BETWEEN 2 AND 5",
        "INSERT INTO Locations (loc_id, loc_desc, loc_exit1) VALUES (1, 'Room 1', 'n 2')",
        "INSERT INTO Locations (loc_id, loc_desc, loc_exit1) VALUES (2, 'Room 2', 's 1')",
        "INSERT INTO Objects (obj_id, obj_desc, obj_name, obj_startloc) VALUES (1, 'a cloak', 'cloa', 1)",
        "INSERT INTO Objects (obj_id, obj_desc, obj_startloc) VALUES (2, 'a hat', 252)",
        "INSERT INTO Objects (obj_id, obj_desc, obj_startloc) VALUES (3, 'a rock', 1)",
        "INSERT INTO Messages (msg_id, msg_text) VALUES (1, 'Cleared.')",
    };
    // Each verb becomes a word and a one-word event action that ends with ok or done.
    const QList<std::pair<const char*, const char*>> verbs = {
        {"lift", "get 1 ok"},      {"shed", "drop 1 ok"},    {"don", "wear 1 ok"},
        {"make", "create 2 ok"},   {"smas", "destroy 3 ok"}, {"win", "plus 30-5 let 100-7 ok"},
        {"wipe", "cls message 1 done"}, {"wait", "pause 100 ok"}, {"die", "end done"},
    };
    // Word ids start at 120 and event ids at 10 and go up together, so "lift" is word 120 with
    // event 10 and "shed" is word 121 with event 11.
    int word = 120;
    int id = 10;
    for (const auto& [verb, action] : verbs) {
        sql << QStringLiteral("INSERT INTO Words (wrd_id, wrd_text) VALUES (%1, '%2')").arg(word).arg(verb);
        sql << QStringLiteral("INSERT INTO Events (evt_id, evt_word1no, evt_word2no, evt_action) VALUES (%1, %2, 255, '%3')")
                   .arg(id++)
                   .arg(word++)
                   .arg(action);
    }
    return sql;
}

struct UndoFixture : EngineFixture {
    UndoFixture()
    {
        // History is kept to its full depth; a plain EngineFixture keeps none, as
        // noHistoryUnlessAsked shows.
        engine.keepTurns(TurnHistory::Depth);
        load(world());
    }
};

// Everything an undo must put back, in a form QCOMPARE can show.
struct Seen {
    QList<qint32> flags;
    QStringList objects;
    qint32 location = 0;
    bool gameOver = false;
    QString story;
    QString session;
    QString shown;
    // The defaulted comparison covers every field, so one comparison checks that a turn changed
    // something and that replaying the turn rebuilt the same state.
    bool operator==(const Seen&) const = default;
};

Seen seen(UndoFixture& fx)
{
    Seen s;
    const StoryEngine& e = fx.engine;
    s.flags = QList<qint32>(e.lFlags.begin(), e.lFlags.end());
    for (const ObjectInfo& o : e.aObjects)
        s.objects << QStringLiteral("%1/%2/%3/%4").arg(o.obj_location).arg(o.obj_startloc).arg(o.obj_carried).arg(o.obj_worn);
    s.location = e.lCurrentLocation;
    s.gameOver = e.bGameOver;
    s.story = Core::toQString(e.storyText());
    s.session = Core::toQString(e.sessionText().text());
    // What the host window shows, compared against the engine's story after an undo to prove the
    // window was redrawn.
    s.shown = fx.host.story;
    return s;
}

} // namespace

class TestUndo : public QObject {
    Q_OBJECT
private slots:
    // Runs after each test and clears the global saved-game choice, so the restore case cannot
    // carry a chosen save into the next test.
    void cleanup()
    {
        sSavedGameChoice.clear();
        bSavedGameChosen = false;
    }

    void undoPutsBackTheTurn_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("line");
        QTest::newRow("move") << QStringList{} << "n";
        QTest::newRow("move back") << QStringList{"n"} << "s";
        QTest::newRow("get") << QStringList{} << "lift";
        QTest::newRow("drop") << QStringList{"lift"} << "shed";
        QTest::newRow("wear") << QStringList{"lift"} << "don";
        QTest::newRow("create") << QStringList{} << "make";
        QTest::newRow("destroy") << QStringList{} << "smas";
        // A second "win" changes the score and the flag again, so the undo must restore values
        // that are already above their start.
        QTest::newRow("score and a flag") << QStringList{"win"} << "win";
        // Moving there and back first gives the clear screen some text to remove.
        QTest::newRow("clear screen") << QStringList{"n", "s"} << "wipe";
        QTest::newRow("game over") << QStringList{"lift"} << "die";
        QTest::newRow("not understood") << QStringList{} << "xyzzy";
    }

    void undoPutsBackTheTurn()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, line);
        UndoFixture fx;
        for (const QString& b : before)
            fx.type(b);
        const Seen was = seen(fx);
        fx.type(line);
        const Seen after = seen(fx);
        // The turn must change the state; otherwise the undo checks below would pass without
        // testing anything.
        QVERIFY(!(after == was));
        QCOMPARE(after.flags[StoryEngine::FLAG_TURNS], was.flags[StoryEngine::FLAG_TURNS] + 1);

        QVERIFY(fx.engine.canUndoTurn());
        QVERIFY(fx.engine.undoTurn());
        const Seen now = seen(fx);
        QCOMPARE(now.flags, was.flags);
        QCOMPARE(now.objects, was.objects);
        QCOMPARE(now.location, was.location);
        QCOMPARE(now.gameOver, was.gameOver);
        QCOMPARE(now.story, was.story);
        QCOMPARE(now.session, was.session);
        // The host must show the restored story, not the text that was on screen after the turn.
        QCOMPARE(now.shown, was.story);

        // Play goes on from there as if the turn had never been.
        fx.type(line);
        // Replaying the same line must give the same state as the first time, including the turn
        // count.
        QCOMPARE(seen(fx), after);
    }

    void undoReachesBackAHundredTurns()
    {
        UndoFixture fx;
        fx.type(QStringLiteral("lift"));
        const Seen first = seen(fx);
        for (int turn = 2; turn <= 101; ++turn)
            fx.type(turn % 3 == 0 ? QStringLiteral("win") : turn % 2 ? QStringLiteral("s") : QStringLiteral("n"));
        QCOMPARE(fx.engine.lFlags[StoryEngine::FLAG_TURNS], 101);
        // After 101 turns the history holds only Depth turns, and 100 undos then reach exactly the
        // state after the first turn, with none left.
        QCOMPARE(fx.engine.turnsKept(), TurnHistory::Depth);
        for (int i = 0; i < 100; ++i)
            QVERIFY2(fx.engine.undoTurn(), qPrintable(QString::number(i)));
        QCOMPARE(seen(fx), first);
        QVERIFY(!fx.engine.canUndoTurn());
        // A refused undo must leave the state unchanged.
        QVERIFY(!fx.engine.undoTurn());
        QCOMPARE(seen(fx), first);
    }

    void neverPastTheStart_data()
    {
        QTest::addColumn<QString>("start");
        QTest::newRow("loaded") << "load";
        QTest::newRow("another adventure opened") << "open";
        QTest::newRow("played again after the end") << "again";
        QTest::newRow("saved game restored") << "restore";
    }

    void neverPastTheStart()
    {
        QFETCH(QString, start);
        UndoFixture fx;
        fx.type(QStringLiteral("lift"));
        fx.type(QStringLiteral("n"));
        if (start == QLatin1String("load")) {
            fx.load(world());
        } else if (start == QLatin1String("open")) {
            // Opens a second adventure file built from the same world, which must also count as a
            // fresh start.
            fx.engine.openAdventure(fx.adventure(world(), QStringLiteral("other.sk")));
        } else if (start == QLatin1String("again")) {
            fx.type(QStringLiteral("die"));
            QVERIFY(fx.engine.bGameOver);
            // After the game ends, this key through the input handler must start a new game, as
            // the row name says.
            QVERIFY(fx.engine.txtInput_KeyDown(89));
        } else if (start == QLatin1String("restore")) {
            // The queued text names the save. Moving south after saving and then loading that save
            // must bring the player back to room 2, which confirms the restore.
            fx.prompts.queueText(QStringLiteral("Slot"));
            fx.type(QStringLiteral("save"));
            fx.type(QStringLiteral("s"));
            fx.host.choices.push_back(QStringLiteral("Slot"));
            fx.type(QStringLiteral("load"));
            QCOMPARE(fx.engine.lCurrentLocation, 2);
        }
        const Seen started = seen(fx);
        // None of the turns before the new start can be undone.
        QVERIFY(!fx.engine.canUndoTurn());
        QVERIFY(!fx.engine.undoTurn());
        QCOMPARE(seen(fx), started);

        // The turns after it are undone back to it, and no further.
        fx.type(QStringLiteral("smas"));
        QVERIFY(fx.engine.undoTurn());
        QCOMPARE(seen(fx), started);
        QVERIFY(!fx.engine.undoTurn());
    }

    void noHistoryUnlessAsked()
    {
        // The headless runner and the replay keep none.
        EngineFixture fx;
        fx.load(world());
        fx.type(QStringLiteral("n"));
        QVERIFY(!fx.engine.canUndoTurn());
        QVERIFY(!fx.engine.undoTurn());
        QCOMPARE(fx.engine.lCurrentLocation, 2);
    }

    void noUndoWhileATurnRuns()
    {
        UndoFixture fx;
        fx.type(QStringLiteral("n"));
        int checks = 0;
        // Runs while the "wait" turn's pause is processing events; during that turn undo must be
        // both unavailable and refused.
        fx.host.onEvents = [&] {
            ++checks;
            QVERIFY(!fx.engine.canUndoTurn());
            QVERIFY(!fx.engine.undoTurn());
        };
        fx.type(QStringLiteral("wait"));
        fx.host.onEvents = nullptr;
        // Proves the hook ran, since the checks inside it would otherwise never have been made.
        QVERIFY(checks > 0);
        QCOMPARE(fx.engine.lCurrentLocation, 2);
        // The turn with the pause was recorded like any other turn, so two undos return to room 1.
        QVERIFY(fx.engine.undoTurn()); // the pause's turn
        QVERIFY(fx.engine.undoTurn()); // the move
        QCOMPARE(fx.engine.lCurrentLocation, 1);
    }

    void sessionTextOutlivesAClearScreen()
    {
        UndoFixture fx;
        fx.type(QStringLiteral("n"));
        QVERIFY(fx.engine.storyText().contains(QStringLiteral("Room 2")));
        fx.type(QStringLiteral("wipe"));
        QVERIFY(!fx.engine.storyText().contains(QStringLiteral("Room 2")));
        QVERIFY(fx.engine.storyText().startsWith(QStringLiteral("Cleared.")));
        const QString session = Core::toQString(fx.engine.sessionText().text());
        // The session text echoes each typed line in brackets, uses "\r\n" line breaks, and keeps
        // the room text that the clear screen removed from the story.
        QVERIFY(session.contains(QStringLiteral("[n]\r\nRoom 2")));
        QVERIFY(session.contains(QStringLiteral("[wipe]\r\nCleared.")));
        // The story is the session's end, tidied the same way.
        QVERIFY(session.endsWith(fx.engine.storyText()));

        // Played again after the end: the window empties, the session keeps it all.
        fx.type(QStringLiteral("die"));
        QVERIFY(fx.engine.txtInput_KeyDown(89));
        QVERIFY(!fx.engine.storyText().contains(QStringLiteral("Cleared.")));
        // After the new game the session still begins with everything played before it.
        QVERIFY(fx.engine.sessionText().text().startsWith(session));
        QVERIFY(fx.engine.sessionText().text().endsWith(fx.engine.storyText()));
    }

    void sessionTextAfterAnUndo()
    {
        UndoFixture fx;
        fx.type(QStringLiteral("n"));
        const QString before = Core::toQString(fx.engine.sessionText().text());
        fx.type(QStringLiteral("wipe"));
        fx.type(QStringLiteral("s"));
        // Undoing "s" and then "wipe" returns the session text exactly to how it was after "n",
        // and the story gets back the "Room 2" text that the clear screen had removed.
        QVERIFY(fx.engine.undoTurn());
        QVERIFY(fx.engine.undoTurn());
        QCOMPARE(fx.engine.sessionText().text(), before);
        QVERIFY(fx.engine.storyText().contains(QStringLiteral("Room 2")));
        QVERIFY(before.endsWith(fx.engine.storyText()));
    }
};

QTEST_MAIN(TestUndo)
#include "tst_undo.moc"
