/*
 * Tests the walkthrough feature end to end: recording a typed script against a small seeded
 * adventure, storing it in the adventure file, replaying it and checking each turn's text and
 * boxes against what was approved. Each test makes its own game file in a shared temporary
 * directory through newGame, then usually goes record or recordAndStore, then Store::load through
 * stored, then check. Other tests cover approving changed text, refusing bad answer lines and
 * damaged stored steps, line diffs, the answer notation, and the tables the store creates.
 * Connections from AdventureFile::open are scoped or used briefly, so each step opens the file
 * again.
 */
#include "Common/Format/AdventureFile.h"
#include "Listing/ListingImporter.h"
#include "Platform/ScriptedPrompts.h"
#include "Support/SeededAdventure.h"
#include "Support/TestPaths.h"
#include "Walkthrough/AnswerNotation.h"
#include "Walkthrough/Replay.h"
#include "Walkthrough/TurnDiff.h"
#include "Walkthrough/WalkthroughStore.h"

#include <QCryptographicHash>
#include <QTest>

using namespace Walkthrough;

namespace {

// A cellar with a lamp, a bell that rings, a coin that falls by chance, and the standard
// quit box: every kind of turn a walkthrough must replay.
const QStringList gameSql = {
    QStringLiteral("INSERT INTO Locations (loc_id, loc_desc) VALUES (0, 'A cellar.')"),
    QStringLiteral("INSERT INTO Objects (obj_id, obj_desc, obj_name, obj_startloc) VALUES (1, 'a lamp', 'lamp', 0)"),
    QStringLiteral("INSERT INTO Words VALUES (50, 'lamp')"),
    QStringLiteral("INSERT INTO Words VALUES (60, 'ring')"),
    QStringLiteral("INSERT INTO Words VALUES (61, 'toss')"),
    QStringLiteral("INSERT INTO Messages VALUES (1, 'The bell rings.')"),
    QStringLiteral("INSERT INTO Messages VALUES (2, 'Heads.')"),
    QStringLiteral("INSERT INTO Events (evt_word1no, evt_word2no, evt_action) VALUES (100, 50, 'get 1 ok')"),
    QStringLiteral("INSERT INTO Events (evt_word1no, evt_word2no, evt_action) VALUES (60, 255, 'message 1')"),
    QStringLiteral("INSERT INTO Events (evt_word1no, evt_word2no, evt_action) VALUES (61, 255, 'chance 50 message 2')"),
};

// Answer lines go with the next typed line, so "?no" belongs to "quit": turn 0 is the opening,
// then seven typed turns (get lamp 1, ring 2, three tosses 3 to 5, quit 6, i 7), eight turns in
// all.
const QStringList script = {
    QStringLiteral("get lamp"), QStringLiteral("ring"), QStringLiteral("toss"), QStringLiteral("toss"),
    QStringLiteral("toss"),     QStringLiteral("?no"),  QStringLiteral("quit"), QStringLiteral("i"),
};
// Indices into Walkthrough::turns, where index 0 is the opening turn and not a typed line.
constexpr int ringTurn = 2, quitTurn = 6;

// SHA-256 of the whole file, used to prove a file's bytes did not change; returns an empty array
// when the file cannot be opened.
QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

// Each private slot is one test; the temporary directory and the counter are shared by all of
// them, so every test gets a game file of its own.
class TestWalkthroughs : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Counts the games made so far, giving game1.sk, game2.sk and so on, so no two tests share a
    // file.
    int files = 0;

    // Seeds a new adventure from gameSql plus any extra statements and returns the path that the
    // other helpers and the tests open.
    QString newGame(const QStringList& more = {})
    {
        return TestSupport::seededAdventure(dir.filePath(QStringLiteral("game%1.sk").arg(++files)), gameSql + more);
    }

    // The script recorded on `file` and stored; its number.
    qint64 recordAndStore(const QString& file, const QString& name = QStringLiteral("walk"),
                          const QStringList& lines = script)
    {
        // Records with seed 7; the default lines are the eight-line script above.
        const Recording recording = record(file, name, 7, lines);
        // A failed recording or one with warnings is only logged here, and the walkthrough is
        // stored anyway; tests that need a clean recording check it themselves.
        if (!recording.ok() || !recording.warnings.isEmpty())
            qWarning() << recording.reason << recording.warnings;
        const ::Walkthrough::Walkthrough& w = recording.walkthrough;
        return Store::add(*AdventureFile::open(file), w);
    }

