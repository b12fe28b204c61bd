// Recording walkthroughs in the IDE's story window, and saving a solution as one.

#include "EngineFixture.h"
#include "Support/CloakGame.h"
#include "Support/StatementFaults.h"
#include "Common/Format/AdventureFile.h"
#include "Engine/Ui/frmLoadGame.h"
#include "Engine/Ui/frmPlaySolution.h"
#include "Engine/Ui/frmRun.h"
#include "Walkthrough/Replay.h"
#include "Walkthrough/WalkthroughStore.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>

class TestWalkthroughRecording : public QObject {
    Q_OBJECT

    static void typeLine(frmRun& w, const QString& line)
    {
        w.txtInput->clear();
        QTest::keyClicks(w.txtInput, line);
        QTest::keyClick(w.txtInput, Qt::Key_Return);
    }

    static std::optional<Walkthrough::Walkthrough> stored(const QString& file, const QString& name)
    {
        ConnectionPtr cn = AdventureFile::open(file);
        const std::optional<qint64> id = Walkthrough::Store::idOf(*cn, name);
        if (!id)
            return std::nullopt;
        Walkthrough::Store::Loaded loaded = Walkthrough::Store::load(*cn, *id);
        if (!loaded.ok())
            return std::nullopt;
        return std::move(loaded.walkthrough);
    }

private slots:
    // Lines typed through the input line and a box answered through the prompts are stored
    // with the texts the window showed, and the stored walkthrough passes.
    void recordedThroughTheWindowThenPassing()
    {
        EngineFixture fx;
        const QString path = fx.adventure(TestSupport::cloakGame());
        frmRun w;
        w.show();
        w.LoadScrivoGame(path);
        QVERIFY(w.mnuRecordWalkthrough->isEnabled());
        QVERIFY(!w.mnuStopRecording->isEnabled());
        QSignalSpy changed(&w, &frmRun::walkthroughsChanged);

        w.mnuRecordWalkthrough_Click();
        QVERIFY(w.recording());
        QVERIFY(!w.mnuRecordWalkthrough->isEnabled());
        QVERIFY(w.mnuStopRecording->isEnabled());
        QVERIFY(!w.mnuSaveGame->isEnabled());
        QVERIFY(w.windowTitle().endsWith(QStringLiteral("Your Adventure Name  [Recording]")));
        // The restart: the opening again, from an empty story.
        QVERIFY(w.engine().storyText().startsWith(QStringLiteral("Taleweave Runtime Engine.")));
        typeLine(w, QStringLiteral("get cloak"));
        fx.prompts.queueAnswer(Prompts::No);
        typeLine(w, QStringLiteral("quit"));
        typeLine(w, QStringLiteral("shout"));
        QCOMPARE(fx.prompts.pending(), 0);
        const QString windowStory = Core::toQString(w.engine().storyText());

        fx.prompts.queueText(QStringLiteral("cellar \"walk\""));
        w.mnuStopRecording_Click();
        QVERIFY(!w.recording());
        QVERIFY(!w.randomSeedFixed());
        QVERIFY(w.windowTitle().endsWith(QStringLiteral("Your Adventure Name")));
        QCOMPARE(&Prompts::host(), static_cast<Prompts::Host*>(&fx.prompts));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toString(), path);
        // Neither a difference nor a warning: no box after the name.
        QCOMPARE(fx.prompts.shown().last().kind, Prompts::Shown::Input);

