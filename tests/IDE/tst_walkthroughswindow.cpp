// The walkthroughs window: opened from the main window and the story window, its run of every
// walkthrough, the failure view, approving, renaming and deleting.

#include "IdeFixture.h"
#include "Support/CloakGame.h"
#include "Common/Format/AdventureFile.h"
#include "Engine/Ui/frmRun.h"
#include "IDE/Tools/frmWalkthroughs.h"
#include "Walkthrough/Replay.h"
#include "Engine/Ui/frmPlaySolution.h"
#include "Walkthrough/WalkthroughStore.h"

#include <QDir>
#include <QStatusBar>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QTest>

// Each test opens the IDE's main window on a freshly seeded copy of the cloak game; `session` sets
// up and tears down that state around every test slot.
class TestWalkthroughs : public QObject {
    Q_OBJECT
    IdeTest::Session session;

    // The cloak game with two walkthroughs: "quiet" never shouts, "loud" shouts at turn 2.
    QString adventure()
    {
        // Gives the path of a new adventure file seeded with the cloak game.
        const QString path = session.seeded(TestSupport::cloakGame());
        ConnectionPtr cn = AdventureFile::open(path);
        for (const auto& [name, script] :
             {std::pair{QStringLiteral("quiet"), QStringList{"get cloak", "i"}},
              std::pair{QStringLiteral("loud"), QStringList{"get cloak", "shout", "drop cloak", "shout"}}}) {
            // Records the script against the file at `path`. The helper returns a QString, so
            // QVERIFY cannot be used here, and qFatal stops the whole run instead when a recording
            // fails.
            const Walkthrough::Recording recording = Walkthrough::record(path, name, 1, script);
            if (!recording.ok())
                qFatal("%s", qPrintable(recording.reason));
            const Walkthrough::Walkthrough& w = recording.walkthrough;
            // Stores the walkthrough through a connection opened here, before any window reads the
            // file.
            Walkthrough::Store::add(*cn, w);
        }
        return path;
    }

    static frmWalkthroughs* openWindow(frmMain2& w)
    {
        // Triggering the menu action opens the window; walkthroughsWindow() returns that window
        // for the test to drive.
        w.action(QStringLiteral("mnuWalkthroughs"))->trigger();
        return w.walkthroughsWindow();
    }

    // Lets the run's timer tick until the run ends; never sleeps.
    static bool runAll(frmWalkthroughs& ww)
    {
        QTest::mouseClick(ww.cmdRunAll, Qt::LeftButton);
        // Each pass processes pending events, so the run's timer can fire. The 100000 cap ends the
        // loop if the run never stops, and the false return then fails the caller's QVERIFY.
        for (int ticks = 0; ww.running() && ticks < 100000; ++ticks)
            QCoreApplication::processEvents();
        return !ww.running();
    }

    static qint64 idOf(frmMain2& w, const QString& name)
    {
        // Gives 0 for a name that is not stored, which the delete and status-bar tests use to mean
        // "gone" or "not saved".
        return Walkthrough::Store::idOf(*w.adventure().connection(), name).value_or(0);
    }

    static void changeShout(const QString& path)
    {
        // Changes the message text on disk to differ from the recorded "Nobody hears you.", so
        // every turn that prints it no longer matches. This must run before OpenWindow reads the
        // file.
        AdventureFile::open(path)->Execute(
            QStringLiteral("UPDATE Messages SET msg_text = 'Someone hears you.' WHERE msg_id = 200"));
    }

private slots:
    void init() { session.init(); }
    void cleanup() { session.cleanup(); }

    void menuItemAfterVerify()
    {
        IdeTest::OpenWindow fx(adventure());
        const QList<QAction*> items = fx.w.fileMenu()->actions();
        // The Walkthroughs item must sit right after Verify and right before Run Adventure in the
        // File menu.
        const qsizetype verify = items.indexOf(fx.w.action(QStringLiteral("mnuVerify")));
        QVERIFY(verify >= 0);
        QCOMPARE(items.value(verify + 1)->text(), QStringLiteral("Wal&kthroughs…"));
        QCOMPARE(items.value(verify + 2), fx.w.action(QStringLiteral("mnuRunAdventure")));
        QVERIFY(fx.w.action(QStringLiteral("mnuWalkthroughs"))->isEnabled());
    }