    ::Walkthrough::Walkthrough stored(const QString& file, qint64 id)
    {
        // Loads by id through a fresh connection; on failure it logs the reason and returns a
        // default Walkthrough, so the test's comparisons that follow fail.
        const Store::Loaded loaded = Store::load(*AdventureFile::open(file), id);
        if (!loaded.ok())
            qWarning() << loaded.reason;
        return loaded.ok() ? loaded.walkthrough : ::Walkthrough::Walkthrough{};
    }

private slots:
    // Records the script, checks what each key turn holds, stores it, reads it back field by
    // field, and requires the stored copy to replay without failure.
    void recordedThenPassing()
    {
        const QString file = newGame();
        const Recording recording = record(file, QStringLiteral("walk"), 7, script);
        QVERIFY2(recording.ok() && recording.warnings.isEmpty(),
                 qPrintable(recording.reason + recording.warnings.join(u'\n')));
        const ::Walkthrough::Walkthrough& w = recording.walkthrough;
        QCOMPARE(w.typedTurns(), 7);
        // The opening turn's approved text includes the start location's description.
        QVERIFY2(w.turns[0].approved.contains(QStringLiteral("A cellar.")), qPrintable(w.turns[0].approved));
        QCOMPARE(w.turns[ringTurn].command, QStringLiteral("ring"));
        QVERIFY(w.turns[ringTurn].approved.contains(QStringLiteral("The bell rings.")));
        // The quit turn keeps the answer that preceded it in the script.
        QCOMPARE(w.turns[quitTurn].answers, QStringList{QStringLiteral("?no")});

        const qint64 id = Store::add(*AdventureFile::open(file), w);
        const ::Walkthrough::Walkthrough back = stored(file, id);
        QCOMPARE(back.name, w.name);
        // 7 is the seed passed to record above.
        QCOMPARE(back.seed, 7u);
        QCOMPARE(back.turns.size(), w.turns.size());
        for (qsizetype i = 0; i < w.turns.size(); ++i) {
            QCOMPARE(back.turns[i].command, w.turns[i].command);
            QCOMPARE(back.turns[i].answers, w.turns[i].answers);
            QCOMPARE(back.turns[i].approved, w.turns[i].approved);
        }
        const RunResult result = check(file, back);
        QVERIFY2(result.passed(), qPrintable(result.error));
        // Eight outcomes: one for the opening and one for each of the seven typed lines.
        QCOMPARE(result.turns.size(), 8);
    }

    // The seed is the walkthrough's: the coin falls the same way in every replay, and
    // another seed gives other tosses.
    void replayFollowsTheSeed()
    {
        const QString file = newGame();
        QStringList tosses;
        for (int i = 0; i < 20; ++i)
            tosses << QStringLiteral("toss");
        // Builds one character per toss, skipping the opening turn with mid(1): 'H' when the 50%
        // chance event printed "Heads.", '-' otherwise. With 20 tosses, for example "H--H-..." for
        // one seed.
        const auto heads = [&](quint32 seed) {
            const ::Walkthrough::Walkthrough w = record(file, QStringLiteral("coin"), seed, tosses).walkthrough;
            QString pattern;
            for (const Turn& t : w.turns.mid(1))
                pattern += t.approved.contains(QStringLiteral("Heads.")) ? u'H' : u'-';
            return pattern;
        };
        // Recording twice with the same seed must give the same pattern.
        QCOMPARE(heads(3), heads(3));
        // One other seed may match seed 3 by chance, but seeds 4 and 5 may not both match it.
        QVERIFY(heads(3) != heads(4) || heads(3) != heads(5));
        // Stores the tosses under seed 7 and requires that replay to pass, so the stored seed
        // drives the replay.
        const qint64 id = recordAndStore(file, QStringLiteral("coin"), tosses);
        QVERIFY(check(file, stored(file, id)).passed());
    }

