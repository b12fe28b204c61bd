// The explorer on small adventures built here: the shortest win and its length, a dead end
// made by destroying what the win needs (named once, not for every deeper copy), what no play
// reaches, a yes/no box followed into the goal, turns that entries test, the limit, the same
// report for one thread and for eight, and the win stored as a walkthrough that replays.

#include "Support/CorridorAdventure.h"
#include "Authoring/Explorer.h"
#include "Platform/ScriptedPrompts.h"
#include "Support/SeededAdventure.h"
#include "Walkthrough/Replay.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <new>
#include <system_error>
#include <thread>

namespace {

using TestSupport::kCorridor;

// Eating the key destroys it: from then on the door never opens, wherever the player goes.
const QStringList kEatTheKey = {
    QStringLiteral("INSERT INTO Words (wrd_id, wrd_text) VALUES (111, 'eat')"),
    QStringLiteral("INSERT INTO Messages (msg_id, msg_text) VALUES (2, 'Crunch.')"),
    QStringLiteral("INSERT INTO Events (evt_id, evt_word1, evt_word2, evt_action, evt_word1no, evt_word2no) VALUES "
                   "(9, 'eat', 'key', 'carried 1 destroy 1 message 2 ok', 111, 50)"),
};

} // namespace

class TestExplorer : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    int serial = 0;

    QString adventure(const QStringList& sql)
    {
        Prompts::ScriptedPrompts prompts;
        return TestSupport::seededAdventure(dir.filePath(QStringLiteral("e%1.sk").arg(++serial)), sql);
    }

    static Explore::Report run(const QString& file, Explore::Options options = {})
    {
        if (options.threads == 0)
            options.threads = 2;
        return Explore::explore(file, options);
    }

    static QStringList linesStarting(const Explore::Report& r, const QString& head)
    {
        QStringList out;
        for (const QString& line : r.lines())
            if (line.startsWith(head))
                out << line;
        return out;
    }