    void listsEachWalkthroughNotRun()
    {
        IdeTest::OpenWindow fx(adventure());
        frmWalkthroughs* ww = openWindow(fx.w);
        QVERIFY(ww && ww->isVisible());
        // Rows are sorted by name, so "loud" comes before "quiet". Column 1 is the turn count, 4
        // for loud's four commands, and column 3 is the result.
        QCOMPARE(ww->lstWalkthroughs->topLevelItemCount(), 2);
        // By name.
        QCOMPARE(ww->lstWalkthroughs->topLevelItem(0)->text(0), QStringLiteral("loud"));
        QCOMPARE(ww->lstWalkthroughs->topLevelItem(0)->text(1), QStringLiteral("4"));
        QCOMPARE(ww->lstWalkthroughs->topLevelItem(0)->text(3), QStringLiteral("not run"));
        // Before any run, Stop has nothing to stop and Approve has nothing to approve.
        QVERIFY(!ww->cmdStop->isEnabled());
        QVERIFY(!ww->cmdApprove->isEnabled());
    }

    // After the message's text changes, the walkthrough that prints it fails at exactly the
    // turns that print it; the other passes. The view shows the first one, the changed line
    // marked on both sides, and the later turns to pick from.
    void runAllPassingAndFailing()
    {
        const QString path = adventure();
        changeShout(path);
        IdeTest::OpenWindow fx(path);
        frmWalkthroughs* ww = openWindow(fx.w);
        QVERIFY(runAll(*ww));
        QCOMPARE(ww->prgRun->value(), ww->prgRun->maximum());
        const qint64 loud = idOf(fx.w, QStringLiteral("loud"));
        const qint64 quiet = idOf(fx.w, QStringLiteral("quiet"));
        QCOMPARE(ww->resultText(quiet), QStringLiteral("passed"));
        // Turn 1, "get cloak", still matches; turn 2 is the first shout, which prints the changed
        // text.
        QCOMPARE(ww->resultText(loud), QStringLiteral("failed at turn 2"));
        QCOMPARE(ww->lstWalkthroughs->topLevelItem(0)->text(3), QStringLiteral("failed at turn 2"));

        QVERIFY(ww->selectWalkthrough(loud));
        QCOMPARE(ww->shownTurn(), 2);
        // Turns 2, 3 and 4: the first difference and every later turn.
        QCOMPARE(ww->lstTurns->count(), 3);
        QVERIFY(ww->lstTurns->item(0)->text().startsWith(QStringLiteral("Turn 2 [shout]")));
        const QStringList approved = ww->txtApproved->toPlainText().split(u'\n');
        const QStringList today = ww->txtToday->toPlainText().split(u'\n');
        // markedLines gives the indexes of the highlighted lines; each side has exactly one, the
        // shout's reply.
        const QList<int> oldMarks = ww->markedLines(ww->txtApproved);
        const QList<int> newMarks = ww->markedLines(ww->txtToday);
        QCOMPARE(oldMarks.size(), 1);
        QCOMPARE(newMarks.size(), 1);
        QCOMPARE(approved.value(oldMarks.first()), QStringLiteral("Nobody hears you."));
        QCOMPARE(today.value(newMarks.first()), QStringLiteral("Someone hears you."));
        QVERIFY(ww->cmdApprove->isEnabled());
        // A later turn that is the same is listed and shown unmarked.
        QVERIFY(ww->showTurn(3));
        QVERIFY(ww->markedLines(ww->txtToday).isEmpty());
        QVERIFY(!ww->cmdApprove->isEnabled());
        QVERIFY(ww->showTurn(4));
        QCOMPARE(ww->markedLines(ww->txtToday).size(), 1);
    }