    // Runs the test twice: once approving only the changed turn, once approving every turn's text.
    void changedTextFailsAtItsTurnThenApproved_data()
    {
        QTest::addColumn<bool>("wholeWalkthrough");
        QTest::newRow("approve the turn") << false;
        QTest::newRow("approve the walkthrough") << true;
    }
    void changedTextFailsAtItsTurnThenApproved()
    {
        QFETCH(bool, wholeWalkthrough);
        const QString file = newGame();
        const qint64 id = recordAndStore(file);
        // Changes only the bell's message, so only the ring turn's output should differ from what
        // was approved.
        AdventureFile::open(file)->Execute(QStringLiteral("UPDATE Messages SET msg_text = 'The bell tolls.' WHERE msg_id = 1"));

        const RunResult failed = check(file, stored(file, id));
        QVERIFY(!failed.passed());
        // firstFailure gives the index of the first failing turn, here the ring turn.
        QCOMPARE(failed.firstFailure(), ringTurn);
        // Every turn is played, the later ones too.
        QCOMPARE(failed.turns.size(), 8);
        // Each outcome's turn field is its index; every turn but the ring turn passes.
        for (const TurnOutcome& t : failed.turns)
            QCOMPARE(t.passed(), t.turn != ringTurn);
        const TurnOutcome& ring = failed.turns[ringTurn];
        // The ring turn fails by its text alone; no box problem is reported.
        QVERIFY(ring.problems.isEmpty());
        const QString diff = unifiedDiff(ring.approved, ring.actual);
        // The unified diff starts with the approved and today headers followed by a hunk header.
        QVERIFY2(diff.startsWith(QStringLiteral("--- approved\n+++ today\n@@ ")), qPrintable(diff));
        QVERIFY2(diff.contains(QStringLiteral("\n-The bell rings.\n+The bell tolls.\n")), qPrintable(diff));
        const LineDiff lines = diffLines(ring.approved, ring.actual);
        // diffLines marks changed lines per side; exactly one approved line is marked, and the
        // marked lines on each side are the old and new bell texts.
        QCOMPARE(lines.approvedChanged.count(true), 1);
        QCOMPARE(lines.approved[lines.approvedChanged.indexOf(true)], QStringLiteral("The bell rings."));
        QCOMPARE(lines.actual[lines.actualChanged.indexOf(true)], QStringLiteral("The bell tolls."));

        {
            // The connection lives only inside this block, so it is released before check opens
            // the file again.
            const ConnectionPtr cn = AdventureFile::open(file);
            // approveAll takes one text per turn in turn order, here every turn's actual output;
            // approveTurn takes one turn's index and its new text.
            if (wholeWalkthrough) {
                QStringList texts;
                for (const TurnOutcome& t : failed.turns)
                    texts << t.actual;
                Store::approveAll(*cn, id, texts);
            } else {
                Store::approveTurn(*cn, id, ringTurn, ring.actual);
            }
        }
        const RunResult again = check(file, stored(file, id));
        // After either kind of approval the changed text is the approved one and the replay
        // passes.
        QVERIFY(again.passed());
    }

    // Approving can let go of recorded answers whose boxes no longer come: only those named
    // go, the turn's other answers and every other turn stay, and the walkthrough passes.
    // A place the turn does not have changes nothing.
    void approvalDropsAnswersOfBoxesGone_data()
    {
        QTest::addColumn<bool>("wholeWalkthrough");
        QTest::newRow("approve the turn") << false;
        QTest::newRow("approve the walkthrough") << true;
    }
    // Stores a copy of the walkthrough under the name "gone" whose quit turn has an extra answer,
    // then approves while dropping answers by their place in that turn's answer list.
    void approvalDropsAnswersOfBoxesGone()
    {
        QFETCH(bool, wholeWalkthrough);
        const QString file = newGame();
        ::Walkthrough::Walkthrough w = stored(file, recordAndStore(file));
        // The quit box is answered, and a box that no longer comes had an answer after it.
        w.turns[quitTurn].answers << QStringLiteral("?yes");
        // A new name is needed because the store refuses a second walkthrough with the same name.
        w.name = QStringLiteral("gone");
        const qint64 id = Store::add(*AdventureFile::open(file), w);
        const RunResult failed = check(file, stored(file, id));
        QCOMPARE(failed.firstFailure(), quitTurn);

        // place is an index into the quit turn's answers; approveAll takes it as a (turn, place)
        // pair, approveTurn as a list of places.
        const auto approve = [&](qsizetype place) {
            const ConnectionPtr cn = AdventureFile::open(file);
            if (wholeWalkthrough) {
                QStringList texts;
                for (const TurnOutcome& t : failed.turns)
                    texts << t.actual;
                Store::approveAll(*cn, id, texts, {{quitTurn, place}});
            } else {
                Store::approveTurn(*cn, id, quitTurn, failed.turns[quitTurn].actual, {place});
            }
        };
        // Place 2 is past the turn's two answers; the approval throws, and the checks after it
        // show the stored walkthrough kept every answer and text.
        QVERIFY_THROWS_EXCEPTION(std::exception, approve(2));
        const ::Walkthrough::Walkthrough unchanged = stored(file, id);
        QCOMPARE(unchanged.turns.size(), w.turns.size());
        for (qsizetype i = 0; i < w.turns.size(); ++i) {
            QCOMPARE(unchanged.turns[i].answers, w.turns[i].answers);
            QCOMPARE(unchanged.turns[i].approved, w.turns[i].approved);
        }
        // Dropping place 1 removes "?yes" and leaves "?no", the answer the box still asks for.
        approve(1);
        const ::Walkthrough::Walkthrough after = stored(file, id);
        QCOMPARE(after.turns.size(), w.turns.size());
        for (qsizetype i = 0; i < w.turns.size(); ++i) {
            QCOMPARE(after.turns[i].command, w.turns[i].command);
            // Only the quit turn's answers change; every other turn keeps its command and answers.
            QCOMPARE(after.turns[i].answers, i == quitTurn ? QStringList{QStringLiteral("?no")} : w.turns[i].answers);
        }
        QVERIFY(check(file, after).passed());
    }