private slots:
    void shortestWin()
    {
        const Explore::Report r = run(adventure(kCorridor));
        QVERIFY2(r.ok(), qPrintable(r.reason));
        QVERIFY(r.complete);
        QCOMPARE(linesStarting(r, QStringLiteral("ENDING")),
                 QStringList{QStringLiteral("ENDING score 10 after 4 commands: n, get key, n, open door")});
        QCOMPARE(linesStarting(r, QStringLiteral("GOAL")),
                 QStringList{QStringLiteral("GOAL ending with score 10 after 4 commands: n, get key, n, open door")});
        QCOMPARE(r.goalPath.size(), 4);
        QCOMPARE(r.deadEnds, 0);
        QCOMPARE(r.exitStatus(), 0);
        QVERIFY(r.lines().last().startsWith(QStringLiteral("EXPLORED ")));
        QVERIFY(r.lines().last().endsWith(QStringLiteral(" (complete)")));
    }

    // Eating the key anywhere leaves states that can walk among each other but never win:
    // one dead end, reached the shortest way, and the search says so in its exit status.
    void deadEndNamedOnce()
    {
        const Explore::Report r = run(adventure(kCorridor + kEatTheKey));
        QVERIFY(r.goalReached);
        QCOMPARE(linesStarting(r, QStringLiteral("DEAD END")),
                 QStringList{QStringLiteral("DEAD END after 3 commands: n, get key, eat key")});
        QCOMPARE(r.exitStatus(), 1);
    }

    // What no path reaches: a room without a way in, a message only that room prints, an
    // object never created, and the entries that never run; each names its record.
    void neverReached()
    {
        const Explore::Report r = run(adventure(kCorridor + QStringList{
            QStringLiteral("INSERT INTO Locations (loc_id, loc_desc) VALUES (7, 'A sealed crypt.')"),
            QStringLiteral("INSERT INTO Messages (msg_id, msg_text) VALUES (3, 'Bones.'), (4, 'Never printed.')"),
            QStringLiteral("INSERT INTO Objects (obj_id, obj_desc, obj_name, obj_startloc) VALUES (2, 'a ghost', '', 252)"),
            QStringLiteral("INSERT INTO Status (evt_id, evt_word, evt_action) VALUES (1, '', 'at 7 message 3')"),
        }));
        QVERIFY(r.complete);
        const QStringList never = linesStarting(r, QStringLiteral("NEVER"));
        QCOMPARE(never, (QStringList{QStringLiteral("NEVER location 7"), QStringLiteral("NEVER message 3"),
                                     QStringLiteral("NEVER message 4"), QStringLiteral("NEVER object 2"),
                                     QStringLiteral("NEVER status 1")}));
        for (const Explore::Finding& f : r.findings) {
            if (f.kind != Explore::Finding::Never)
                continue;
            QVERIFY2(f.rowid > 0, qPrintable(f.line));
            QVERIFY(!f.table.isEmpty());
        }
        // A reached message is not named: the door's message is printed by the win.
        QVERIFY(!r.lines().contains(QStringLiteral("NEVER message 1")));
    }

    // A yes/no box is answered both ways: here only Yes prints the goal's message, and the
    // answer is part of the path.
    void yesNoBoxInThePath()
    {
        const QString file = adventure(kCorridor + QStringList{
            QStringLiteral("INSERT INTO Words (wrd_id, wrd_text) VALUES (120, 'leap')"),
            QStringLiteral("INSERT INTO Messages (msg_id, msg_text) VALUES (5, 'You leap.')"),
            QStringLiteral("INSERT INTO Events (evt_id, evt_word1, evt_word2, evt_action, evt_word1no, evt_word2no) "
                           "VALUES (10, 'leap', '_', 'quit message 5', 120, 255)"),
        });
        Explore::Options options;
        options.goal = {Explore::Goal::Message, 5};
        const Explore::Report r = run(file, options);
        QCOMPARE(linesStarting(r, QStringLiteral("GOAL")),
                 QStringList{QStringLiteral("GOAL message 5 after 1 command: leap ?yes")});
        QCOMPARE(Explore::scriptOf(r.goalPath), (QStringList{QStringLiteral("?yes"), QStringLiteral("leap")}));
        // Quitting is no ending: the one ending is still the door's.
        QCOMPARE(r.endings, 1);
    }

    // Turns that an entry tests belong to the state up to the number tested: in a room where
    // nothing else changes, the message that only comes after three turns is printed, and
    // the search still ends.
    void turnsTested()
    {
        const Explore::Report r = run(adventure({
            QStringLiteral("INSERT INTO Locations (loc_id, loc_desc) VALUES (0, 'A cell.')"),
            QStringLiteral("INSERT INTO Messages (msg_id, msg_text) VALUES (6, 'A bell tolls.')"),
            QStringLiteral("INSERT INTO Status (evt_id, evt_word, evt_action) VALUES (1, '', 'gt 31-3 message 6')"),
        }));
        QVERIFY(r.complete);
        QVERIFY(!r.lines().contains(QStringLiteral("NEVER message 6")));
        QVERIFY(!r.lines().contains(QStringLiteral("NEVER status 1")));
    }

    void limitReached()
    {
        Explore::Options options;
        options.maxStates = 5;
        const Explore::Report r = run(adventure(kCorridor), options);
        QVERIFY(r.stoppedByLimit);
        QVERIFY(!r.complete);
        QCOMPARE(r.states, 5);
        QCOMPARE(r.exitStatus(), 3);
        QVERIFY2(r.lines().last().startsWith(QStringLiteral("EXPLORED 5 states, ")), qPrintable(r.lines().last()));
        QVERIFY(r.lines().last().endsWith(QStringLiteral(" (stopped at 5 states)")));
        // What was never played from might still win: no dead end is claimed.
        QCOMPARE(r.deadEnds, 0);
    }

    // A box the opening asks is followed both ways, as a turn's are: quitting at once is not
    // the only start, and answering No plays on to the win.
    void boxAtTheOpening()
    {
        const QString file = adventure(kCorridor + QStringList{
            QStringLiteral("INSERT INTO Status (evt_id, evt_word, evt_action) VALUES (1, '', 'zero 11 set 11 quit')"),
        });
        const Explore::Report r = run(file);
        QVERIFY2(r.ok(), qPrintable(r.reason));
        QVERIFY(r.complete);
        QCOMPARE(r.endings, 1);
        QCOMPARE(linesStarting(r, QStringLiteral("ENDING")),
                 QStringList{QStringLiteral("ENDING score 10 after 4 commands: (opening) ?no, n, get key, n, open door")});
        QVERIFY(linesStarting(r, QStringLiteral("NEVER location")).isEmpty());
        // A script answers no box of the opening: the path's commands are what it types, and
        // the opening's answers are recorded beside them; the walkthrough replays and passes.
        QCOMPARE(Explore::scriptOf(r.goalPath), (QStringList{QStringLiteral("n"), QStringLiteral("get key"),
                                                             QStringLiteral("n"), QStringLiteral("open door")}));
        QCOMPARE(Explore::openingAnswersOf(r.goalPath), QStringList{QStringLiteral("?no")});
        Prompts::ScriptedPrompts prompts;
        const Walkthrough::Recording rec = Walkthrough::record(file, QStringLiteral("win"), 1, Explore::scriptOf(r.goalPath),
                                                               Explore::openingAnswersOf(r.goalPath));
        QVERIFY2(rec.ok(), qPrintable(rec.reason));
        QVERIFY(rec.warnings.isEmpty());
        QCOMPARE(rec.walkthrough.turns.first().answers, QStringList{QStringLiteral("?no")});
        QVERIFY(rec.walkthrough.turns.last().approved.contains(QStringLiteral("The door swings open.")));
        QVERIFY(Walkthrough::check(file, rec.walkthrough).passed());
        // An opening answer that no box asks for is refused, as a script's is.
        const Walkthrough::Recording stray = Walkthrough::record(adventure(kCorridor), QStringLiteral("stray"), 1,
                                                                 {QStringLiteral("n")}, {QStringLiteral("?no")});
        QCOMPARE(stray.outcome, Walkthrough::RecordOutcome::BadAnswer);
        QVERIFY2(stray.reason.contains(QStringLiteral("opening")), qPrintable(stray.reason));
    }

    // A flag counted up every turn makes a new state every turn, without end: the search
    // stops at its memory limit with what it found, as at the limit of states.
    void memoryLimit()
    {
        Explore::Options options;
        options.maxMemory = 256 * 1024;
        const Explore::Report r = run(adventure(kCorridor + QStringList{
            QStringLiteral("INSERT INTO Status (evt_id, evt_word, evt_action) VALUES (1, '', 'plus 11-1')"),
        }), options);
        QVERIFY2(r.ok(), qPrintable(r.reason));
        QVERIFY2(r.stoppedByMemory, qPrintable(r.lines().join(u'\n')));
        QVERIFY(!r.stoppedByLimit);
        QVERIFY(!r.complete);
        QCOMPARE(r.exitStatus(), 3);
        QCOMPARE(r.endings, 1);
        QVERIFY2(r.lines().last().endsWith(QStringLiteral(" states: the search's memory limit of 256 KB)")),
                 qPrintable(r.lines().last()));
        QCOMPARE(r.deadEnds, 0);
    }

    // Memory that runs out before the limit ends the search the same way, with its report.
    void outOfMemory()
    {
        int rounds = 0;
        const auto progress = [&](const Explore::Progress&) {
            if (++rounds == 3)
                throw std::bad_alloc();
        };
        Explore::Options options;
        options.threads = 2;
        const Explore::Report r = Explore::explore(adventure(kCorridor + QStringList{
            QStringLiteral("INSERT INTO Status (evt_id, evt_word, evt_action) VALUES (1, '', 'plus 11-1')"),
        }), options, progress);
        QVERIFY2(r.ok(), qPrintable(r.reason));
        QVERIFY(r.stoppedByMemory);
        QCOMPARE(r.exitStatus(), 3);
        QVERIFY2(r.lines().last().startsWith(QStringLiteral("EXPLORED ")), qPrintable(r.lines().last()));
        QVERIFY(r.lines().last().endsWith(QStringLiteral(" states: out of memory)")));
    }

    // Threads that cannot be started leave the search to those that were: the report is the
    // one a single thread makes.
    void threadsThatCannotStart()
    {
        const QString file = adventure(kCorridor + kEatTheKey);
        Explore::Options one, failing;
        one.threads = 1;
        failing.threads = 8;
        auto started = std::make_shared<int>(0);
        failing.startThread = [started](std::function<void()> work) {
            if ((*started)++ >= 2)
                throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
            return std::thread(std::move(work));
        };
        const Explore::Report a = run(file, one), b = run(file, failing);
        QCOMPARE(*started, 3);
        QVERIFY2(b.ok(), qPrintable(b.reason));
        QCOMPARE(b.lines(), a.lines());
        QCOMPARE(b.threads, 3);
        QVERIFY(!b.threadFailure.isEmpty());
        QVERIFY(a.threadFailure.isEmpty());

        // None starting at all leaves the calling thread's player.
        Explore::Options none;
        none.threads = 4;
        none.startThread = [](std::function<void()>) -> std::thread {
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        };
        const Explore::Report c = run(file, none);
        QVERIFY2(c.ok(), qPrintable(c.reason));
        QCOMPARE(c.lines(), a.lines());
        QCOMPARE(c.threads, 1);
    }

    void stopAsked()
    {
        const std::atomic<bool> stop{true};
        const Explore::Report r = Explore::explore(adventure(kCorridor), {}, {}, &stop);
        QVERIFY(r.stoppedByUser);
        QCOMPARE(r.exitStatus(), 3);
    }

    void sameReportForAnyThreads_data()
    {
        QTest::addColumn<QStringList>("sql");
        QTest::addColumn<qint64>("limit");
        QTest::newRow("complete") << kCorridor + kEatTheKey << qint64(1'000'000);
        QTest::newRow("stopped at the limit") << kCorridor + kEatTheKey << qint64(40);
    }
    void sameReportForAnyThreads()
    {
        QFETCH(QStringList, sql);
        QFETCH(qint64, limit);
        const QString file = adventure(sql);
        Explore::Options one, eight;
        one.threads = 1;
        eight.threads = 8;
        one.maxStates = eight.maxStates = limit;
        const Explore::Report a = run(file, one), b = run(file, eight);
        QVERIFY(a.ok() && b.ok());
        QCOMPARE(b.lines(), a.lines());
    }

    void unreadable_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("not a database") << QByteArray("get lamp\n");
    }
    void unreadable()
    {
        QFETCH(QByteArray, bytes);
        const QString file = dir.filePath(QStringLiteral("bad%1.sk").arg(++serial));
        if (!bytes.isEmpty()) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        const Explore::Report r = run(file);
        QVERIFY(!r.ok());
        QVERIFY(!r.reason.isEmpty());
        QCOMPARE(r.exitStatus(), 2);
    }

    // The goal's path, recorded as a walkthrough, replays and passes.
    void goalPathReplays()
    {
        const QString file = adventure(kCorridor + kEatTheKey);
        const Explore::Report r = run(file);
        Prompts::ScriptedPrompts prompts;
        const Walkthrough::Recording rec = Walkthrough::record(file, QStringLiteral("win"), 1, Explore::scriptOf(r.goalPath));
        QVERIFY2(rec.ok(), qPrintable(rec.reason));
        QCOMPARE(rec.walkthrough.typedTurns(), 4);
        QVERIFY(rec.walkthrough.turns.last().approved.contains(QStringLiteral("The door swings open.")));
        QVERIFY(Walkthrough::check(file, rec.walkthrough).passed());
    }
};

QTEST_GUILESS_MAIN(TestExplorer)
#include "tst_explorer.moc"