    // Approving each differing turn makes the walkthrough pass, in the list and on the next run.
    void approveTurnsThenPassing()
    {
        const QString path = adventure();
        changeShout(path);
        IdeTest::OpenWindow fx(path);
        frmWalkthroughs* ww = openWindow(fx.w);
        QVERIFY(runAll(*ww));
        const qint64 loud = idOf(fx.w, QStringLiteral("loud"));
        QVERIFY(ww->selectWalkthrough(loud));
        // The first Approve takes turn 2's text. The walkthrough then fails at turn 4, the next
        // differing turn, and the view moves to it; the second Approve makes it pass.
        QTest::mouseClick(ww->cmdApprove, Qt::LeftButton);
        QCOMPARE(ww->resultText(loud), QStringLiteral("failed at turn 4"));
        QCOMPARE(ww->shownTurn(), 4);
        QTest::mouseClick(ww->cmdApprove, Qt::LeftButton);
        QCOMPARE(ww->resultText(loud), QStringLiteral("passed"));
        QVERIFY(runAll(*ww));
        QCOMPARE(ww->resultText(loud), QStringLiteral("passed"));
        // Reads the walkthrough back from the file, to show the approval was stored and not only
        // shown.
        const auto loaded = Walkthrough::Store::load(*fx.w.adventure().connection(), loud);
        QVERIFY(loaded.ok());
        const auto* stored = &loaded.walkthrough;
        // Index 2 is turn 2, the first shout. Index 0 holds the turn before any command, as the
        // three entries for two commands in approveWithABoxGone show.
        QVERIFY(stored->turns[2].approved.contains(QStringLiteral("Someone hears you.")));
    }

    // "Approve All" asks first; "No" changes nothing, "Yes" takes every turn's text.
    void approveAllAsksFirst()
    {
        const QString path = adventure();
        changeShout(path);
        IdeTest::OpenWindow fx(path);
        frmWalkthroughs* ww = openWindow(fx.w);
        QVERIFY(runAll(*ww));
        const qint64 loud = idOf(fx.w, QStringLiteral("loud"));
        QVERIFY(ww->selectWalkthrough(loud));
        // A No to the Approve All question must leave the result at "failed at turn 2"; only the
        // later Yes approves.
        fx.prompts.queueAnswer(Prompts::No);
        QTest::mouseClick(ww->cmdApproveAll, Qt::LeftButton);
        QCOMPARE(fx.prompts.shown().last().title, QStringLiteral("Approve All"));
        QCOMPARE(ww->resultText(loud), QStringLiteral("failed at turn 2"));
        fx.prompts.queueAnswer(Prompts::Yes);
        QTest::mouseClick(ww->cmdApproveAll, Qt::LeftButton);
        QCOMPARE(ww->resultText(loud), QStringLiteral("passed"));
        QVERIFY(runAll(*ww));
        QCOMPARE(ww->resultText(loud), QStringLiteral("passed"));
    }

    // The summary under the list counts the results the rows show, also after an approval.
    void summaryFollowsApprovals_data()
    {
        QTest::addColumn<bool>("all");
        QTest::newRow("approve each turn") << false;
        QTest::newRow("approve all") << true;
    }

    void summaryFollowsApprovals()
    {
        QFETCH(bool, all);
        const QString path = adventure();
        changeShout(path);
        IdeTest::OpenWindow fx(path);
        frmWalkthroughs* ww = openWindow(fx.w);
        QVERIFY(runAll(*ww));
        // After the run, one walkthrough passes and one fails.
        QCOMPARE(ww->lblStatus->text(), QStringLiteral("1 passed, 1 failed."));
        const qint64 loud = idOf(fx.w, QStringLiteral("loud"));
        QVERIFY(ww->selectWalkthrough(loud));
        if (all) {
            fx.prompts.queueAnswer(Prompts::Yes);
            QTest::mouseClick(ww->cmdApproveAll, Qt::LeftButton);
        } else {
            QTest::mouseClick(ww->cmdApprove, Qt::LeftButton);
            // After one Approve the walkthrough still fails at turn 4, so the summary must not
            // change yet.
            QCOMPARE(ww->lblStatus->text(), QStringLiteral("1 passed, 1 failed."));
            QTest::mouseClick(ww->cmdApprove, Qt::LeftButton);
        }
        QCOMPARE(ww->resultText(loud), QStringLiteral("passed"));
        QCOMPARE(ww->lblStatus->text(), QStringLiteral("All 2 passed."));
    }