    // Boxes must go as recorded: a box with no recorded answer, or an answer that no box
    // asks for, fails its turn with a line saying so. No box reaches a person.
    void boxesAsRecorded_data()
    {
        // Each row replaces one turn's recorded answers and gives the problem lines that turn must
        // report, in order.
        QTest::addColumn<int>("turn");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("problems");
        QTest::newRow("a box where none was recorded")
            << quitTurn << QStringList{}
            << QStringList{QStringLiteral("A box appeared where none was recorded: \"Quit: Are you sure?\".")};
        QTest::newRow("an answer that no box asks for")
            << ringTurn << QStringList{QStringLiteral("?yes")}
            << QStringList{QStringLiteral("The recorded answer \"?yes\" was not asked for by any box.")};
        // A text answer does not fit the yes/no quit box, so both the unanswered box and the
        // unused answer are reported.
        QTest::newRow("an answer of another kind")
            << quitTurn << QStringList{QStringLiteral("?text no")}
            << QStringList{QStringLiteral("A box appeared where none was recorded: \"Quit: Are you sure?\"."),
                           QStringLiteral("The recorded answer \"?text no\" was not asked for by any box.")};
        // "?maybe" is not in the answer notation, so it is reported as unreadable rather than as
        // unasked.
        QTest::newRow("an answer that cannot be read")
            << ringTurn << QStringList{QStringLiteral("?maybe")}
            << QStringList{QStringLiteral("The recorded answer \"?maybe\" cannot be read.")};
    }
    void boxesAsRecorded()
    {
        QFETCH(int, turn);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, problems);
        const QString file = newGame();
        ::Walkthrough::Walkthrough w = stored(file, recordAndStore(file));
        // Only the in-memory copy is changed; check replays it without storing it.
        w.turns[turn].answers = answers;