        const auto walk = stored(path, QStringLiteral("cellar \"walk\""));
        QVERIFY(walk);
        QCOMPARE(walk->seed, frmRun::RecordingSeed);
        QCOMPARE(walk->turns.size(), 4);
        QCOMPARE(walk->turns[1].command, QStringLiteral("get cloak"));
        QCOMPARE(walk->turns[2].command, QStringLiteral("quit"));
        QCOMPARE(walk->turns[2].answers, QStringList{QStringLiteral("?no")});
        QVERIFY(walk->turns[1].answers.isEmpty());
        QVERIFY(walk->turns[3].approved.contains(QStringLiteral("Nobody hears you.")));
        // The texts approved are what the window printed, turn after turn.
        QString joined;
        for (const Walkthrough::Turn& t : walk->turns)
            joined += t.approved;
        QCOMPARE(joined, windowStory);
        QVERIFY(Walkthrough::check(path, *walk).passed());
    }

    // A name that is empty or taken is refused with a message and asked again; a cancelled
    // name goes on recording, and nothing is lost.
    void nameRefusedOrCancelled()
    {
        EngineFixture fx;
        const QString path = fx.adventure(TestSupport::cloakGame());
        {
            const Walkthrough::Recording recording = Walkthrough::record(path, QStringLiteral("taken"), 1, {});
            QVERIFY2(recording.ok(), qPrintable(recording.reason));
            const Walkthrough::Walkthrough& w = recording.walkthrough;
            ConnectionPtr cn = AdventureFile::open(path);
            Walkthrough::Store::add(*cn, w);
        }
        frmRun w;
        w.show();
        w.LoadScrivoGame(path);
        w.mnuRecordWalkthrough_Click();
        typeLine(w, QStringLiteral("get cloak"));

        fx.prompts.queueCancel();
        w.mnuStopRecording_Click();
        QVERIFY(w.recording());
        typeLine(w, QStringLiteral("i"));

        fx.prompts.clear();
        fx.prompts.queueText(QStringLiteral("taken"));
        fx.prompts.queueAnswer(Prompts::Ok);
        fx.prompts.queueText(QStringLiteral("   "));
        fx.prompts.queueAnswer(Prompts::Ok);
        fx.prompts.queueText(QStringLiteral("mine"));
        w.mnuStopRecording_Click();
        QVERIFY(!w.recording());
        QStringList messages;
        for (const Prompts::Shown& s : fx.prompts.shown())
            if (s.kind == Prompts::Shown::Message)
                messages << s.text;
        QCOMPARE(messages, (QStringList{QStringLiteral("A walkthrough named \"taken\" already exists."),
                                        QStringLiteral("A walkthrough needs a name.")}));
        const auto walk = stored(path, QStringLiteral("mine"));
        QVERIFY(walk);
        QCOMPARE(walk->turns.size(), 3);
        QCOMPARE(walk->turns[2].command, QStringLiteral("i"));
    }

    // A walkthrough that could not be stored (Abort in the error box) is not lost: the
    // recording goes on, and the next Stop Recording stores it.
    void failedStoreKeepsTheRecording()
    {
        EngineFixture fx;
        const QString path = fx.adventure(TestSupport::cloakGame());
        frmRun w;
        w.show();
        w.LoadScrivoGame(path);
        w.mnuRecordWalkthrough_Click();
        typeLine(w, QStringLiteral("get cloak"));
        {
            TestSupport::StatementFault fault(QStringLiteral("INSERT INTO Walkthroughs"));
            fx.prompts.queueText(QStringLiteral("kept"));
            fx.prompts.queueAnswer(Prompts::Abort);
            w.mnuStopRecording_Click();
            QCOMPARE(fault.failed(), 1);
        }
        QVERIFY(fx.prompts.shown().last().text.startsWith(QStringLiteral("Error: [")));
        QVERIFY(w.recording());
        QVERIFY(w.mnuStopRecording->isEnabled());
        QVERIFY(!stored(path, QStringLiteral("kept")));
        typeLine(w, QStringLiteral("i"));
        fx.prompts.queueText(QStringLiteral("kept"));
        w.mnuStopRecording_Click();
        QVERIFY(!w.recording());
        const auto walk = stored(path, QStringLiteral("kept"));
        QVERIFY(walk);
        QCOMPARE(walk->turns.size(), 3);
    }

    // While a seed is fixed the window draws what a headless host with that seed draws, and
    // the engine's reseeding changes nothing.
    void fixedSeedDrawsAsTheHeadlessHost()
    {
        frmRun w;
        w.fixRandomSeed(7);
        HeadlessHost headless(7);
        for (int i = 0; i < 5; ++i) {
            w.reseedRandom();
            QCOMPARE(w.random(), headless.random());
        }
        w.freeRandomSeed();
        QVERIFY(!w.randomSeedFixed());
    }

    // The saved-game chooser's answer goes with the turn that showed it: with no saved game
    // the chooser answers at once, as a closed one.
    void chooserAnswerKeptWithItsTurn()
    {
        EngineFixture fx;
        const QString path = fx.adventure(TestSupport::cloakGame());
        frmRun w;
        w.show();
        w.LoadScrivoGame(path);
        w.mnuRecordWalkthrough_Click();
        typeLine(w, QStringLiteral("load"));
        typeLine(w, QStringLiteral("i"));
        fx.prompts.queueText(QStringLiteral("restore"));
        w.mnuStopRecording_Click();
        const auto walk = stored(path, QStringLiteral("restore"));
        QVERIFY(walk);
        QCOMPARE(walk->turns.size(), 3);
        QCOMPARE(walk->turns[1].answers, QStringList{QStringLiteral("?choose")});
        QVERIFY(walk->turns[2].answers.isEmpty());
        QVERIFY(Walkthrough::check(path, *walk).passed());
    }

    // Closing the window while recording asks: Yes stores (after the name), No closes
    // without storing, Cancel keeps the window and the recording.
    void closingWhileRecordingAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("stores");
        QTest::newRow("yes") << int(Prompts::Yes) << true << true;
        QTest::newRow("no") << int(Prompts::No) << true << false;
        QTest::newRow("cancel") << int(Prompts::Cancel) << false << false;
    }

    void closingWhileRecordingAsks()
    {
        QFETCH(int, answer);
        QFETCH(bool, closes);
        QFETCH(bool, stores);
        EngineFixture fx;
        const QString path = fx.adventure(TestSupport::cloakGame());
        frmRun w;
        w.show();
        w.LoadScrivoGame(path);
        w.mnuRecordWalkthrough_Click();
        typeLine(w, QStringLiteral("get cloak"));
        fx.prompts.queueAnswer(Prompts::Answer(answer));
        fx.prompts.queueText(QStringLiteral("closing"));
        w.close();
        QCOMPARE(fx.prompts.shown().first().title, QStringLiteral("Record Walkthrough"));
        QCOMPARE(!w.isVisible(), closes);
        QCOMPARE(w.recording(), !closes);
        QCOMPARE(bool(stored(path, QStringLiteral("closing"))), stores);
    }

    // "Another go" after the game ended starts the play again: the walkthrough ends with the
    // game, and lines typed after it are not kept.
    void anotherGoEndsTheWalkthrough()
    {
        EngineFixture fx;
        const QString path = fx.adventure(TestSupport::cloakGame());
        frmRun w;
        w.show();
        w.LoadScrivoGame(path);
        w.mnuRecordWalkthrough_Click();
        typeLine(w, QStringLiteral("get cloak"));
        typeLine(w, QStringLiteral("finish"));
        QVERIFY(w.engine().bGameOver);
        QTest::keyClick(w.txtInput, Qt::Key_Y);
        QVERIFY(!w.engine().bGameOver);
        QCOMPARE(fx.prompts.shown().last().title, QStringLiteral("Record Walkthrough"));
        typeLine(w, QStringLiteral("i"));
        fx.prompts.queueText(QStringLiteral("to the end"));
        w.mnuStopRecording_Click();
        const auto walk = stored(path, QStringLiteral("to the end"));
        QVERIFY(walk);
        QCOMPARE(walk->turns.size(), 3);
        QCOMPARE(walk->turns[2].command, QStringLiteral("finish"));
        QVERIFY(Walkthrough::check(path, *walk).passed());
    }

    // A saved game picked in the chooser is kept as "?choose NAME" with the turn that
    // showed it, after the box of the save before it.
    void chosenSavedGameKept()
    {
        EngineFixture fx;
        const QString path = fx.adventure(TestSupport::cloakGame());
        frmRun w;
        w.show();
        w.LoadScrivoGame(path);
        w.mnuRecordWalkthrough_Click();
        typeLine(w, QStringLiteral("get cloak"));
        fx.prompts.queueText(QStringLiteral("Cellar"));
        typeLine(w, QStringLiteral("save"));
        typeLine(w, QStringLiteral("drop cloak"));
        // The chooser is not modal: the restore waits for window messages, and the player's
        // pick arrives as one of them.
        int looks = 0;
        std::function<void()> pick = [&] {
            frmLoadGame* chooser = w.findChild<frmLoadGame*>();
            if (!chooser || !chooser->isVisible()) {
                if (++looks < 10000)
                    QMetaObject::invokeMethod(&w, pick, Qt::QueuedConnection);
                return;
            }
            const QList<QListWidgetItem*> named = chooser->lstGames->findItems(QStringLiteral("Cellar"), Qt::MatchExactly);
            QCOMPARE(named.size(), 1);
            chooser->lstGames->setCurrentItem(named.first());
            chooser->cmd[0]->click();
        };
        QMetaObject::invokeMethod(&w, pick, Qt::QueuedConnection);
        typeLine(w, QStringLiteral("load"));
        QVERIFY(w.engine().storyText().contains(QStringLiteral("Game Cellar loaded")));
        fx.prompts.queueText(QStringLiteral("restored"));
        w.mnuStopRecording_Click();
        const auto walk = stored(path, QStringLiteral("restored"));
        QVERIFY(walk);
        QCOMPARE(walk->turns.size(), 5);
        QCOMPARE(walk->turns[2].answers, QStringList{QStringLiteral("?text Cellar")});
        QCOMPARE(walk->turns[4].answers, QStringList{QStringLiteral("?choose Cellar")});
        QVERIFY(Walkthrough::check(path, *walk).passed());
    }

    // The solution window stores its commands, split as "Debug Next Instruction" takes them,
    // played with seed 1.
    void solutionSavedAsWalkthrough()
    {
        EngineFixture fx;
        const QString path = fx.adventure(TestSupport::cloakGame());
        frmRun w;
        w.show();
        w.LoadScrivoGame(path);
        QSignalSpy changed(&w, &frmRun::walkthroughsChanged);
        w.mnuDebug_Click();
        frmPlaySolution* solution = w.frmSolution;
        QVERIFY(solution);
        solution->setSolutionText(QStringLiteral("get cloak,\r\n wear cloak , shout,i"));
        // The commands "Debug Next Instruction" would put in the input line, one by one.
        const QStringList commands = solution->commands();
        QCOMPARE(commands.size(), 4);
        for (const QString& c : commands) {
            w.cmdDebugNext_Click();
            QCOMPARE(w.txtInput->text(), c);
        }
        solution->setSolutionText(QStringLiteral("get cloak,\r\n wear cloak , shout,i"));
        fx.prompts.queueText(QStringLiteral("solution"));
        QTest::mouseClick(solution->cmdSaveWalkthrough, Qt::LeftButton);
        QCOMPARE(changed.count(), 1);
        const auto walk = stored(path, QStringLiteral("solution"));
        QVERIFY(walk);
        QCOMPARE(walk->seed, 1u);
        QCOMPARE(walk->turns.size(), 5);
        QCOMPARE(walk->turns[2].command, commands[1]);
        QVERIFY(walk->turns[4].approved.contains(QStringLiteral("a cloak(worn)")));
        QVERIFY(Walkthrough::check(path, *walk).passed());
        // The solution itself is left as it was.
        QCOMPARE(solution->commands().size(), 4);
    }

    // An empty solution stores nothing and says why.
    void emptySolutionStoresNothing()
    {
        EngineFixture fx;
        const QString path = fx.adventure(TestSupport::cloakGame());
        frmRun w;
        w.show();
        w.LoadScrivoGame(path);
        w.mnuDebug_Click();
        w.frmSolution->setSolutionText(QStringLiteral("  \r\n"));
        w.frmSolution->cmdSaveWalkthrough_Click();
        QCOMPARE(fx.prompts.shown().size(), 1);
        QCOMPARE(fx.prompts.shown().first().text, QStringLiteral("The solution has no commands."));
        ConnectionPtr cn = AdventureFile::open(path);
        QVERIFY(!Walkthrough::Store::hasTables(*cn));
    }
};

QTEST_MAIN(TestWalkthroughRecording)
#include "tst_walkthroughrecording.moc"