    // A recorded answer whose box no longer comes fails its turn though the text is the same;
    // Approve (or Approve All) takes today's turn and lets the answer go, in the file too.
    void approveWithABoxGone_data()
    {
        QTest::addColumn<bool>("all");
        QTest::newRow("approve") << false;
        QTest::newRow("approve all") << true;
    }

    void approveWithABoxGone()
    {
        QFETCH(bool, all);
        const QString path = session.seeded(TestSupport::cloakGame());
        {
            const Walkthrough::Recording recording =
                Walkthrough::record(path, QStringLiteral("gone"), 1, {"get cloak", "i"});
            QVERIFY2(recording.ok(), qPrintable(recording.reason));
            Walkthrough::Walkthrough w = recording.walkthrough;
            // As if "get cloak" had once asked a question.
            w.turns[1].answers << QStringLiteral("?yes");
            // Stored through a short-lived connection, before the window opens the file.
            Walkthrough::Store::add(*AdventureFile::open(path), w);
        }
        IdeTest::OpenWindow fx(path);
        frmWalkthroughs* ww = openWindow(fx.w);
        QVERIFY(runAll(*ww));
        const qint64 gone = idOf(fx.w, QStringLiteral("gone"));
        QCOMPARE(ww->resultText(gone), QStringLiteral("failed at turn 1"));
        QVERIFY(ww->selectWalkthrough(gone));
        QCOMPARE(ww->shownTurn(), 1);
        // The problem text explains the failure, since the printed text of the turn is unchanged.
        QVERIFY(ww->txtProblems->toPlainText().contains(QStringLiteral("was not asked for by any box")));
        QVERIFY(ww->cmdApprove->isEnabled());
        QVERIFY(ww->cmdApproveAll->isEnabled());
        if (all) {
            fx.prompts.queueAnswer(Prompts::Yes);
            QTest::mouseClick(ww->cmdApproveAll, Qt::LeftButton);
        } else {
            QTest::mouseClick(ww->cmdApprove, Qt::LeftButton);
        }
        QCOMPARE(ww->resultText(gone), QStringLiteral("passed"));
        QCOMPARE(ww->lblStatus->text(), QStringLiteral("All 1 passed."));
        const auto loaded = Walkthrough::Store::load(*fx.w.adventure().connection(), gone);
        QVERIFY2(loaded.ok(), qPrintable(loaded.reason));
        const auto* stored = &loaded.walkthrough;
        // Approving keeps both commands and their turns and drops only the answer that no box
        // asked for.
        QCOMPARE(stored->turns.size(), 3);
        QVERIFY(stored->turns[1].answers.isEmpty());
        QCOMPARE(stored->turns[1].command, QStringLiteral("get cloak"));
        QCOMPARE(stored->turns[2].command, QStringLiteral("i"));
        // A fresh run reads the stored walkthrough, so passing here shows the file itself changed.
        QVERIFY(runAll(*ww));
        QCOMPARE(ww->resultText(gone), QStringLiteral("passed"));
    }

