// The explore window: opened from the File menu, its search in the background listing the
// report's lines, stopped by its button or by closing (the window, or the adventure), a NEVER
// line opening its record's editor, a path played in the story window with its boxes answered
// as the path says, and a path stored as a walkthrough that replays.

#include "Support/CorridorAdventure.h"
#include "FakeEditor.h"
#include "IdeFixture.h"

#include "Authoring/Explorer.h"
#include "Engine/Ui/frmRun.h"
#include "IDE/Tools/frmExplore.h"
#include "IDE/Tools/frmWalkthroughs.h"
#include "Platform/QtText.h"
#include "Walkthrough/Replay.h"
#include "Walkthrough/WalkthroughStore.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidget>
#include <memory>
#include <system_error>
#include <thread>

namespace {

using TestSupport::kCorridor;

// "leap" asks whether to quit; only Yes prints message 5.
const QStringList kLeap = {
    QStringLiteral("INSERT INTO Words (wrd_id, wrd_text) VALUES (120, 'leap')"),
    QStringLiteral("INSERT INTO Messages (msg_id, msg_text) VALUES (5, 'You leap.')"),
    QStringLiteral("INSERT INTO Events (evt_id, evt_word1, evt_word2, evt_action, evt_word1no, evt_word2no) "
                   "VALUES (10, 'leap', '_', 'quit message 5', 120, 255)"),
};

// Records no path reaches: a room without a way in, a message only it prints, an object never
// made, and the status entry of that room.
const QStringList kUnreached = {
    QStringLiteral("INSERT INTO Locations (loc_id, loc_desc) VALUES (7, 'A sealed crypt.')"),
    QStringLiteral("INSERT INTO Messages (msg_id, msg_text) VALUES (3, 'Bones.'), (4, 'Never printed.')"),
    QStringLiteral("INSERT INTO Objects (obj_id, obj_desc, obj_name, obj_startloc) VALUES (2, 'a ghost', '', 252)"),
    QStringLiteral("INSERT INTO Status (evt_id, evt_word, evt_action) VALUES (1, '', 'at 7 message 3')"),
};

// A counter that every turn raises: no two turns end in the same state, so only Stop (or the
// limit) ends the search.
const QStringList kEndless = {
    QStringLiteral("INSERT INTO Locations (loc_id, loc_desc) VALUES (0, 'A cell.')"),
    QStringLiteral("INSERT INTO Status (evt_id, evt_word, evt_action) VALUES (1, '', 'plus 40-1')"),
};

// On a ledge "leap" asks whether to quit; only No keeps the game going, and then the status
// table prints message 6.
const QStringList kLedge = {
    QStringLiteral("INSERT INTO Locations (loc_id, loc_desc) VALUES (0, 'A ledge.')"),
    QStringLiteral("INSERT INTO Words (wrd_id, wrd_text) VALUES (120, 'leap')"),
    QStringLiteral("INSERT INTO Messages (msg_id, msg_text) VALUES (5, 'You leap.'), (6, 'You step back from the edge.')"),
    QStringLiteral("INSERT INTO Events (evt_id, evt_word1, evt_word2, evt_action, evt_word1no, evt_word2no) "
                   "VALUES (10, 'leap', '_', 'let 41-1 quit message 5', 120, 255)"),
    QStringLiteral("INSERT INTO Status (evt_id, evt_word, evt_action) VALUES (1, '', 'eq 41-1 message 6 let 41-0')"),
};

} // namespace

class TestExploreWindow : public QObject {
    Q_OBJECT
    IdeTest::Session session;
    QList<QPointer<FakeEditor>> made;

    static frmExplore* openWindow(frmMain2& w)
    {
        w.action(QStringLiteral("mnuExplore"))->trigger();
        return w.exploreWindow();
    }