        // Created before the replay so that shown() counts any box passed on to the platform
        // prompts; the test requires that none were.
        Prompts::ScriptedPrompts outside;
        const RunResult result = check(file, w);
        QCOMPARE(outside.shown().size(), 0);
        QCOMPARE(result.firstFailure(), turn);
        QCOMPARE(result.turns[turn].problems, problems);
    }

    // A recording stores only answers that were given as typed: an answer line that no box
    // asks for (here and there in the script) ends it, naming the line, and nothing is kept.
    void recordRefusesAnswersThatAnswerNothing_data()
    {
        // Each row is a script with a bad answer line and the exact error record must give, naming
        // the line by its 1-based number and text.
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("error");
        const QString nothing = QStringLiteral(" answers no box: an answer comes before the line whose box it answers. "
                                               "Nothing was recorded.");
        // "?no" comes after "quit", so it answers nothing: answers must come before the line whose
        // box they answer.
        QTest::newRow("after the box it was meant for")
            << QStringList{QStringLiteral("ring"), QStringLiteral("quit"), QStringLiteral("?no"), QStringLiteral("ring")}
            << QStringLiteral("Line 3 (\"?no\")") + nothing;
        QTest::newRow("before a line that shows no box")
            << QStringList{QStringLiteral("get lamp"), QStringLiteral("?yes"), QStringLiteral("ring")}
            << QStringLiteral("Line 2 (\"?yes\")") + nothing;
        QTest::newRow("of another kind than the box")
            << QStringList{QStringLiteral("?text no"), QStringLiteral("quit")} << QStringLiteral("Line 1 (\"?text no\")") + nothing;
        // The quit box takes one answer, so the second "?no" is the line reported.
        QTest::newRow("one more than the box takes")
            << QStringList{QStringLiteral("?no"), QStringLiteral("?no"), QStringLiteral("quit")}
            << QStringLiteral("Line 2 (\"?no\")") + nothing;
        QTest::newRow("after the last line")
            << QStringList{QStringLiteral("quit"), QStringLiteral("?no")} << QStringLiteral("Line 2 (\"?no\")") + nothing;
        // An answer line that is not in the notation gets its own message instead of the "answers
        // no box" one.
        QTest::newRow("names no answer")
            << QStringList{QStringLiteral("ring"), QStringLiteral("?nope"), QStringLiteral("quit")}
            << QStringLiteral("Line 2 (\"?nope\") names no answer. Nothing was recorded.");
    }
    void recordRefusesAnswersThatAnswerNothing()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, error);
        const QString file = newGame();
        Prompts::ScriptedPrompts outside;
        const Recording recording = record(file, QStringLiteral("walk"), 1, lines);
        // The recording stops with BadAnswer and keeps no turns at all.
        QCOMPARE(recording.outcome, RecordOutcome::BadAnswer);
        QCOMPARE(recording.reason, error);
        QVERIFY(recording.walkthrough.turns.isEmpty());
        // Recording did not let any box reach the platform prompts either.
        QCOMPARE(outside.shown().size(), 0);
    }

    // A story that ends (here at once: its start location has gone) fails the lines after it,
    // and the replay ends instead of waiting.
    void linesAfterTheEndFail()
    {
        const QString file = newGame();
        const qint64 id = recordAndStore(file);
        // With no locations the story cannot start, so it ends at the opening with a system error
        // box.
        AdventureFile::open(file)->Execute(QStringLiteral("DELETE FROM Locations"));
        const RunResult result = check(file, stored(file, id));
        QCOMPARE(result.firstFailure(), 0);
        // The replay still reports one outcome for each of the eight turns, each later line
        // failing instead of waiting for input.
        QCOMPARE(result.turns.size(), 8);
        QVERIFY2(result.turns[0].problems.value(0).startsWith(QStringLiteral("A box appeared where none was recorded: \"System Error:")),
                 qPrintable(result.turns[0].problems.join(u'\n')));
        QCOMPARE(result.turns.last().problems,
                 QStringList{QStringLiteral("The story had ended before this line was typed.")});
    }

    // A replay plays a copy: a game saved during it is not saved into the adventure.
    void replayLeavesTheFileAsItIs()
    {
        const QString file = newGame();
        // The "?text Mine" answer fills the save box raised by the "save" line, which is turn 2.
        const qint64 id = recordAndStore(file, QStringLiteral("saver"),
                                         {QStringLiteral("get lamp"), QStringLiteral("?text Mine"), QStringLiteral("save")});
        const ::Walkthrough::Walkthrough w = stored(file, id);
        QVERIFY(w.turns[2].approved.contains(QStringLiteral("Game has been saved as Mine")));
        // Recording did not write the saved game into the file's Saves table.
        QCOMPARE(AdventureFile::open(file)->scalar(QStringLiteral("SELECT count(*) FROM Saves")).toInt(), 0);
        const QByteArray before = fileHash(file);
        QVERIFY(check(file, w).passed());
        // The replay left every byte of the adventure file as it was.
        QCOMPARE(fileHash(file), before);
    }

    // A file made before walkthroughs: nothing reads or records them into it until one is saved.
    void olderFileUntouchedUntilTheFirstSave()
    {
        const QString file = newGame();
        // Table names and file bytes before any walkthrough work, for comparison afterwards.
        const QStringList tables = AdventureFile::open(file)->tableNames();
        const QByteArray before = fileHash(file);
        {
            const ConnectionPtr cn = AdventureFile::open(file);
            // On a file without the walkthrough tables, these queries report nothing and do not
            // create them, as the unchanged hash below shows.
            QVERIFY(!Store::hasTables(*cn));
            QVERIFY(Store::list(*cn).isEmpty());
            QVERIFY(!Store::idOf(*cn, QStringLiteral("walk")));
        }
        const ::Walkthrough::Walkthrough w = record(file, QStringLiteral("walk"), 1, script).walkthrough;
        QCOMPARE(w.typedTurns(), 7);
        // Recording alone does not write to the file.
        QCOMPARE(fileHash(file), before);

        // The first save adds exactly the two walkthrough tables and leaves the list of other
        // tables as it was.
        Store::add(*AdventureFile::open(file), w);
        QStringList after = AdventureFile::open(file)->tableNames();
        after.removeOne(QStringLiteral("Walkthroughs"));
        after.removeOne(QStringLiteral("WalkthroughSteps"));
        QCOMPARE(after, tables);
    }

    void importKeepsWalkthroughs()
    {
        const QString file = newGame();
        recordAndStore(file);
        Prompts::ScriptedPrompts prompts;
        const ConnectionPtr cn = AdventureFile::open(file);
        // Imports a listing fixture into the file that already holds a stored walkthrough; the
        // walkthrough must still be listed afterwards with its name and seven typed turns.
        const ListingImport::Report report
            = ListingImport::importListing(*cn, TestPaths::fixture(QStringLiteral("listing-small-game.txt")));
        QCOMPARE(report.outcome, ListingImport::Outcome::Imported);
        const QList<Summary> all = Store::list(*cn);
        QCOMPARE(all.size(), 1);
        QCOMPARE(all[0].name, QStringLiteral("walk"));
        QCOMPARE(all[0].typedTurns, 7);
    }

    void namesAreUnique()
    {
        const QString file = newGame();
        const qint64 first = recordAndStore(file, QStringLiteral("Walk"));
        const ConnectionPtr cn = AdventureFile::open(file);
        // Name clashes are found regardless of letter case.
        QCOMPARE(Store::nameProblem(*cn, QStringLiteral("wALK")), QStringLiteral("A walkthrough named \"wALK\" already exists."));
        // A name of blanks only counts as no name.
        QCOMPARE(Store::nameProblem(*cn, QStringLiteral("  ")), QStringLiteral("A walkthrough needs a name."));
        // Passing the walkthrough's own id leaves it out of the clash check, so renaming to a new
        // case of its own name is allowed.
        QCOMPARE(Store::nameProblem(*cn, QStringLiteral("walk"), first), QString());
        // Storing a second walkthrough with the same name throws VbError.
        QVERIFY_THROWS_EXCEPTION(VbError, Store::add(*cn, stored(file, first)));
        Store::rename(*cn, first, QStringLiteral("Renamed"));
        QCOMPARE(Store::list(*cn).at(0).name, QStringLiteral("Renamed"));
        Store::remove(*cn, first);
        QVERIFY(Store::list(*cn).isEmpty());
        // Removing a walkthrough removes its steps as well.
        QCOMPARE(cn->scalar(QStringLiteral("SELECT count(*) FROM WalkthroughSteps")).toInt(), 0);
    }

    // Quotes, line breaks and very long lines in names, typed lines, answers and texts are
    // stored and replayed exactly.
    void hostileNamesAndTexts_data()
    {
        // A 10000-character line, used for the name, the message, the typed command and, cut to
        // 50, the save name.
        const QString longLine(10000, u'x');
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saveName");
        // Text that would break SQL built by pasting; it must be stored and replayed as given.
        QTest::newRow("quotes") << QStringLiteral("Bob's \"best\" walk; DROP TABLE Words; --")
                                << QStringLiteral("It's \"loud\" -- ' OR 1=1") << QStringLiteral("ring \"'")
                                << QStringLiteral("a'b\"c");
        QTest::newRow("line breaks") << QStringLiteral("two\r\nlines\rand\nmore") << QStringLiteral("Ding\r\nDong\rDang\nDung")
                                     << QStringLiteral("ring") << QStringLiteral("x");
        QTest::newRow("long lines") << longLine << QStringLiteral("A%1B").arg(longLine) << QStringLiteral("ring ") + longLine
                                    << longLine.left(50);
        QTest::newRow("unicode") << QStringLiteral("Wälk 🐉 ß İ") << QStringLiteral("Glöckchen 🔔\t tab")
                                 << QStringLiteral("ring 🐉") << QStringLiteral("Späť");
    }
    void hostileNamesAndTexts()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(QString, typed);
        QFETCH(QString, saveName);
        const QString file = newGame();
        // The message is bound as a parameter, so its quotes and line breaks reach the table
        // unchanged.
        AdventureFile::open(file)->Execute(QStringLiteral("UPDATE Messages SET msg_text = ? WHERE msg_id = 1"), {message});
        // Turns: 0 opening, 1 the typed line, 2 "save" with the text answer before it, 3 "ring"
        // showing the message.
        const QStringList lines = {typed, QStringLiteral("?text ") + saveName, QStringLiteral("save"), QStringLiteral("ring")};
        const qint64 id = recordAndStore(file, name, lines);
        const ::Walkthrough::Walkthrough w = stored(file, id);
        QCOMPARE(w.name, name);
        QCOMPARE(w.turns[1].command, typed);
        QCOMPARE(w.turns[2].answers, QStringList{QStringLiteral("?text ") + saveName});
        // Only the message's first two characters are looked for in the ring turn's text.
        QVERIFY(w.turns[3].approved.contains(message.left(2)));
        const RunResult result = check(file, w);
        QVERIFY2(result.passed(), qPrintable(QString::number(result.firstFailure())));
        // idOf finds the walkthrough by its exact stored name.
        QCOMPARE(*Store::idOf(*AdventureFile::open(file), name), id);
    }

    // A walkthrough whose stored steps make no sense is refused with a reason, never played.
    void damagedStepsRefused_data()
    {
        // Each step is written as kind, a bar, then the command, for example "answer|?yes".
        QTest::addColumn<QStringList>("steps"); // kind|command, in step order
        QTest::addColumn<QString>("reason");
        QTest::newRow("no opening") << QStringList{QStringLiteral("line|look")} << QStringLiteral("its opening is not its first turn.");
        QTest::newRow("two openings") << QStringList{QStringLiteral("start|"), QStringLiteral("start|")}
                                      << QStringLiteral("its opening is not its first turn.");
        QTest::newRow("no steps") << QStringList{} << QStringLiteral("it has no opening.");
        QTest::newRow("answers after the last line")
            << QStringList{QStringLiteral("start|"), QStringLiteral("answer|?yes")} << QStringLiteral("its last answers belong to no turn.");
        QTest::newRow("an answer that is no answer")
            << QStringList{QStringLiteral("answer|yes"), QStringLiteral("start|")} << QStringLiteral("step 0 is an answer that is not a \"?\" line.");
        QTest::newRow("an unknown kind") << QStringList{QStringLiteral("start|"), QStringLiteral("jump|x")}
                                         << QStringLiteral("step 1 is of an unknown kind.");
    }
    void damagedStepsRefused()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, reason);
        const QString file = newGame();
        const ConnectionPtr cn = AdventureFile::open(file);
        // Tables as another program might have left them: without the checks.
        cn->Execute(QStringLiteral("CREATE TABLE Walkthroughs(wlk_id INTEGER PRIMARY KEY, wlk_name TEXT, wlk_seed INTEGER, "
                                   "wlk_recorded TEXT, wlk_approved TEXT)"));
        cn->Execute(QStringLiteral("CREATE TABLE WalkthroughSteps(wlk_id INTEGER, stp_no INTEGER, stp_kind TEXT, "
                                   "stp_command TEXT, stp_text TEXT)"));
        cn->Execute(QStringLiteral("INSERT INTO Walkthroughs VALUES (1, 'bad', 1, '', '')"));
        // Steps are numbered 0, 1, 2 in list order; section splits each entry at its first bar
        // into kind and command.
        for (qsizetype i = 0; i < steps.size(); ++i)
            cn->Execute(QStringLiteral("INSERT INTO WalkthroughSteps VALUES (1, ?, ?, ?, '')"),
                        {i, steps[i].section(u'|', 0, 0), steps[i].section(u'|', 1)});
        const Store::Loaded damaged = Store::load(*cn, 1);
        QCOMPARE(damaged.outcome, Store::Outcome::Damaged);
        QCOMPARE(damaged.reason, QStringLiteral("Walkthrough \"bad\" is damaged: ") + reason);
        // An id with no row loads as Gone with its own message.
        const Store::Loaded gone = Store::load(*cn, 2);
        QCOMPARE(gone.outcome, Store::Outcome::Gone);
        QCOMPARE(gone.reason, QStringLiteral("The walkthrough no longer exists."));
    }

    void scriptsMakeTurns()
    {
        QStringList warnings;
        // turnsOfScript attaches answers to the next typed line, leaves out unreadable answers and
        // trailing answers with a warning for each, and adds an empty opening turn.
        const QList<Turn> turns = turnsOfScript({QStringLiteral("?yes"), QStringLiteral("?text a b "), QStringLiteral("look"),
                                                 QStringLiteral("?what"), QStringLiteral("n"), QStringLiteral("?no")},
                                                &warnings);
        QCOMPARE(turns.size(), 3);
        QCOMPARE(turns[0].command, QString());
        // Both leading answers go to "look", and the trailing blank of the text answer is kept.
        QCOMPARE(turns[1].answers, (QStringList{QStringLiteral("?yes"), QStringLiteral("?text a b ")}));
        QCOMPARE(turns[1].command, QStringLiteral("look"));
        // The final "?no" follows the last line, so "n" keeps no answers.
        QCOMPARE(turns[2].answers, QStringList{});
        QCOMPARE(warnings, (QStringList{QStringLiteral("\"?what\" names no answer; it is left out."),
                                        QStringLiteral("The answers after the last line answer nothing; they are left out.")}));
    }

    void answerNotationRoundTrips_data()
    {
        QTest::addColumn<QString>("line");
        // Each answer line, including text answers with blanks and a bare "?choose", must parse
        // and be written back exactly.
        for (const char* l : {"?yes", "?no", "?ok", "?cancel", "?abort", "?retry", "?ignore", "?text  two  blanks ",
                              "?text ", "?choose Saved game", "?choose"})
            QTest::newRow(l) << QString::fromLatin1(l);
    }
    void answerNotationRoundTrips()
    {
        QFETCH(QString, line);
        const std::optional<BoxAnswer> a = parseAnswer(line);
        QVERIFY(a);
        QCOMPARE(answerLine(*a), line);
        // Without the leading "?" the same text is not an answer.
        QVERIFY(!parseAnswer(line.mid(1)));
    }

    void diffsOfTurnTexts()
    {
        // Identical texts give an empty diff.
        QCOMPARE(unifiedDiff(QStringLiteral("a\r\nb\r\n"), QStringLiteral("a\r\nb\r\n")), QString());
        // "a\r\nb\r\nc\r\n" splits into four lines, the last one empty, so the hunk covers four
        // lines on each side and ends with an unchanged empty line.
        QCOMPARE(unifiedDiff(QStringLiteral("a\r\nb\r\nc\r\n"), QStringLiteral("a\r\nB\r\nc\r\n")),
                 QStringLiteral("--- approved\n+++ today\n@@ -1,4 +1,4 @@\n a\n-b\n+B\n c\n \n"));
        // Texts whose lines match but whose line breaks differ get a note instead of a hunk.
        QCOMPARE(unifiedDiff(QStringLiteral("a\r\nb"), QStringLiteral("a\nb")),
                 QStringLiteral("--- approved\n+++ today\n(the lines are the same; their line breaks differ)\n"));
        // A lost final line break shows as a line.
        QCOMPARE(diffLines(QStringLiteral("a\r\n"), QStringLiteral("a")).approvedChanged, (QList<bool>{false, true}));

        // Texts of many lines that differ everywhere are compared in bounded work.
        QString many, other;
        // 30000 lines on each side that never match, for example "0" against "-1", so every line
        // is a change.
        for (int i = 0; i < 30000; ++i) {
            many += QString::number(i) + QStringLiteral("\r\n");
            other += QString::number(-i - 1) + QStringLiteral("\r\n");
        }
        const LineDiff d = diffLines(many, other);
        QCOMPARE(d.approvedChanged.count(true), 30000);
        const QString whole = unifiedDiff(many, other);
        // The diff reaches both sides' last lines, 29999 removed and -30000 added.
        QVERIFY(whole.contains(QStringLiteral("\n-29999\n")) && whole.contains(QStringLiteral("\n+-30000\n")));
    }

    // The text format writes and reads the tables by the columns the store describes: they
    // are the tables the store makes, column for column, in order.
    void describedTablesAreTheTablesMade()
    {
        const ConnectionPtr cn = AdventureFile::open(newGame());
        // Creates the walkthrough tables, then compares each table's columns, in column order,
        // with what Store::tables describes.
        Store::ensureTables(*cn);
        QCOMPARE(Store::tables().size(), 2);
        for (const Store::Table& table : Store::tables()) {
            RowReader made = cn->read(QStringLiteral("SELECT name, type, \"notnull\", pk FROM pragma_table_info(?) ORDER BY cid"),
                                      {table.name});
            for (const Store::Column& column : table.columns) {
                QVERIFY2(made.next(), qPrintable(table.name + QStringLiteral(" lacks ") + column.name));
                QCOMPARE(made.value(0).toString(), column.name);
                // Each described column is INTEGER when marked integer, otherwise TEXT.
                QCOMPARE(made.value(1).toString(), column.integer ? QStringLiteral("INTEGER") : QStringLiteral("TEXT"));
                // A key's own column is never null, whether or not it says so.
                QCOMPARE(made.value(2).toBool() || made.value(3).toInt() > 0, column.notNull);
            }
            // After the described columns, the made table must have none left over.
            QVERIFY2(!made.next(), qPrintable(table.name + QStringLiteral(" has a column the store does not describe")));
        }
    }
};

// Runs the tests without creating a GUI application.
QTEST_GUILESS_MAIN(TestWalkthroughs)
#include "tst_walkthroughs.moc"