    // A box that comes where none was recorded still needs a new recording: approving the
    // turn's text leaves it failed.
    void newBoxStaysFailedAfterApprove()
    {
        const QString path = session.seeded(TestSupport::cloakGame());
        {
            const Walkthrough::Recording recording =
                Walkthrough::record(path, QStringLiteral("asks"), 1, {"get cloak", "?no", "quit"});
            QVERIFY2(recording.ok(), qPrintable(recording.reason));
            const Walkthrough::Walkthrough w = recording.walkthrough;
            Walkthrough::Walkthrough edited = w;
            edited.turns[2].answers.clear();
            Walkthrough::Store::add(*AdventureFile::open(path), edited);
        }
        IdeTest::OpenWindow fx(path);
        frmWalkthroughs* ww = openWindow(fx.w);
        QVERIFY(runAll(*ww));
        const qint64 asks = idOf(fx.w, QStringLiteral("asks"));
        QCOMPARE(ww->resultText(asks), QStringLiteral("failed at turn 2"));
        QVERIFY(ww->selectWalkthrough(asks));
        QVERIFY(ww->txtProblems->toPlainText().contains(QStringLiteral("A box appeared where none was recorded")));
        // Clicks only if the button is on, so the test holds whether Approve is disabled or simply
        // has no effect; the result and the buttons are checked either way.
        if (ww->cmdApprove->isEnabled())
            QTest::mouseClick(ww->cmdApprove, Qt::LeftButton);
        QCOMPARE(ww->resultText(asks), QStringLiteral("failed at turn 2"));
        QVERIFY(!ww->cmdApprove->isEnabled());
        QVERIFY(!ww->cmdApproveAll->isEnabled());
        QCOMPARE(ww->lblStatus->text(), QStringLiteral("0 passed, 1 failed."));
    }

    // A walkthrough whose stored steps are damaged could not be run, says why, and does not
    // keep the others from running.
    void damagedWalkthroughCouldNotBeRun()
    {
        const QString path = adventure();
        // Makes loud's step 1 an answer with no text, which the store cannot load as a valid
        // walkthrough.
        AdventureFile::open(path)->Execute(QStringLiteral(
            "UPDATE WalkthroughSteps SET stp_kind = 'answer', stp_text = NULL WHERE stp_no = 1 AND wlk_id = "
            "(SELECT wlk_id FROM Walkthroughs WHERE wlk_name = 'loud')"));
        IdeTest::OpenWindow fx(path);
        frmWalkthroughs* ww = openWindow(fx.w);
        QVERIFY(runAll(*ww));
        const qint64 loud = idOf(fx.w, QStringLiteral("loud"));
        // A walkthrough that cannot be loaded gets its own result rather than "failed", and quiet
        // still runs and passes.
        QCOMPARE(ww->resultText(loud), QStringLiteral("could not be run"));
        QCOMPARE(ww->resultText(idOf(fx.w, QStringLiteral("quiet"))), QStringLiteral("passed"));
        QVERIFY(ww->selectWalkthrough(loud));
        QVERIFY(ww->txtProblems->toPlainText().contains(QStringLiteral("is damaged")));
        // With nothing run, there is nothing to approve.
        QVERIFY(!ww->cmdApproveAll->isEnabled());
    }

    // "Stop" ends a run: what it had not finished has no result.
    void stopEndsARun()
    {
        IdeTest::OpenWindow fx(adventure());
        frmWalkthroughs* ww = openWindow(fx.w);
        // No events are processed after the click, so the run has started but its timer has not
        // ticked. Stop therefore ends it before quiet gets a result.
        QTest::mouseClick(ww->cmdRunAll, Qt::LeftButton);
        QVERIFY(ww->running());
        QVERIFY(ww->cmdStop->isEnabled());
        // Delete is off while a run is going on.
        QVERIFY(!ww->cmdDelete->isEnabled());
        QTest::mouseClick(ww->cmdStop, Qt::LeftButton);
        QVERIFY(!ww->running());
        QCOMPARE(ww->resultText(idOf(fx.w, QStringLiteral("quiet"))), QStringLiteral("not run"));
        QVERIFY(ww->cmdRunAll->isEnabled());
    }