    // Sets the goal and runs the search to its end; false when it did not end.
    static bool explore(frmExplore& x, Explore::Goal goal = {})
    {
        x.cboGoal->setCurrentIndex(x.cboGoal->findData(int(goal.kind)));
        x.txtGoalValue->setValue(goal.value);
        QSignalSpy finished(&x, &frmExplore::searchFinished);
        QTest::mouseClick(x.cmdExplore, Qt::LeftButton);
        return finished.wait(60000) && !x.running();
    }

    static QStringList listed(const frmExplore& x)
    {
        QStringList lines;
        for (int row = 0; row < x.lstFindings->count(); ++row)
            lines << x.lstFindings->item(row)->text();
        return lines;
    }

    static QListWidgetItem* itemOf(const frmExplore& x, const QString& line)
    {
        const QList<QListWidgetItem*> found = x.lstFindings->findItems(line, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    }

    // As a mouse does it: a click, then the second press that is a double click.
    static void doubleClick(frmExplore& x, QListWidgetItem* item)
    {
        x.lstFindings->scrollToItem(item);
        IdeTest::doubleClickAt(x.lstFindings->viewport(), x.lstFindings->visualItemRect(item).center());
    }

    static qint64 rowidOf(frmMain2& w, const QString& sql)
    {
        return w.adventure().connection()->scalar(sql).toLongLong();
    }

private slots:
    void init()
    {
        session.init();
        made.clear();
    }
    void cleanup() { session.cleanup(); }

    // After Run on the File menu, with a key of its own; only while an adventure is open.
    void menuCommand()
    {
        Prompts::ScriptedPrompts prompts;
        frmMain2 w;
        w.show();
        QAction* command = w.action(QStringLiteral("mnuExplore"));
        QVERIFY(command);
        QCOMPARE(command->text(), QStringLiteral("&Explore Adventure…"));
        const QList<QAction*> items = w.fileMenu()->actions();
        QCOMPARE(items.value(items.indexOf(w.action(QStringLiteral("mnuRunAdventure"))) + 1), command);
        QVERIFY(!command->isEnabled());
        command->trigger();
        QVERIFY(!w.exploreWindow());
        IdeTest::openThroughRecent(w, session.seeded(kCorridor));
        QVERIFY(command->isEnabled());
        frmExplore* x = openWindow(w);
        QVERIFY(x && x->isVisible());
        QCOMPARE(x->adventureFile(), w.adventure().sAdventureFile);
        QCOMPARE(x->txtMaxStates->value(), 1'000'000);
        QCOMPARE(x->txtMaxMemory->value(), int(std::min<std::int64_t>(Explore::defaultMaxMemory() >> 20, INT_MAX)));
        QVERIFY(x->txtMaxMemory->isEnabled());
        QVERIFY(x->cmdExplore->isEnabled());
        QVERIFY(!x->cmdStop->isEnabled());
        QVERIFY(!x->cmdPlayPath->isEnabled());
        QVERIFY(!x->cmdSaveWalkthrough->isEnabled());
        // One window, brought back.
        openWindow(w);
        QCOMPARE(w.findChildren<frmExplore*>().size(), 1);
        QTest::keyClick(x, Qt::Key_Escape);
        QVERIFY(!x->isVisible());
        QVERIFY(prompts.shown().isEmpty());
    }

    // The window keeps its size and place for the next time, in another session too.
    void keepsItsPlace()
    {
        Prompts::ScriptedPrompts prompts;
        const QString path = session.seeded(kCorridor);
        const QRect place(10, 20, 600, 420);
        for (const bool first : {true, false}) {
            frmMain2 w;
            w.show();
            w.openAdventureFile(path);
            frmExplore* x = openWindow(w);
            QVERIFY(x);
            if (first) {
                x->setGeometry(place);
                x->close();
            } else {
                QCOMPARE(x->geometry(), place);
            }
        }
        QVERIFY(prompts.shown().isEmpty());
    }

    // The window lists what a headless search of the same file and goal reports, line for
    // line, and picks the goal.
    void listsTheReport_data()
    {
        QTest::addColumn<int>("goal");
        QTest::addColumn<int>("value");
        QTest::addColumn<QStringList>("expected");
        const QString win = QStringLiteral("after 4 commands: n, get key, n, open door");
        QTest::newRow("best ending") << int(Explore::Goal::BestEnding) << 0
                                     << QStringList{QStringLiteral("ENDING score 10 ") + win,
                                                    QStringLiteral("GOAL ending with score 10 ") + win};
        QTest::newRow("message") << int(Explore::Goal::Message) << 5
                                 << QStringList{QStringLiteral("ENDING score 10 ") + win,
                                                QStringLiteral("GOAL message 5 after 1 command: leap ?yes")};
        QTest::newRow("score never reached") << int(Explore::Goal::Score) << 50
                                             << QStringList{QStringLiteral("ENDING score 10 ") + win,
                                                            QStringLiteral("GOAL not reached: no path scores 50")};
    }
    void listsTheReport()
    {
        QFETCH(int, goal);
        QFETCH(int, value);
        QFETCH(QStringList, expected);
        const QString path = session.seeded(kCorridor + kLeap);
        IdeTest::OpenWindow fx(path);
        frmExplore* x = openWindow(fx.w);
        QVERIFY(x);
        QVERIFY(explore(*x, {Explore::Goal::Kind(goal), value}));

        Explore::Options options;
        options.goal = {Explore::Goal::Kind(goal), value};
        QCOMPARE(listed(*x), Explore::explore(path, options).lines());
        QCOMPARE(listed(*x).mid(0, 2), expected);
        QVERIFY(listed(*x).last().endsWith(QStringLiteral(" (complete)")));
        QVERIFY(x->lblStatus->text().startsWith(QStringLiteral("Complete in ")));
        QCOMPARE(x->prgExplore->value(), x->prgExplore->maximum());
        // The goal is picked when reached; the first line otherwise.
        const Explore::Finding* chosen = x->findingOf(x->lstFindings->currentItem());
        QVERIFY(chosen);
        if (x->report().goalReached)
            QCOMPARE(chosen->kind, Explore::Finding::GoalReached);
        else
            QCOMPARE(x->lstFindings->currentRow(), 0);
        QVERIFY(itemOf(*x, expected[1])->font().bold());
        QVERIFY(fx.prompts.shown().isEmpty());
    }

    // A search that would not end by itself ends when the author stops it, closes the window,
    // or replaces the adventure; the window lists where it stopped and runs again.
    void stopped_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("stop button") << QStringLiteral("stop");
        QTest::newRow("window closed") << QStringLiteral("close");
        QTest::newRow("adventure replaced") << QStringLiteral("replace");
    }
    void stopped()
    {
        QFETCH(QString, how);
        const QString other = session.seeded(kCorridor);
        IdeTest::OpenWindow fx(session.seeded(kEndless));
        frmExplore* x = openWindow(fx.w);
        QVERIFY(x);
        x->txtMaxStates->setValue(x->txtMaxStates->maximum());
        QSignalSpy finished(x, &frmExplore::searchFinished);
        QTest::mouseClick(x->cmdExplore, Qt::LeftButton);
        QVERIFY(x->running());
        QCOMPARE(x->lblStatus->text(), QStringLiteral("Exploring…"));
        QVERIFY(!x->cmdExplore->isEnabled());
        QVERIFY(x->cmdStop->isEnabled());
        QVERIFY(!x->txtMaxStates->isEnabled());
        if (how == QLatin1String("stop")) {
            QTest::mouseClick(x->cmdStop, Qt::LeftButton);
            QVERIFY(!x->cmdStop->isEnabled());
            QVERIFY(finished.wait(60000));
        } else if (how == QLatin1String("close")) {
            x->close();
        } else {
            IdeTest::openThroughRecent(fx.w, other);
            QCOMPARE(fx.w.adventure().sAdventureFile, other);
        }
        // Closing waits for the search: it has ended by the time the window is closed.
        QVERIFY(!x->running());
        QCOMPARE(finished.count(), 1);
        QVERIFY(x->report().ok());
        QVERIFY(x->report().stoppedByUser);
        QVERIFY(!x->report().complete);
        QVERIFY2(listed(*x).last().endsWith(QStringLiteral(" states)")), qPrintable(listed(*x).join(u'\n')));
        QVERIFY(x->lblStatus->text().startsWith(QStringLiteral("Stopped at ")));
        QVERIFY(x->cmdExplore->isEnabled() || how != QLatin1String("stop"));
        QVERIFY(fx.prompts.shown().isEmpty());
    }

