/*
 * Tests the story engine's debug report and the run window's debugging aids: the flags window and
 * the solution window that replays commands. The report tests set the engine's location,
 * conveyable count, turns, score and flags directly, then compare the text that debugReport
 * builds; player settings show more flags than authoring settings. The solution tests put text
 * into frmPlaySolution and press Next, Ctrl-T or the debug menu's next action, each of which moves
 * the next command into frmRun's input line. The window tests drive frmRun's menu actions and
 * input line and follow the windows with QPointer, flushing deferred deletes before checking that
 * one is gone.
 */
#include "EngineFixture.h"
#include "Engine/Ui/frmDebug.h"
#include "Engine/Ui/frmPlaySolution.h"
#include "Engine/Ui/frmRun.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// A one-location adventure (location 0), enough for LoadScrivoGame and for turns to run.
const QString Room = QStringLiteral("INSERT INTO Locations (loc_id, loc_desc) VALUES (0, 'A room')");

// Setting the text and then pressing Return submits it as a player would, so one call runs exactly
// one turn.
void typeLine(frmRun& w, const QString& line)
{
    w.txtInput->setText(line);
    QTest::keyClick(w.txtInput, Qt::Key_Return);
}

// Runs the end of the turn's deferred deletes, so an unloaded window is really gone.
void flushDeletes()
{
    // With no event loop running in a test, objects given to deleteLater stay alive until their
    // posted DeferredDelete events are sent; a null receiver sends them for every object.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestDebugging : public QObject {
    Q_OBJECT

private slots:
    // The authoring program reports flags 0 to 255, so 256 entries ending at flag 255, which
    // report sets to 3; the player reports 0 to 1024, 1025 entries ending at flag 1024, set to -1.
    void report_data()
    {
        QTest::addColumn<bool>("player");
        QTest::addColumn<QString>("lastEntry");
        QTest::addColumn<int>("entries");
        QTest::newRow("authoring program: flags 0 to 255") << false << QStringLiteral("[255]=3  ") << 256;
        QTest::newRow("player: flags 0 to 1024") << true << QStringLiteral("[1024]=-1  ") << 1025;
    }

    void report()
    {
        QFETCH(bool, player);
        QFETCH(QString, lastEntry);
        QFETCH(int, entries);
        EngineFixture fx(player ? EngineSettings::player() : EngineSettings::ide());
        StoryEngine& e = fx.engine;
        // Distinct values make each report line traceable; flags 256 and 1024 lie past the
        // authoring range, so they appear only in the player's report.
        e.lCurrentLocation = 7;
        e.lConveyable = 4;
        e.lFlags[StoryEngine::FLAG_TURNS] = 12;
        e.lFlags[StoryEngine::FLAG_SCORE] = -5;
        e.lFlags[1] = 2;
        e.lFlags[255] = 3;
        e.lFlags[256] = 9;
        e.lFlags[1024] = -1;

        const QString r = Core::toQString(e.debugReport());
        // Four header lines each end in CRLF, then a blank line, then all flags on a single line,
        // each as "[n]=v" followed by two spaces.
        QVERIFY(r.startsWith(QStringLiteral("DEBUG: Current Location [7]\r\n"
                                            "DEBUG: Objects Conveyable [4]\r\n"
                                            "DEBUG: Turns [12]\r\n"
                                            "DEBUG: Score [-5]\r\n"
                                            "\r\n"
                                            "lflags: [0]=0  [1]=2  [2]=0  ")));
        QVERIFY(r.endsWith(lastEntry));
        // The header lines write "[7]" with no "=", so only flag entries are counted: 256 for the
        // authoring program, 1025 for the player.
        QCOMPARE(r.count(QStringLiteral("]=")), entries);
        // Four header lines plus the blank line; the flag list ends with no line break of its own.
        QCOMPARE(r.count(QStringLiteral("\r\n")), 5);
        QCOMPARE(r.contains(QStringLiteral("[256]=9  ")), player);

        // The debug action prints it with a line break after it; in the player the window
        // variant prints too, as the player has no flags window.
        const qsizetype m = fx.mark();
        // The mark is taken first so that only the text this call appends is compared.
        e.ShowDebugInfo(player);
        QCOMPARE(e.storyText().mid(m), r + QStringLiteral("\r\n"));
        QVERIFY(!e.bDebugWindow);
    }

    // Right after loading, the turn counter is 0, and the Turns line already sits on a line of its
    // own.
    void reportBeforeTheFirstTurn()
    {
        EngineFixture fx;
        fx.load({Room});
        QVERIFY(fx.engine.debugReport().contains(QStringLiteral("\r\nDEBUG: Turns [0]\r\n")));
    }

    // Before each press the input line is reset to "typed", so an entry of "typed" means the press
    // put nothing in; "left" is what the box holds after the last press.
    void solutionSplitting_data()
    {
        QTest::addColumn<bool>("keepHint");
        QTest::addColumn<QString>("solution");
        QTest::addColumn<QStringList>("inputs"); // the input line after each press
        QTest::addColumn<QString>("left");
        // Blanks around each comma are trimmed; the fourth press finds nothing left.
        QTest::newRow("three commands, blanks round the commas")
            << false << QStringLiteral("  get lamp ,  n , open door  ")
            << QStringList{"get lamp", "n", "open door", "typed"} << QString();
        // With keepHint the box keeps its starting hint, which has no comma; one press takes its
        // first line and leaves the rest.
        QTest::newRow("the hint text")
            << true << QString() << QStringList{"Paste your solution in here"}
            << QStringLiteral("seperate the commands using \r\ncommas and then use Next Instruction to replay the "
                              "\r\ncommands\r\nDont forget to remove this text before doing so.\r\n");
        // Line breaks are dropped rather than turned into blanks, so "get\r\nlamp" becomes
        // "getlamp".
        QTest::newRow("a command spread over two lines")
            << false << QStringLiteral("get\r\nlamp, n") << QStringList{"getlamp", "n", "typed"} << QString();
        // The blank before "\r\n" survives, so "n \r\n" becomes "n ".
        QTest::newRow("only blanks are trimmed") << false << QStringLiteral("n \r\n, s\r\n")
                                                 << QStringList{"n ", "s"} << QString();
        QTest::newRow("empty box") << false << QString() << QStringList{"typed"} << QString();
        // A box of blanks places nothing and keeps its text.
        QTest::newRow("blanks only") << false << QStringLiteral("   ") << QStringList{"typed"}
                                     << QStringLiteral("   ");
    }

    void solutionSplitting()
    {
        QFETCH(bool, keepHint);
        QFETCH(QString, solution);
        QFETCH(QStringList, inputs);
        QFETCH(QString, left);
        frmRun w;
        // The run window is passed in, and Next writes into that window's input line.
        frmPlaySolution s(&w);
        if (!keepHint)
            s.setSolutionText(solution);
        for (const QString& expected : inputs) {
            w.txtInput->setText(QStringLiteral("typed"));
            s.cmdNext_Click();
            QCOMPARE(w.txtInput->text(), expected);
        }
        QCOMPARE(s.solutionText(), left);
    }

    void solutionWindowCloseHidesAndKeepsText()
    {
        EngineFixture fx;
        frmRun w;
        w.mnuDebug->trigger();
        QPointer<frmPlaySolution> s = w.frmSolution;
        QVERIFY(s && s->isVisible());
        QCOMPARE(s->windowTitle(), QStringLiteral("Solution"));
        // The Next button is hidden when the window is opened from the debug menu; replay there
        // goes through the menu action or Ctrl-T.
        QVERIFY(!s->cmdNext->isVisible());
        s->setSolutionText(QStringLiteral("n, s"));
        // The answer is queued before the click because the prompt appears during the click and
        // would otherwise have no answer.
        fx.prompts.queueAnswer(Prompts::Ok);
        QTest::mouseClick(s->cmdClose, Qt::LeftButton);
        QCOMPARE(fx.prompts.shown().size(), 1);
        const Prompts::Shown& box = fx.prompts.shown().first();
        QCOMPARE(box.text, QStringLiteral("Use the CTRL-T key whilst testing your adventure to replay the solution"));
        QCOMPARE(box.title, QStringLiteral("Solution"));
        QCOMPARE(box.icon, Prompts::Icon::Information);
        QVERIFY(s && !s->isVisible());
        QCOMPARE(s->solutionText(), QStringLiteral("n, s"));

        // Each "Debug Adventure" opens another; only the newest is replayed.
        w.mnuDebug->trigger();
        // A new window is opened, and the old one stays alive with its text untouched.
        QVERIFY(w.frmSolution != s);
        w.frmSolution->setSolutionText(QStringLiteral("e"));
        w.cmdDebugNext->trigger();
        QCOMPARE(w.txtInput->text(), QStringLiteral("e"));
        QCOMPARE(s->solutionText(), QStringLiteral("n, s"));
    }

    void flagsWindowRebuiltAfterEveryTurn()
    {
        EngineFixture fx;
        const QString path = fx.adventure({Room});
        frmRun w;
        w.show();
        w.LoadScrivoGame(path);
        // The flags window is opened only by its menu action, not by loading or by a turn.
        QVERIFY(!w.flagsWindow());
        typeLine(w, QStringLiteral("look"));
        QVERIFY(!w.flagsWindow());

        w.mnuShowFlags->trigger();
        frmDebug* flags = w.flagsWindow();
        QVERIFY(flags);
        QCOMPARE(flags->windowTitle(), QStringLiteral("Debug - Flags"));
        QVERIFY(flags->windowFlags() & Qt::WindowStaysOnTopHint);
        // Integer division gives 419 by 240.
        QCOMPARE(flags->size(), QSize(6285 / 15, 3600 / 15));
        // The window's text is checked with "\n" breaks, unlike the "\r\n" of the engine's report;
        // one look makes the turn count 1.
        QVERIFY(flags->txtDebug->toPlainText().contains(QStringLiteral("\nDEBUG: Turns [1]\n")));

        typeLine(w, QStringLiteral("look"));
        // The same window is refilled at the end of the turn, not recreated.
        QCOMPARE(w.flagsWindow(), flags);
        QVERIFY(flags->txtDebug->toPlainText().contains(QStringLiteral("\nDEBUG: Turns [2]\n")));

        // Closing it unloads it; the end of the next turn brings it back.
        QPointer<frmDebug> closed = flags;
        QTest::mouseClick(flags->cmdClose, Qt::LeftButton);
        flushDeletes();
        QVERIFY(closed.isNull());
        QVERIFY(!w.flagsWindow());
        typeLine(w, QStringLiteral("look"));
        QVERIFY(w.flagsWindow());
        QVERIFY(w.flagsWindow()->txtDebug->toPlainText().contains(QStringLiteral("\nDEBUG: Turns [3]\n")));

        // Until another adventure is loaded.
        w.LoadScrivoGame(path);
        w.flagsWindow()->close();
        typeLine(w, QStringLiteral("look"));
        QVERIFY(!w.flagsWindow());
    }

    void gameEndKeysCloseTheFlagsWindow()
    {
        EngineFixture fx;
        const QString path = fx.adventure({Room});
        frmRun w;
        w.show();
        w.LoadScrivoGame(path);
        w.mnuShowFlags->trigger();
        QVERIFY(w.flagsWindow());
        // With the game over, a Y key in the input line closes the flags window and clears the
        // engine's flag for it.
        w.engine().bGameOver = true;
        QTest::keyClick(w.txtInput, Qt::Key_Y);
        QVERIFY(!w.flagsWindow());
        QVERIFY(!w.engine().bDebugWindow);
    }

    void debugWindowsGoWithTheStoryWindow()
    {
        auto* w = new frmRun;
        w->show();
        w->mnuShowFlags->trigger();
        w->mnuDebug->trigger();
        QPointer<frmDebug> flags = w->flagsWindow();
        QPointer<frmPlaySolution> solution = w->frmSolution;
        // Exit leaves them open.
        w->mnuExit->trigger();
        QVERIFY(!w->isVisible());
        QVERIFY(flags && flags->isVisible());
        QVERIFY(solution && solution->isVisible());
        delete w;
        QVERIFY(flags.isNull());
        QVERIFY(solution.isNull());
    }

    void ctrlTStepsThroughASolution()
    {
        EngineFixture fx;
        const QString path = fx.adventure(
            {Room, "INSERT INTO Words VALUES (60, 'sing')", "INSERT INTO Words VALUES (61, 'hum')",
             "INSERT INTO Messages (msg_id, msg_text) VALUES (1, 'You sing.')",
             "INSERT INTO Messages (msg_id, msg_text) VALUES (2, 'You hum.')",
             "INSERT INTO Events (evt_word1, evt_word2, evt_action, evt_word1no, evt_word2no) "
             "VALUES ('sing', '_', 'message 1', 60, 255)",
             "INSERT INTO Events (evt_word1, evt_word2, evt_action, evt_word1no, evt_word2no) "
             "VALUES ('hum', '_', 'message 2', 61, 255)"});
        frmRun w;
        w.show();
        w.LoadScrivoGame(path);
        // The shortcut needs the story window to be active, so the events are processed before the
        // check; focus goes to the location box to show the key works from a widget other than the
        // input line. The QVERIFY inside the lambda leaves only the lambda.
        const auto ctrlT = [&w] {
            w.activateWindow();
            QCoreApplication::processEvents();
            QVERIFY(w.isActiveWindow());
            w.txtLocation->setFocus();
            QTest::keyClick(w.txtLocation, Qt::Key_T, Qt::ControlModifier);
        };

        // Before any solution window nothing happens.
        w.txtInput->setText(QStringLiteral("typed"));
        ctrlT();
        // With no solution window, Ctrl-T leaves the input line alone.
        QCOMPARE(w.txtInput->text(), QStringLiteral("typed"));

        w.mnuDebug->trigger();
        w.frmSolution->setSolutionText(QStringLiteral("sing , hum ,sing"));
        const QStringList expected{"sing", "hum", "sing"};
        for (int i = 0; i < expected.size(); ++i) {
            // The turn count is read before each Ctrl-T so that placing the command can be told
            // apart from running it.
            const qint32 turns = w.engine().lFlags[StoryEngine::FLAG_TURNS];
            ctrlT();
            QCOMPARE(w.txtInput->text(), expected[i]);
            QVERIFY(w.txtInput->hasFocus());
            // Only put in place, not run.
            QCOMPARE(w.engine().lFlags[StoryEngine::FLAG_TURNS], turns);
            QTest::keyClick(w.txtInput, Qt::Key_Return);
            QCOMPARE(w.engine().lFlags[StoryEngine::FLAG_TURNS], turns + 1);
            // sHistory keeps the submitted commands in order, so entry i is the i-th command.
            QCOMPARE(w.engine().sHistory[i], expected[i]);
        }
        // "sing" runs twice and "hum" once, and each run prints its message once.
        QCOMPARE(Core::toQString(w.engine().storyText()).count(QStringLiteral("You sing.")), 2);
        QCOMPARE(Core::toQString(w.engine().storyText()).count(QStringLiteral("You hum.")), 1);
        ctrlT();
        // Once the solution is used up, Ctrl-T empties the input line, while the Next button in
        // solutionSplitting leaves it unchanged.
        QCOMPARE(w.txtInput->text(), QString());

        // A disabled input line gets the command but not the focus.
        w.frmSolution->setSolutionText(QStringLiteral("hum"));
        w.txtInput->setEnabled(false);
        ctrlT();
        QCOMPARE(w.txtInput->text(), QStringLiteral("hum"));
        QVERIFY(!w.txtInput->hasFocus());
    }
};

QTEST_MAIN(TestDebugging)
#include "tst_debugging.moc"