    void renameAsksTheName()
    {
        IdeTest::OpenWindow fx(adventure());
        frmWalkthroughs* ww = openWindow(fx.w);
        const qint64 quiet = idOf(fx.w, QStringLiteral("quiet"));
        QVERIFY(ww->selectWalkthrough(quiet));
        // Cancelled: nothing changes. A taken name is refused and asked again.
        fx.prompts.queueCancel();
        QTest::mouseClick(ww->cmdRename, Qt::LeftButton);
        QCOMPARE(idOf(fx.w, QStringLiteral("quiet")), quiet);
        // "loud" is refused with an Ok box, and the name is asked again; the name given then has
        // both kinds of quote.
        fx.prompts.queueText(QStringLiteral("loud"));
        fx.prompts.queueAnswer(Prompts::Ok);
        fx.prompts.queueText(QStringLiteral("calm 'n' \"quiet\""));
        QTest::mouseClick(ww->cmdRename, Qt::LeftButton);
        // The refusal is the box before the last one shown, since the name question comes again
        // after it.
        QCOMPARE(fx.prompts.shown().at(fx.prompts.shown().size() - 2).text,
                 QStringLiteral("A walkthrough named \"loud\" already exists."));
        QCOMPARE(idOf(fx.w, QStringLiteral("calm 'n' \"quiet\"")), quiet);
        // Renaming keeps the id, and the selection stays on the renamed row.
        QCOMPARE(ww->selectedId(), quiet);
        QCOMPARE(ww->lstWalkthroughs->currentItem()->text(0), QStringLiteral("calm 'n' \"quiet\""));
    }

    void deleteAsksFirst()
    {
        IdeTest::OpenWindow fx(adventure());
        frmWalkthroughs* ww = openWindow(fx.w);
        const qint64 quiet = idOf(fx.w, QStringLiteral("quiet"));
        QVERIFY(ww->selectWalkthrough(quiet));
        // No keeps both rows; the Yes below removes the row and the stored walkthrough, so idOf
        // then gives 0.
        fx.prompts.queueAnswer(Prompts::No);
        QTest::mouseClick(ww->cmdDelete, Qt::LeftButton);
        QCOMPARE(fx.prompts.shown().last().text, QStringLiteral("Delete the walkthrough \"quiet\"?"));
        QCOMPARE(ww->lstWalkthroughs->topLevelItemCount(), 2);
        fx.prompts.queueAnswer(Prompts::Yes);
        QTest::mouseClick(ww->cmdDelete, Qt::LeftButton);
        QCOMPARE(ww->lstWalkthroughs->topLevelItemCount(), 1);
        QCOMPARE(idOf(fx.w, QStringLiteral("quiet")), 0);
    }

    // A name with quotes, line breaks and 10,000 characters is listed on one short line,
    // run, and named in the question before it is deleted.
    void hostileNameListedRunAndDeleted()
    {
        const QString path = session.seeded(TestSupport::cloakGame());
        // The name has quotes, a CR LF line break and 10,000 x's, to test how the list and the
        // delete question show it.
        const QString name = QStringLiteral("it's \"odd\"\r\nline two ") + QString(10000, u'x');
        {
            const Walkthrough::Recording recording = Walkthrough::record(path, name, 1, {QStringLiteral("get cloak")});
            QVERIFY2(recording.ok(), qPrintable(recording.reason));
            const Walkthrough::Walkthrough w = recording.walkthrough;
            Walkthrough::Store::add(*AdventureFile::open(path), w);
        }
        IdeTest::OpenWindow fx(path);
        frmWalkthroughs* ww = openWindow(fx.w);
        QCOMPARE(ww->lstWalkthroughs->topLevelItemCount(), 1);
        const QString shown = ww->lstWalkthroughs->topLevelItem(0)->text(0);
        // The CR LF becomes one space, so `"odd"` and `line two` are joined as `"odd" line two`,
        // and the long tail is cut so the row stays under 100 characters.
        QVERIFY(shown.startsWith(QStringLiteral("it's \"odd\" line two xxx")));
        QVERIFY(!shown.contains(u'\n') && !shown.contains(u'\r'));
        QVERIFY(shown.size() < 100);
        QVERIFY(runAll(*ww));
        // The full, uncut name still finds the stored walkthrough.
        QCOMPARE(ww->resultText(idOf(fx.w, name)), QStringLiteral("passed"));
        fx.prompts.queueAnswer(Prompts::Yes);
        QTest::mouseClick(ww->cmdDelete, Qt::LeftButton);
        QVERIFY(fx.prompts.shown().last().text.startsWith(QStringLiteral("Delete the walkthrough \"it's")));
        QCOMPARE(ww->lstWalkthroughs->topLevelItemCount(), 0);
        // Run All turns off once the list is empty.
        QVERIFY(!ww->cmdRunAll->isEnabled());
    }