    // The memory limit the window is given ends a search that would not end by itself.
    void memoryLimit()
    {
        IdeTest::OpenWindow fx(session.seeded(kEndless));
        frmExplore* x = openWindow(fx.w);
        QVERIFY(x);
        x->txtMaxStates->setValue(x->txtMaxStates->maximum());
        x->txtMaxMemory->setValue(1);
        QVERIFY(explore(*x));
        QVERIFY(x->report().ok());
        QVERIFY(x->report().stoppedByMemory);
        QVERIFY2(listed(*x).last().endsWith(QStringLiteral(" states: the search's memory limit of 1 MB)")),
                 qPrintable(listed(*x).join(u'\n')));
        QVERIFY2(x->lblStatus->text().startsWith(QStringLiteral("Stopped at the memory limit, at ")),
                 qPrintable(x->lblStatus->text()));
    }

    // A file the explorer cannot read lists nothing, and the window says why.
    void unreadableFile()
    {
        IdeTest::OpenWindow fx(session.seeded(kCorridor));
        frmExplore* x = openWindow(fx.w);
        QVERIFY(x);
        const QString gone = session.fresh(QStringLiteral("gone%1.sk"));
        x->setAdventure(fx.w.adventure().connection(), gone);
        QVERIFY(explore(*x));
        QVERIFY(!x->report().ok());
        QCOMPARE(x->lstFindings->count(), 0);
        QVERIFY2(x->lblStatus->text().startsWith(QStringLiteral("The adventure could not be explored: ")),
                 qPrintable(x->lblStatus->text()));
        QVERIFY(!x->cmdSaveWalkthrough->isEnabled());
        QVERIFY(x->cmdExplore->isEnabled());
    }

    // The main window can go while a search runs: it stops and the window waits for it.
    void mainWindowGoneWhileExploring()
    {
        Prompts::ScriptedPrompts prompts;
        QPointer<frmExplore> x;
        {
            frmMain2 w;
            w.show();
            IdeTest::openThroughRecent(w, session.seeded(kEndless));
            x = openWindow(w);
            QVERIFY(x);
            x->txtMaxStates->setValue(x->txtMaxStates->maximum());
            QTest::mouseClick(x->cmdExplore, Qt::LeftButton);
            QVERIFY(x->running());
        }
        QVERIFY(!x);
    }

    // A NEVER line of a record opens that record's editor, as the verify window's lines do.
    void neverOpensItsEditor_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("rowid");
        QTest::newRow("message") << QStringLiteral("NEVER message 4") << 3
                                 << QStringLiteral("SELECT rowid FROM Messages WHERE msg_id = 4");
        QTest::newRow("location") << QStringLiteral("NEVER location 7") << 1
                                  << QStringLiteral("SELECT rowid FROM Locations WHERE loc_id = 7");
        QTest::newRow("object") << QStringLiteral("NEVER object 2") << 2
                                << QStringLiteral("SELECT rowid FROM Objects WHERE obj_id = 2");
        QTest::newRow("status entry") << QStringLiteral("NEVER status 1") << 5
                                      << QStringLiteral("SELECT rowid FROM Status WHERE evt_id = 1");
    }
    void neverOpensItsEditor()
    {
        QFETCH(QString, line);
        QFETCH(int, kind);
        QFETCH(QString, rowid);
        IdeTest::OpenWindow fx(session.seeded(kCorridor + kUnreached));
        fx.w.editorFactory = [this, &fx](int k, EditorHost& host) -> RecordEditor* {
            auto* e = new FakeEditor(k, host, &fx.w);
            made << e;
            return e;
        };
        frmExplore* x = openWindow(fx.w);
        QVERIFY(x && explore(*x));
        QListWidgetItem* item = itemOf(*x, line);
        QVERIFY2(item, qPrintable(listed(*x).join(u'\n')));
        QCOMPARE(item->toolTip(), QStringLiteral("Double-click to open its editor"));
        doubleClick(*x, item);
        QCOMPARE(made.size(), 1);
        QCOMPARE(made[0]->kind, kind);
        QCOMPARE(*made[0]->bookmark, rowidOf(fx.w, rowid));
        QVERIFY(fx.prompts.shown().isEmpty());
        // The EXPLORED line names no record and has no path: nothing happens.
        doubleClick(*x, x->lstFindings->item(x->lstFindings->count() - 1));
        QCOMPARE(made.size(), 1);
    }

    // A path plays in the story window from a fresh start: each command typed, and the
    // yes/no box answered as the path says without asking (the answer queued here for a box
    // that was asked is never taken).
    void playPath_data()
    {
        QTest::addColumn<QStringList>("sql");
        QTest::addColumn<int>("goal");
        QTest::addColumn<int>("value");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("commands");
        // The answer that a box asked of the author would get: the other one.
        QTest::addColumn<int>("otherAnswer");
        QTest::newRow("the best ending") << kCorridor + kLeap << int(Explore::Goal::BestEnding) << 0
                                         << QStringList{"[n]", "[get key]", "[open door]", "The door swings open."} << 4
                                         << int(Prompts::No);
        QTest::newRow("a yes in the path") << kCorridor + kLeap << int(Explore::Goal::Message) << 5
                                           << QStringList{"[leap]", "You leap."} << 1 << int(Prompts::No);
        QTest::newRow("a no in the path") << kLedge << int(Explore::Goal::Message) << 6
                                          << QStringList{"[leap]", "You step back from the edge."} << 1
                                          << int(Prompts::Yes);
    }
    void playPath()
    {
        QFETCH(QStringList, sql);
        QFETCH(int, goal);
        QFETCH(int, value);
        QFETCH(QStringList, shown);
        QFETCH(int, commands);
        QFETCH(int, otherAnswer);
        IdeTest::OpenWindow fx(session.seeded(sql));
        // A story window played in before starts afresh.
        fx.w.mnuRunAdventure_Click();
        QVERIFY(fx.w.storyWindow());
        fx.w.storyWindow()->txtInput->setText(QStringLiteral("n"));
        QTest::keyClick(fx.w.storyWindow()->txtInput, Qt::Key_Return);
        frmExplore* x = openWindow(fx.w);
        QVERIFY(x && explore(*x, {Explore::Goal::Kind(goal), value}));
        QVERIFY(x->selectFinding(Explore::Finding::GoalReached));
        QVERIFY(x->cmdPlayPath->isEnabled());
        fx.prompts.queueAnswer(Prompts::Answer(otherAnswer));
        QTest::mouseClick(x->cmdPlayPath, Qt::LeftButton);
        frmRun* run = fx.w.storyWindow();
        QVERIFY(run && run->isVisible());
        const QString story = Core::toQString(run->engine().storyText());
        qsizetype at = 0;
        for (const QString& part : shown) {
            at = story.indexOf(part, at);
            QVERIFY2(at >= 0, qPrintable(part + QStringLiteral(" not in:\n") + story));
        }
        // From the start: the line typed before is gone, the path's own are there.
        QCOMPARE(story.count(QStringLiteral("[n]")), goal == int(Explore::Goal::BestEnding) ? 2 : 0);
        QVERIFY(!story.contains(QStringLiteral("You leap.")) || otherAnswer == int(Prompts::No));
        QCOMPARE(fx.prompts.pending(), 1);
        QVERIFY(fx.prompts.shown().isEmpty());
        QCOMPARE(x->lblStatus->text(), commands == 1 ? QStringLiteral("The path was played in the story window: 1 command.")
                                                     : QStringLiteral("The path was played in the story window: %1 commands.")
                                                           .arg(commands));
        // The seed is the clock's again for what the author plays next.
        QVERIFY(!run->randomSeedFixed());
    }

    // A path whose opening asks a box plays with that box answered as the path says: the
    // story window asks nothing of the author (the answer queued here, which would quit, is
    // never taken), and the path plays on to its ending.
    void playPathAnswersTheOpening()
    {
        IdeTest::OpenWindow fx(session.seeded(kCorridor + QStringList{
            QStringLiteral("INSERT INTO Status (evt_id, evt_word, evt_action) VALUES (1, '', 'zero 11 set 11 quit')"),
        }));
        frmExplore* x = openWindow(fx.w);
        QVERIFY(x && explore(*x));
        QListWidgetItem* ending = itemOf(*x, QStringLiteral("ENDING score 10 after 4 commands: (opening) ?no, n, get key, n, open door"));
        QVERIFY2(ending, qPrintable(listed(*x).join(u'\n')));
        x->lstFindings->setCurrentItem(ending);
        fx.prompts.clear();
        fx.prompts.queueAnswer(Prompts::Yes);
        QTest::mouseClick(x->cmdPlayPath, Qt::LeftButton);
        frmRun* run = fx.w.storyWindow();
        QVERIFY(run && run->isVisible());
        const QString story = Core::toQString(run->engine().storyText());
        QVERIFY2(story.contains(QStringLiteral("The door swings open.")), qPrintable(story));
        QCOMPARE(fx.prompts.pending(), 1);
        QVERIFY(fx.prompts.shown().isEmpty());
        QCOMPARE(x->lblStatus->text(), QStringLiteral("The path was played in the story window: 4 commands."));
    }

    // Threads that could not be started leave the report as it is; the status line says how
    // many played, and why no more could.
    void saysWhenThreadsCouldNotStart_data()
    {
        QTest::addColumn<int>("started"); // the threads the starter starts before it fails
        QTest::addColumn<QString>("note");
        const QString why = QString::fromLocal8Bit(
            std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)).what());
        QTest::newRow("none") << 0 << QStringLiteral(" The search played on 1 thread only, as no more could play: %1.").arg(why);
        QTest::newRow("two") << 2 << QStringLiteral(" The search played on 3 threads only, as no more could play: %1.").arg(why);
        QTest::newRow("all") << 8 << QString();
    }
    void saysWhenThreadsCouldNotStart()
    {
        QFETCH(int, started);
        QFETCH(QString, note);
        IdeTest::OpenWindow fx(session.seeded(kCorridor));
        frmExplore* x = openWindow(fx.w);
        QVERIFY(x);
        x->tuneSearch = [started](Explore::Options& o) {
            o.threads = 4;
            auto count = std::make_shared<int>(0);
            o.startThread = [started, count](std::function<void()> work) {
                if ((*count)++ >= started)
                    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
                return std::thread(std::move(work));
            };
        };
        QVERIFY(explore(*x));
        const QString status = x->lblStatus->text();
        QVERIFY2(status.startsWith(QStringLiteral("Complete in ")), qPrintable(status));
        if (note.isEmpty())
            QVERIFY2(!status.contains(QStringLiteral("thread")), qPrintable(status));
        else
            QVERIFY2(status.endsWith(note), qPrintable(status));
    }

    // A double click on a path plays it as Play Path does.
    void doubleClickPlaysAPath()
    {
        IdeTest::OpenWindow fx(session.seeded(kCorridor));
        frmExplore* x = openWindow(fx.w);
        QVERIFY(x && explore(*x));
        QListWidgetItem* ending = x->lstFindings->item(0);
        QVERIFY(ending->text().startsWith(QStringLiteral("ENDING ")));
        doubleClick(*x, ending);
        QVERIFY(fx.w.storyWindow());
        QVERIFY(Core::toQString(fx.w.storyWindow()->engine().storyText()).contains(QStringLiteral("The door swings open.")));
    }

    // The goal's path (or the path chosen) is stored under the name asked and replays as
    // stored; the walkthroughs window lists it at once and the status bar says so. A
    // cancelled name stores nothing and says nothing.
    void savedAsWalkthrough_data()
    {
        QTest::addColumn<int>("goal");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QStringList>("commands");
        QTest::newRow("best ending") << int(Explore::Goal::BestEnding) << 0 << false
                                     << QStringList{"n", "get key", "n", "open door"};
        QTest::newRow("a yes in the path") << int(Explore::Goal::Message) << 5 << false << QStringList{"leap"};
        QTest::newRow("name cancelled") << int(Explore::Goal::BestEnding) << 0 << true << QStringList{};
    }
    void savedAsWalkthrough()
    {
        QFETCH(int, goal);
        QFETCH(int, value);
        QFETCH(bool, cancel);
        QFETCH(QStringList, commands);
        const QString path = session.seeded(kCorridor + kLeap);
        IdeTest::OpenWindow fx(path);
        fx.w.action(QStringLiteral("mnuWalkthroughs"))->trigger();
        frmWalkthroughs* ww = fx.w.walkthroughsWindow();
        QVERIFY(ww);
        QCOMPARE(ww->lstWalkthroughs->topLevelItemCount(), 0);
        frmExplore* x = openWindow(fx.w);
        QVERIFY(x && explore(*x, {Explore::Goal::Kind(goal), value}));
        QVERIFY(x->cmdSaveWalkthrough->isEnabled());
        if (cancel)
            fx.prompts.queueCancel();
        else
            fx.prompts.queueText(QStringLiteral("found"));
        QTest::mouseClick(x->cmdSaveWalkthrough, Qt::LeftButton);
        QCOMPARE(fx.prompts.pending(), 0);
        QCOMPARE(fx.prompts.shown().size(), 1);
        QCOMPARE(fx.prompts.shown().first().kind, Prompts::Shown::Input);
        ConnectionPtr cn = fx.w.adventure().connection();
        const std::optional<qint64> id = Walkthrough::Store::idOf(*cn, QStringLiteral("found"));
        QCOMPARE(bool(id), !cancel);
        QCOMPARE(ww->lstWalkthroughs->topLevelItemCount(), cancel ? 0 : 1);
        if (cancel) {
            QVERIFY(fx.w.statusBar()->currentMessage().isEmpty());
            return;
        }
        QCOMPARE(fx.w.statusBar()->currentMessage(),
                 QStringLiteral("Walkthrough \"found\" saved in %1.").arg(QDir::toNativeSeparators(path)));
        QCOMPARE(x->lblStatus->text(), QStringLiteral("Walkthrough \"found\" stored."));
        const Walkthrough::Store::Loaded loaded = Walkthrough::Store::load(*cn, *id);
        QVERIFY2(loaded.ok(), qPrintable(loaded.reason));
        QStringList typed;
        for (const Walkthrough::Turn& t : loaded.walkthrough.turns.mid(1))
            typed << t.command;
        QCOMPARE(typed, commands);
        QCOMPARE(loaded.walkthrough.seed, frmRun::RecordingSeed);
        const Walkthrough::RunResult replayed = Walkthrough::check(path, loaded.walkthrough);
        QVERIFY2(replayed.passed(), qPrintable(replayed.error));
    }
};

QTEST_MAIN(TestExploreWindow)
#include "tst_explorewindow.moc"