    // The story window opens the window, and a walkthrough recorded there appears in it.
    void storyWindowOpensAndUpdatesIt()
    {
        IdeTest::OpenWindow fx(adventure());
        // Opens the story window; its own Walkthroughs item must bring up the same window the main
        // window owns.
        fx.w.mnuRunAdventure_Click();
        frmRun* run = fx.w.storyWindow();
        QVERIFY(run);
        run->mnuWalkthroughs->trigger();
        frmWalkthroughs* ww = fx.w.walkthroughsWindow();
        QVERIFY(ww && ww->isVisible());
        QCOMPARE(ww->lstWalkthroughs->topLevelItemCount(), 2);
        run->mnuRecordWalkthrough->trigger();
        run->txtInput->setText(QStringLiteral("get cloak"));
        QTest::keyClick(run->txtInput, Qt::Key_Return);
        // The name is asked while Stop Recording runs, so it is queued before the trigger.
        fx.prompts.queueText(QStringLiteral("new"));
        run->mnuStopRecording->trigger();
        // The open window picks up the new recording without being reopened.
        QCOMPARE(ww->lstWalkthroughs->topLevelItemCount(), 3);
        QVERIFY(runAll(*ww));
        QCOMPARE(ww->resultText(idOf(fx.w, QStringLiteral("new"))), QStringLiteral("passed"));
    }

    // A walkthrough stored from the story window, by Stop Recording or from a solution, is
    // named in the IDE's status bar with its file; a cancelled name says nothing.
    void storedWalkthroughNamedInTheStatusBar_data()
    {
        QTest::addColumn<bool>("fromSolution");
        QTest::addColumn<bool>("cancelName");
        QTest::newRow("stop recording") << false << false;
        QTest::newRow("stop recording, name cancelled") << false << true;
        QTest::newRow("save as walkthrough") << true << false;
        QTest::newRow("save as walkthrough, name cancelled") << true << true;
    }

    void storedWalkthroughNamedInTheStatusBar()
    {
        QFETCH(bool, fromSolution);
        QFETCH(bool, cancelName);
        const QString path = adventure();
        IdeTest::OpenWindow fx(path);
        fx.w.mnuRunAdventure_Click();
        frmRun* run = fx.w.storyWindow();
        QVERIFY(run);
        if (fromSolution) {
            // Opens the solution window, whose text lists commands separated by commas.
            run->mnuDebug_Click();
            QVERIFY(run->frmSolution);
            run->frmSolution->setSolutionText(QStringLiteral("get cloak, i"));
        } else {
            run->mnuRecordWalkthrough->trigger();
            run->txtInput->setText(QStringLiteral("get cloak"));
            QTest::keyClick(run->txtInput, Qt::Key_Return);
        }
        // The answer for the name question is queued before the action that asks it.
        if (cancelName)
            fx.prompts.queueCancel();
        else
            fx.prompts.queueText(QStringLiteral("new"));
        if (fromSolution)
            run->frmSolution->cmdSaveWalkthrough->click();
        else
            run->mnuStopRecording->trigger();
        // No queued answer is left over, so the name question was asked.
        QCOMPARE(fx.prompts.pending(), 0);
        QCOMPARE(bool(idOf(fx.w, QStringLiteral("new"))), !cancelName);
        // The path is shown with native separators; a cancelled name leaves the status bar empty.
        QCOMPARE(fx.w.statusBar()->currentMessage(),
                 cancelName ? QString()
                            : QStringLiteral("Walkthrough \"new\" saved in %1.").arg(QDir::toNativeSeparators(path)));
    }

    // Quitting the IDE while a walkthrough is recorded asks whether to keep it, in place of
    // the general question: Yes stores it under the name asked (a cancelled name stays), No
    // lets it go, Cancel stays and goes on recording.
    void quitWhileRecording_data()
    {
        QTest::addColumn<bool>("byMenu");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("cancelName");
        QTest::addColumn<bool>("quits");
        QTest::addColumn<bool>("stored");
        QTest::newRow("menu, yes") << true << int(Prompts::Yes) << false << true << true;
        QTest::newRow("menu, yes, name cancelled") << true << int(Prompts::Yes) << true << false << false;
        QTest::newRow("menu, no") << true << int(Prompts::No) << false << true << false;
        QTest::newRow("menu, cancel") << true << int(Prompts::Cancel) << false << false << false;
        QTest::newRow("close box, yes") << false << int(Prompts::Yes) << false << true << true;
        QTest::newRow("close box, no") << false << int(Prompts::No) << false << true << false;
        QTest::newRow("close box, cancel") << false << int(Prompts::Cancel) << false << false << false;
    }

    void quitWhileRecording()
    {
        QFETCH(bool, byMenu);
        QFETCH(int, answer);
        QFETCH(bool, cancelName);
        QFETCH(bool, quits);
        QFETCH(bool, stored);
        IdeTest::OpenWindow fx(adventure());
        fx.w.mnuRunAdventure_Click();
        frmRun* run = fx.w.storyWindow();
        QVERIFY(run);
        run->mnuRecordWalkthrough->trigger();
        run->txtInput->setText(QStringLiteral("get cloak"));
        QTest::keyClick(run->txtInput, Qt::Key_Return);
        // Forgets the earlier prompts, so first() below is the question the quit asks.
        fx.prompts.clear();
        fx.prompts.queueAnswer(Prompts::Answer(answer));
        // The name is asked only after Yes, so answers for it are queued only then.
        if (answer == Prompts::Yes) {
            if (cancelName)
                fx.prompts.queueCancel();
            else
                fx.prompts.queueText(QStringLiteral("before quitting"));
        }
        if (byMenu)
            fx.w.action(QStringLiteral("mnuExit"))->trigger();
        else
            fx.w.close();
        QCOMPARE(fx.prompts.pending(), 0);
        const Prompts::Shown& box = fx.prompts.shown().first();
        QCOMPARE(box.text, QStringLiteral("A walkthrough is being recorded. Store it before Taleweave IDE quits?"));
        QCOMPARE(box.title, QStringLiteral("Quit"));
        QCOMPARE(box.buttons, Prompts::Buttons::YesNoCancel);
        QCOMPARE(box.icon, Prompts::Icon::Question);
        // No general question after it.
        for (const Prompts::Shown& shown : fx.prompts.shown())
            QVERIFY(shown.text != QStringLiteral("Are you sure you wish to quit?"));
        // programEnds counts how often the program was told to end.
        QCOMPARE(session.programEnds, quits ? 1 : 0);
        QCOMPARE(bool(idOf(fx.w, QStringLiteral("before quitting"))), stored);
        // Staying keeps the recording, and the window; a stored one is over.
        if (!quits)
            QVERIFY(run->recording());
        if (stored)
            QVERIFY(!run->recording());
        // Only a close-box quit hides the main window; a menu exit that quits shows only in
        // programEnds, and the window stays visible.
        QCOMPARE(fx.w.isVisible(), !(quits && !byMenu));
    }

    // Without a recording the quit asks only the general question.
    void quitWithoutRecordingAsksTheGeneralQuestion()
    {
        IdeTest::OpenWindow fx(adventure());
        fx.w.mnuRunAdventure_Click();
        QVERIFY(fx.w.storyWindow());
        fx.prompts.clear();
        // Yes answers the one general question, and the program ends once.
        fx.prompts.queueAnswer(Prompts::Yes);
        fx.w.action(QStringLiteral("mnuExit"))->trigger();
        QCOMPARE(fx.prompts.shown().size(), 1);
        QCOMPARE(fx.prompts.shown().first().text, QStringLiteral("Are you sure you wish to quit?"));
        QCOMPARE(session.programEnds, 1);
    }
};

QTEST_MAIN(TestWalkthroughs)
#include "tst_walkthroughswindow.moc"
