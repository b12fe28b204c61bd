/*
 * Runs the tw-tool program end to end as a child process, checking its standard output, standard
 * error, exit code and the files it leaves behind. Most tests first build an adventure with
 * `create` and fill its tables through an AdventureFile connection. They then drive one command
 * (play, import, verify, check, record, test, export, import-text, release-web, play-web, explore
 * or map) through the helper run, which feeds standard input and limits each run to a minute. The
 * member folder `dir` lasts as long as the test object, so files named in it outlive a single test
 * function or data row. Tests that need a folder of their own make a local QTemporaryDir instead.
 */
#include "Common/Format/AdventureFile.h"
#include "Common/Version.h"
#include "Support/TestPaths.h"
#include "tools/MapAdventures.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <QTest>
#include <QProcessEnvironment>
#include <QXmlStreamAttributes>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

// The headless runner end to end: a created adventure, then a whole game played from a script.
class TestTwTool : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // Path of the tw-tool program as TestPaths finds it. Every run through the helper starts it,
    // and the release tests copy this same binary into a prefix of their own.
    static QString tool() { return TestPaths::program(QStringLiteral("tw-tool")); }

    // Starts the tool with args, writes all of input to it, then closes its standard input so that
    // a scripted session meets end of file once its lines run out. When err or rc is null, that
    // stream or exit code is dropped. When the tool did not finish in time or did not exit
    // normally, *rc is -1. No test expects -1, so a hang or a crash fails the comparison instead
    // of matching a real exit code from 0 to 3.
    static QByteArray run(const QStringList& args, const QByteArray& input, QByteArray* err = nullptr, int* rc = nullptr)
    {
        QProcess p;
        // When the program does not start, waitForFinished below returns false, so this case also
        // ends with rc set to -1.
        p.start(tool(), args);
        // The whole script goes in before any waiting. This leaves the tool to read it at its own
        // pace, one command or box answer per line.
        p.write(input);
        p.closeWriteChannel();
        // A run that does not end is a failure of its own, never a hung test.
        const bool finished = p.waitForFinished(60000);
        // A run that outlasts the limit is killed and waited for again. Its partial output is
        // still read, so the test can print what the run said before it hung.
        if (!finished) {
            p.kill();
            p.waitForFinished();
        }
        if (err)
            *err = p.readAllStandardError();
        if (rc)
            *rc = finished && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        // Standard output is returned even on failure, so a test can pass it to QVERIFY2 as the
        // message explaining what went wrong.
        return p.readAllStandardOutput();
    }

private slots:
    // The one version number, as CMake sets it; anything after --version is a usage error.
    void versionIsTheProjects()
    {
        // Starts at -1 so that a run which never reports its code cannot match the 0 the test
        // expects.
        int rc = -1;
        // The whole output is compared byte for byte: the program name, one space, Version::Text
        // and a single newline, with nothing more.
        QCOMPARE(run({QStringLiteral("--version")}, {}, nullptr, &rc),
                 QByteArray("tw-tool ") + QByteArray(Version::Text) + '\n');
        QCOMPARE(rc, 0);
        QByteArray err;
        // One extra argument after --version is enough to turn the call into a usage error.
        run({QStringLiteral("--version"), QStringLiteral("x")}, {}, &err, &rc);
        // Exit 2 is the code these tests use throughout for wrong usage. It is distinct from 1,
        // which means a command was understood but failed.
        QCOMPARE(rc, 2);
        // The usage text on standard error names the only accepted form of the call.
        QVERIFY(err.contains("tw-tool --version"));
    }

    // A second create on the same path must fail with 1. The first create has to succeed and leave
    // a file that opens as an adventure.
    void createRefusesAnExistingFile()
    {
        const QString file = dir.filePath(QStringLiteral("once.sk"));
        int rc = -1;
        run({QStringLiteral("create"), file}, {}, nullptr, &rc);
        QCOMPARE(rc, 0);
        // Checks that the file create left can be opened as an adventure, not merely that some
        // file exists at that path.
        QVERIFY(AdventureFile::open(file)->isOpen());
        // Only the exit code is checked here. The next assertion shows the refusal, and the file
        // made by the first create is left in place.
        run({QStringLiteral("create"), file}, {}, nullptr, &rc);
        QCOMPARE(rc, 1);
    }

    // Builds a one-room game with a cloak, then plays a script that saves, changes the state,
    // restores and finishes. The test then checks that the restored state is the saved one.
    void wholeGame()
    {
        // The adventure lives in the shared folder; no other test uses the name game.sk there.
        const QString file = dir.filePath(QStringLiteral("game.sk"));
        run({QStringLiteral("create"), file}, {});
        {
            // The connection exists only inside this block, so it goes out of scope before the
            // tool opens the same file.
            ConnectionPtr cn = AdventureFile::open(file);
            // Adds location 0 and object 1 with the name 'cloa', which starts in location 0. Also
            // adds word 50 ('cloa') and word 60 ('fini'), three events that act on word 50 with
            // get, wear and drop actions, and one event on word 60 whose action is 'end'. The
            // script types "cloak" and "finish", yet these match the stored 'cloa' and 'fini'.
            for (const char* sql : {
                     "INSERT INTO Locations (loc_id, loc_desc) VALUES (0, 'A cellar.')",
                     "INSERT INTO Objects (obj_id, obj_desc, obj_name, obj_startloc) VALUES (1, 'a cloak', 'cloa', 0)",
                     "INSERT INTO Words VALUES (50, 'cloa')",
                     "INSERT INTO Words VALUES (60, 'fini')",
                     "INSERT INTO Events (evt_word1no, evt_word2no, evt_action) VALUES (100, 50, 'get 1 ok')",
                     "INSERT INTO Events (evt_word1no, evt_word2no, evt_action) VALUES (103, 50, 'wear 1 ok')",
                     "INSERT INTO Events (evt_word1no, evt_word2no, evt_action) VALUES (101, 50, 'drop 1 ok')",
                     "INSERT INTO Events (evt_word1no, evt_word2no, evt_action) VALUES (60, 255, 'end')",
                 })
                cn->Execute(QString::fromLatin1(sql));
        }
        // Message boxes are reported on standard error, so that stream is kept for the last two
        // checks.
        QByteArray err;
        // Each "?" line is queued as the answer to the next box. "?text Cellar" is used by save,
        // "?no" by quit and "?choose Cellar" by load. So the script runs: get, wear, save as
        // Cellar, drop, refuse to quit, quit again (refused, so play goes on), load Cellar, list
        // the inventory, finish.
        const QByteArray out = run({QStringLiteral("play"), file},
                                   "get cloak\nwear cloak\n?text Cellar\nsave\ndrop cloak\n?no\nquit\n"
                                   "?choose Cellar\nload\ni\nfinish\n",
                                   &err);
        const QString story = QString::fromUtf8(out);
        // Before any command, the opening description lists the cloak as lying in the cellar. The
        // whole story is printed if this fails.
        QVERIFY2(story.contains(QStringLiteral("A cellar.\nI can also see:\na cloak\n")), qPrintable(story));
        // The save box was answered with the name Cellar, and the game reports saving under that
        // name.
        QVERIFY(story.contains(QStringLiteral("Game has been saved as Cellar\n")));
        // The load box was answered with the same name, so the restore finds the save made above.
        QVERIFY(story.contains(QStringLiteral("Game Cellar loaded")));
        // Restored: worn again, not lying in the cellar.
        QVERIFY2(story.contains(QStringLiteral("[i]\nI have with me:\na cloak(worn)\n")), qPrintable(story));
        // Each command is echoed in brackets. The 'end' action on the finish command asks whether
        // to play again.
        QVERIFY(story.contains(QStringLiteral("[finish]\nWould you like another go?\n")));
        // The quit box appears on standard error with its title and its question.
        QVERIFY(err.contains("[box] Quit: Are you sure?"));
        // The name box used by save and load appears on standard error with its title.
        QVERIFY(err.contains("[box] Taleweave: Please type the name of your saved game"));
    }

    // "?choose" without a name closes the chooser unanswered: the restore ends at once, and
    // the lines after it still play.
    void emptyChoiceEndsTheRestore()
    {
        // The file exists only for this test; it needs one location for play to start.
        const QString file = dir.filePath(QStringLiteral("choose.sk"));
        run({QStringLiteral("create"), file}, {});
        {
            ConnectionPtr cn = AdventureFile::open(file);
            // A single location is enough, since the script only saves, restores and lists the
            // inventory.
            cn->Execute(QStringLiteral("INSERT INTO Locations (loc_id, loc_desc) VALUES (0, 'A cellar.')"));
        }
        QByteArray err;
        int rc = -1;
        // Saves under Cellar, then gives the chooser an empty answer before load. The restore ends
        // without loading anything, and the i command after it must still run.
        const QByteArray out =
            run({QStringLiteral("play"), file}, "?text Cellar\nsave\n?choose\nload\ni\n", &err, &rc);
        // An unanswered chooser is not an error: the whole script ends with 0.
        QCOMPARE(rc, 0);
        const QString story = QString::fromUtf8(out);
        QVERIFY2(story.contains(QStringLiteral("Game has been saved as Cellar\n")), qPrintable(story));
        // No "loaded" anywhere in the story: the empty choice restored nothing.
        QVERIFY(!story.contains(QStringLiteral("loaded")));
        // The inventory command after the abandoned restore was still echoed and run.
        QVERIFY2(story.contains(QStringLiteral("[i]\n")), qPrintable(story));
        // The bare "?choose" is accepted as a valid empty answer, not reported as an answer the
        // tool does not know.
        QVERIFY(!err.contains("unknown answer"));
    }

    // A listing imported headless, then played: its first turns run in the engine.
    void importThenPlay()
    {
        // Made empty with create, then filled only by the import below.
        const QString file = dir.filePath(QStringLiteral("imported.sk"));
        run({QStringLiteral("create"), file}, {});
        int rc = -1;
        // The fixture is a listing whose record counts appear in the summary checked below.
        const QString listing = TestPaths::fixture(QStringLiteral("listing-today-layout.txt"));
        // Import takes the listing first, then the adventure it writes into.
        const QByteArray summary = run({QStringLiteral("import"), listing, file}, {}, nullptr, &rc);
        QCOMPARE(rc, 0);
        // The counts are those of the fixture: 2 locations, 4 objects, 2 events, 1 status entry, 2
        // messages. Later lines of the summary, such as a note on a backup, are allowed.
        QVERIFY2(summary.startsWith("Import Complete\n\nLocations Imported: 2\nObjects Imported: 4\n"
                                    "Events Imported: 2\nStatus Imported: 1\nMessages Imported: 2\n"),
                 summary.constData());
        // Moves the start to location 1. The first description printed is then the cave, and
        // "nort" leads to the meadow.
        AdventureFile::open(file)->Execute(QStringLiteral("UPDATE Sys SET sys_startlocation = 1"));
        const QByteArray story = run({QStringLiteral("play"), file}, "nort\nsout\n");
        // The meadow follows the echoed "nort". The index must be above 0 because the opening cave
        // description comes first.
        const qsizetype north = story.indexOf("[nort]\nYou stand in a sunny meadow.");
        QVERIFY2(story.indexOf("You are in a dark cave.") >= 0 && north > 0, story.constData());
        // The search starts at the meadow, so only a cave description after it counts, namely the
        // one printed for "sout".
        QVERIFY2(story.indexOf("[sout]\nYou are in a dark cave.", north) > north, story.constData());

        // Verify exits 0 even when it finds things to warn about. Its log starts with a finding on
        // object 2 of the import and ends with the warning count.
        const QByteArray log = run({QStringLiteral("verify"), file}, {}, nullptr, &rc);
        QCOMPARE(rc, 0);
        QVERIFY2(log.startsWith("Verify Started...\n\n[Objects] - Object [2]") && log.endsWith("warning(s)\n"),
                 log.constData());
    }

    // The listing of a small game, with "any word" events, an empty message and an empty
    // system message: imported, it verifies with no warning and plays without an error box.
    void importedGameVerifiesClean()
    {
        // An adventure of its own; the import fills it completely.
        const QString file = dir.filePath(QStringLiteral("small.sk"));
        run({QStringLiteral("create"), file}, {});
        int rc = -1;
        const QString listing = TestPaths::fixture(QStringLiteral("listing-small-game.txt"));
        const QByteArray summary = run({QStringLiteral("import"), listing, file}, {}, nullptr, &rc);
        QCOMPARE(rc, 0);
        // The summary goes on past the counts with a note that starts with "Important.", and the
        // test requires it to be there.
        QVERIFY2(summary.startsWith("Import Complete\n\nLocations Imported: 3\nObjects Imported: 3\n"
                                    "Events Imported: 12\nStatus Imported: 1\nMessages Imported: 4\nImportant."),
                 summary.constData());
        // The exact log below has an empty body between the opening and closing lines: this import
        // leaves nothing for verify to report.
        const QByteArray log = run({QStringLiteral("verify"), file}, {}, nullptr, &rc);
        QCOMPARE(rc, 0);
        // "There were 0 warning(s)" with nothing before it is the whole proof that the import left
        // nothing to warn about.
        QCOMPARE(log, QByteArray("Verify Started...\n\n\nVerify Complete...\nThere were 0 warning(s)\n"));

        QByteArray err;
        // help, get lamp and i are enough to show that the imported events run.
        const QByteArray story = run({QStringLiteral("play"), file}, "help\nget lamp\ni\n", &err, &rc);
        QCOMPARE(rc, 0);
        // No error box on standard error during these three turns.
        QVERIFY2(!err.contains("[box] Error"), err.constData());
        // After the echoed "[i]" comes an empty line, then the lamp. Only the inventory can print
        // the lamp there.
        QVERIFY2(story.contains("[i]\n\nA brass lamp\n"), story.constData());
    }

    // A play that could not begin is no success: it ends with 1 and says why.
    void playRefusesWhatDoesNotOpen_data()
    {
        // Each row gives the file's content and a piece of text that standard error must contain.
        QTest::addColumn<QByteArray>("content"); // empty: no file at all
        QTest::addColumn<QByteArray>("reason");
        // No file at the path: the error says the path does not exist.
        QTest::newRow("missing") << QByteArray() << QByteArray("does not exist");
        // A text file where an adventure should be. Only the tool's prefix is required, so any
        // message about the failed open passes.
        QTest::newRow("a text file") << QByteArray("get lamp\n") << QByteArray("tw-tool: ");
    }

    // Both rows share one path in the shared folder. The file is removed first, so a row without
    // content really has no file.
    void playRefusesWhatDoesNotOpen()
    {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, reason);
        const QString file = dir.filePath(QStringLiteral("not-an-adventure.sk"));
        // Removes what an earlier row wrote; removing a file that is not there does nothing.
        QFile::remove(file);
        // An empty content means the file is deliberately left missing.
        if (!content.isEmpty()) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        QByteArray err;
        int rc = -1;
        // An inventory command is given so that a play that did start would print something.
        const QByteArray story = run({QStringLiteral("play"), file}, "i\n", &err, &rc);
        // The tool ends with 1 instead of starting a game it cannot open.
        QCOMPARE(rc, 1);
        QVERIFY2(err.contains(reason), err.constData());
        // Nothing reached standard output: not even an opening description was printed.
        QVERIFY(story.isEmpty());
    }

    // `check` prints the verifier's log unchanged, then the further checks with their total;
    // a file that cannot be opened ends with 1.
    void checkFollowsTheVerifierLog()
    {
        // Two rooms joined by a way up and a way down, a word in capitals, and an event on the
        // verb u. This is just enough to produce the two findings that only check reports.
        const QString file = dir.filePath(QStringLiteral("trap.sk"));
        run({QStringLiteral("create"), file}, {});
        {
            ConnectionPtr cn = AdventureFile::open(file);
            // Location 0 has exit 'u 1' up to location 1, and location 1 has 'd 0' back down.
            cn->Execute(QStringLiteral("INSERT INTO Locations (loc_id, loc_desc, loc_exit1) VALUES (0, 'Stairs.', 'u 1')"));
            cn->Execute(QStringLiteral("INSERT INTO Locations (loc_id, loc_desc, loc_exit1) VALUES (1, 'A loft.', 'd 0')"));
            // Word 60 is written in capitals, which the further checks report.
            cn->Execute(QStringLiteral("INSERT INTO Words VALUES (60, 'KEY')"));
            // An event written with the words 'u' and '_'. The exit 'u 1' of location 0 claims the
            // same verb first.
            cn->Execute(QStringLiteral("INSERT INTO Events (evt_word1, evt_word2, evt_action) VALUES ('u', '_', 'at 0 done')"));
        }
        int rc = -1;
        // Runs verify on its own first, so the check log can be compared with it.
        const QByteArray verifyLog = run({QStringLiteral("verify"), file}, {}, nullptr, &rc);
        QCOMPARE(rc, 0);
        const QByteArray log = run({QStringLiteral("check"), file}, {}, nullptr, &rc);
        QCOMPARE(rc, 0);
        // chopped(1) drops the final newline of the verifier's log. The check log then continues
        // with an empty line and its own heading, so check adds nothing inside the verifier's
        // part.
        QVERIFY2(log.startsWith(verifyLog.chopped(1) + "\n\nFurther checks\n\n"), log.constData());
        QVERIFY2(log.contains("\n[Vocab] - Word [60] - [KEY] has capitals"), log.constData());
        // The shadowed event is named by the number the tool gives it. The exit is quoted as it is
        // stored.
        QVERIFY2(log.contains("\n[Events] - Event [6] - verb [u] is taken first by the exit [u 1] of location [0]"),
                 log.constData());
        // Exactly two findings, the capitals and the shadowed verb, and the total closes the log.
        QVERIFY2(log.endsWith("\nFurther checks complete...\nThere were 2 further finding(s)\n"), log.constData());
        // Checking a file that is not there ends with 1.
        run({QStringLiteral("check"), dir.filePath(QStringLiteral("none.sk"))}, {}, nullptr, &rc);
        QCOMPARE(rc, 1);
    }

    // A listing in which nothing of an adventure is found is refused: the file stays byte for
    // byte, with no backup. The second is what the outside tool writes when it fails without
    // its switch for older games: a carry limit and the tables' headings.
    void listingWithoutRecordsIsRefused_data()
    {
        // When fullAdventure is true, the refused import targets a copy of the demo; when false, a
        // freshly created empty adventure.
        QTest::addColumn<bool>("fullAdventure");
        QTest::addColumn<QByteArray>("listing");
        // A listing that holds only the exporting tool's error message and a hint.
        QTest::newRow("the tool's error message") << false
            << QByteArray("Descrivo 0.6\nThe snapshot could not be read.\nTry including the -L option.\n");
        // A listing with a carry limit and the headings of the tables but no records under them.
        // It targets the full demo, so a wrongly started import would have something to destroy.
        QTest::newRow("a carry limit and the tables' headings") << true
            << QByteArray("Listing of a snapshot\n\n6a00: Player can carry   4 objects\n\n6a10: Response [Event] table\n\n"
                          "6b10: Process [Status] table\n\nObjects.\n");
    }

    // Runs in a folder of its own so that the absence of a backups folder shows something.
    void listingWithoutRecordsIsRefused()
    {
        QFETCH(bool, fullAdventure);
        QFETCH(QByteArray, listing);
        QTemporaryDir work;
        const QString file = work.filePath(QStringLiteral("kept.sk"));
        if (fullAdventure) {
            // Starts from the demo file built with the project.
            QVERIFY(QFile::copy(TestPaths::demo(), file));
            // Makes the copy readable and writable by its owner, whatever permissions it came
            // with, so the import could write to it if it tried.
            QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        } else {
            run({QStringLiteral("create"), file}, {});
        }
        const QString listingFile = work.filePath(QStringLiteral("listing.txt"));
        QFile l(listingFile);
        QVERIFY(l.open(QIODevice::WriteOnly));
        l.write(listing);
        l.close();
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file's bytes before the import, compared after it.
        const QByteArray before = f.readAll();
        f.close();
        QByteArray err;
        int rc = -1;
        // The listing file comes first, the adventure second.
        const QByteArray out = run({QStringLiteral("import"), listingFile, file}, {}, &err, &rc);
        QCOMPARE(rc, 1);
        // The refusal writes nothing to standard output, and a single line of error.
        QCOMPARE(out, QByteArray());
        // The whole standard error, compared exactly.
        QCOMPARE(err, QByteArray("tw-tool: No adventure records were found in this listing; nothing was changed.\n"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The adventure is unchanged byte for byte.
        QCOMPARE(f.readAll(), before);
        // No backups folder was made. The backup would otherwise be taken before the records are
        // parsed.
        QVERIFY(!QFileInfo::exists(work.filePath(QStringLiteral("kept.backups"))));
    }

    // The import backs the adventure up first, as the IDE does, and says where; --no-backup
    // leaves it out; a backup that cannot be made stops the import.
    void importBacksUpFirst_data()
    {
        // One row per outcome: a normal backup, --no-backup, and a backup that cannot be made.
        QTest::addColumn<QString>("how");
        QTest::newRow("backed up") << QStringLiteral("backup");
        QTest::newRow("--no-backup") << QStringLiteral("none");
        QTest::newRow("the backup fails") << QStringLiteral("fails");
    }

    // Imports the fixture listing over a copy of the demo, with a backup, without one, or with a
    // backup that cannot be made.
    void importBacksUpFirst()
    {
        QFETCH(QString, how);
        // Each row gets its own file, such as backed-none.sk, and its own backups folder, so no
        // row sees another's backup.
        const QString file = dir.filePath(QStringLiteral("backed-%1.sk").arg(how));
        QVERIFY(QFile::copy(TestPaths::demo(), file));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        // The tool keeps backups in a folder named after the adventure with .backups in place of
        // .sk.
        const QString folder = dir.filePath(QStringLiteral("backed-%1.backups").arg(how));
        // For the failing row, a plain file is created where the backups folder must go, so the
        // folder cannot be created.
        if (how == u"fails") {
            QFile inTheWay(folder);
            QVERIFY(inTheWay.open(QIODevice::WriteOnly));
        }
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        // The same listing as in importThenPlay, imported over the whole demo.
        QStringList args{QStringLiteral("import"), TestPaths::fixture(QStringLiteral("listing-today-layout.txt")), file};
        if (how == u"none")
            args << QStringLiteral("--no-backup");
        QByteArray err;
        int rc = -1;
        // A failed backup has to stop the import before anything is written.
        const QByteArray out = run(args, {}, &err, &rc);
        if (how == u"fails") {
            QCOMPARE(rc, 1);
            QCOMPARE(out, QByteArray());
            // The error names the backup that could not be made and says nothing was changed.
            QVERIFY2(err.contains("No backup of") && err.contains("Without a backup nothing was changed."), err.constData());
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), before);
            return;
        }
        QCOMPARE(rc, 0);
        QVERIFY2(out.startsWith("Import Complete\n"), out.constData());
        // Counts only .sk files, so the check holds however the tool names each backup.
        const QStringList backups = QDir(folder).entryList({QStringLiteral("*.sk")}, QDir::Files);
        if (how == u"none") {
            // --no-backup leaves no backup in the folder and says nothing about one.
            QVERIFY(backups.isEmpty());
            QVERIFY2(!out.contains("backed up"), out.constData());
            return;
        }
        // Exactly one backup: the import makes one copy, not one per table.
        QCOMPARE(backups.size(), 1);
        const QString backup = QDir(folder).filePath(backups.first());
        // The summary ends by naming the backup's path with native separators, followed by a
        // newline.
        QVERIFY2(out.endsWith("The adventure as it was is backed up in " + QDir::toNativeSeparators(backup).toUtf8() + '\n'),
                 out.constData());
        // The backup is opened as an adventure and must hold the demo's events, counted against
        // the demo itself, which is opened read-only.
        ConnectionPtr cn = AdventureFile::open(backup);
        ConnectionPtr original = Connection::openReadOnly(TestPaths::demo());
        const QString events = QStringLiteral("SELECT count(*) FROM Events");
        QCOMPARE(cn->scalar(events).toInt(), original->scalar(events).toInt());
    }

    // A backups folder that cannot be written is named as the cause, not as a database that
    // does not open. The superuser writes any folder, so it runs the tool as another user.
    void aReadOnlyBackupsFolderIsNamed()
    {
        // The command is the tool itself, unless the test runs as the superuser.
        QStringList command{tool()};
        // The superuser can write into any folder, so a read-only folder stops nothing for it.
        if (::geteuid() == 0) {
            const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
            if (setpriv.isEmpty())
                QSKIP("the superuser writes any folder, and setpriv is not there to run as another user");
            // setpriv changes the real and effective user and group ids to 65534 and clears the
            // extra groups before starting the tool.
            command = QStringList{setpriv, QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                  QStringLiteral("--clear-groups"), tool()};
        }
        // A folder of its own, which the other user must be able to enter.
        QTemporaryDir shared;
        // The Qt permission flags have four hex digits: owner, user, group and other. 0x7777 gives
        // read, write and execute to all four, so the other user can reach the file.
        QFile::setPermissions(shared.path(), QFileDevice::Permissions(0x7777));
        const QString file = QDir(shared.path()).filePath(QStringLiteral("ro.sk"));
        run({QStringLiteral("create"), file}, {});
        // 0x6666 is read and write for all four, so the other user can open and write the
        // adventure itself.
        QFile::setPermissions(file, QFileDevice::Permissions(0x6666));
        const QString folder = QDir(shared.path()).filePath(QStringLiteral("ro.backups"));
        QVERIFY(QDir().mkdir(folder));
        // 0x5555 is read and execute for all four: the folder can be entered and listed, but
        // nothing can be created in it.
        QFile::setPermissions(folder, QFileDevice::Permissions(0x5555));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();

        // A QProcess of its own, because the program to start is setpriv when the test runs as the
        // superuser.
        QProcess p;
        p.start(command.first(), command.mid(1) + QStringList{QStringLiteral("import"),
                                                              TestPaths::fixture(QStringLiteral("listing-today-layout.txt")), file});
        // The import reads no standard input; closing it keeps the tool from waiting for input.
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(60000));
        const QByteArray err = p.readAllStandardError();
        // The folder is made writable again before any check, so that the temporary folder can be
        // removed even when a check below fails or the test is skipped.
        QFile::setPermissions(folder, QFileDevice::Permissions(0x7777));
        // Without "No backup of" on standard error, the run failed before reaching the backup. The
        // test takes that to mean the other user could not reach its files, and skips.
        if (!err.contains("No backup of"))
            QSKIP(qPrintable(QStringLiteral("the other user cannot reach the test's files: ") + QString::fromUtf8(err)));
        QCOMPARE(p.exitCode(), 1);
        // The error names the backups folder with native separators and says it cannot be written.
        QVERIFY2(err.contains("the backups folder '" + QDir::toNativeSeparators(folder).toUtf8() + "' cannot be written"),
                 err.constData());
        // The folder is named as the cause, not reported as a database the tool is unable to open.
        QVERIFY2(!err.contains("unable to open"), err.constData());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The adventure is unchanged byte for byte.
        QCOMPARE(f.readAll(), before);
    }

    // A file made under another database password is not this tool's to empty.
    void importRefusesAnotherPasswordsFile()
    {
        // The file is created under another password and then imported under the password the
        // tests normally use.
        const QString file = dir.filePath(QStringLiteral("foreign.sk"));
        // The variable is saved first, so its earlier state can be restored afterwards.
        const QByteArray saved = qgetenv("TALEWEAVE_DATABASE_PASSWORD");
        // The child process started by run inherits this environment, so the create below uses the
        // other password.
        qputenv("TALEWEAVE_DATABASE_PASSWORD", "another password");
        run({QStringLiteral("create"), file}, {});
        // A null value means the variable was unset before, which is not the same as set but
        // empty. The earlier state is restored exactly.
        if (saved.isNull())
            qunsetenv("TALEWEAVE_DATABASE_PASSWORD");
        else
            qputenv("TALEWEAVE_DATABASE_PASSWORD", saved);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        // Create wrote something, so an unchanged file really shows that the import left it alone.
        QVERIFY(!before.isEmpty());
        int rc = -1;
        // The import runs under the usual password, which does not open this file. It must end
        // with 1 and leave the file as it was.
        run({QStringLiteral("import"), TestPaths::fixture(QStringLiteral("listing-today-layout.txt")), file}, {}, nullptr, &rc);
        QCOMPARE(rc, 1);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }

    // A listing that cannot be read, or a file that is not there, fails and changes nothing.
    void failedImportLeavesTheFile()
    {
        // A fresh adventure whose bytes must survive the failed import.
        const QString file = dir.filePath(QStringLiteral("untouched.sk"));
        run({QStringLiteral("create"), file}, {});
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        int rc = -1;
        // The listing none.txt does not exist, so the import fails before touching the adventure.
        run({QStringLiteral("import"), dir.filePath(QStringLiteral("none.txt")), file}, {}, nullptr, &rc);
        QCOMPARE(rc, 1);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        // Verifying a file that is not there also ends with 1.
        run({QStringLiteral("verify"), dir.filePath(QStringLiteral("none.sk"))}, {}, nullptr, &rc);
        QCOMPARE(rc, 1);
    }

    // A copy of an adventure that a killed recording left in the temporary folder is removed
    // when the next recording starts; the recording leaves none of its own.
    void recordSweepsCopiesLeftByKilledRuns()
    {
        // A one-location adventure to record a single look in.
        const QString file = dir.filePath(QStringLiteral("swept.sk"));
        run({QStringLiteral("create"), file}, {});
        AdventureFile::open(file)->Execute(QStringLiteral("INSERT INTO Locations (loc_id, loc_desc) VALUES (0, 'A hut.')"));
        // A temporary folder of its own, which the child takes as its temporary folder through
        // TMPDIR.
        QTemporaryDir temp;
        const QDir tempDir(temp.path());
        // A folder named the way the tool names the copies it plays during a recording, as if left
        // by a recording that was killed. It holds a file with the adventure's name.
        const QString left = tempDir.filePath(QStringLiteral("taleweave-replay-00000000deadbeef"));
        QVERIFY(QDir().mkdir(left));
        QFile copy(QDir(left).filePath(QStringLiteral("swept.sk")));
        QVERIFY(copy.open(QIODevice::WriteOnly));
        copy.write("a copy");
        copy.close();
        // An unrelated folder that the sweep must leave alone.
        const QString other = tempDir.filePath(QStringLiteral("someone-elses"));
        QVERIFY(QDir().mkdir(other));

        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The tool sees this folder as its temporary folder, so both the sweep and its own copy
        // happen here.
        env.insert(QStringLiteral("TMPDIR"), temp.path());
        p.setProcessEnvironment(env);
        // Records one turn, "look", under the name "look around".
        p.start(tool(), {QStringLiteral("record"), file, QStringLiteral("look around")});
        p.write("look\n");
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        // Only the unrelated folder is left: the old copy was swept, and the run removed its own
        // copy. Hidden entries are listed too.
        QCOMPARE(tempDir.entryList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("someone-elses")});
    }

    // A walkthrough recorded from a script, then tested: it passes; after a message changes it
    // fails at the turn that prints it, with that turn's diff, in the output and the report.
    void walkthroughRecordedThenTested()
    {
        // A room where the command ring prints message 1.
        const QString file = dir.filePath(QStringLiteral("walk.sk"));
        run({QStringLiteral("create"), file}, {});
        {
            ConnectionPtr cn = AdventureFile::open(file);
            cn->Execute(QStringLiteral("INSERT INTO Locations (loc_id, loc_desc) VALUES (0, 'A cellar.')"));
            cn->Execute(QStringLiteral("INSERT INTO Words VALUES (60, 'ring')"));
            cn->Execute(QStringLiteral("INSERT INTO Messages VALUES (1, 'The bell rings.')"));
            // Word 60 is 'ring'; its event runs 'message 1', which prints "The bell rings.".
            cn->Execute(QStringLiteral("INSERT INTO Events (evt_word1no, evt_word2no, evt_action) VALUES (60, 255, 'message 1')"));
        }
        int rc = -1;
        QByteArray err;
        // The name holds <, & and quotes so that the escaping in the report can be checked later.
        // The script uses a CRLF line ending on its first line, and the seed is 9. The four turns
        // are look, ring, quit (refused by "?no") and look. "?no" answers a box and is not a turn.
        QCOMPARE(run({QStringLiteral("record"), file, QStringLiteral("bell <&> \"walk\""), QStringLiteral("--seed"), QStringLiteral("9")},
                     "look\r\nring\n?no\nquit\nlook\n", &err, &rc),
                 QByteArray("Recorded bell <&> \"walk\" (4 turns)\n"));
        QCOMPARE(rc, 0);
        // A clean recording writes nothing to standard error.
        QCOMPARE(err, QByteArray());
        // The name is taken now.
        run({QStringLiteral("record"), file, QStringLiteral("BELL <&> \"WALK\"")}, "look\n", &err, &rc);
        QCOMPARE(rc, 1);
        QVERIFY2(err.contains("already exists"), err.constData());

        // Testing all walkthroughs against the unchanged adventure passes, and reports the turn
        // count.
        QCOMPARE(run({QStringLiteral("test"), file}, {}, nullptr, &rc), QByteArray("PASS bell <&> \"walk\" (4 turns)\n"));
        QCOMPARE(rc, 0);

        // Changes message 1. Only the turn that prints it, ring, can differ now.
        AdventureFile::open(file)->Execute(QStringLiteral("UPDATE Messages SET msg_text = 'The bell tolls.'"));
        const QString report = dir.filePath(QStringLiteral("report.xml"));
        const QByteArray out = run({QStringLiteral("test"), file, QStringLiteral("--junit"), report}, {}, nullptr, &rc);
        QCOMPARE(rc, 1);
        // The first failing turn is named by its number and command. A unified diff follows,
        // labelled "approved" for the recording and "today" for this run.
        QVERIFY2(out.startsWith("FAIL bell <&> \"walk\" at turn 2 [ring]\n--- approved\n+++ today\n@@ "), out.constData());
        // The diff holds the old line as removed and the new line as added.
        QVERIFY2(out.contains("\n-The bell rings.\n+The bell tolls.\n"), out.constData());

        // The report has what the JUnit schema requires.
        QFile xml(report);
        QVERIFY(xml.open(QIODevice::ReadOnly));
        // Collects the name of every start element in order, and the attributes that the JUnit
        // schema requires on testsuite, testcase and failure.
        QXmlStreamReader r(&xml);
        QStringList elements;
        QString failureMessage, failureText, caseName;
        while (!r.atEnd()) {
            if (r.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QString name = r.name().toString();
            elements << name;
            const QXmlStreamAttributes a = r.attributes();
            if (name == QLatin1String("testsuite")) {
                // Each attribute that the schema requires on testsuite is present, even those this
                // tool has no real value for.
                for (const char* required : {"name", "tests", "failures", "errors", "time", "timestamp", "hostname", "id", "package"})
                    QVERIFY2(a.hasAttribute(QLatin1String(required)), required);
                // One walkthrough was run, it failed, and none of them ended in an error.
                QCOMPARE(a.value(QLatin1String("tests")).toString(), QStringLiteral("1"));
                QCOMPARE(a.value(QLatin1String("failures")).toString(), QStringLiteral("1"));
                QCOMPARE(a.value(QLatin1String("errors")).toString(), QStringLiteral("0"));
            } else if (name == QLatin1String("testcase")) {
                for (const char* required : {"name", "classname", "time"})
                    QVERIFY2(a.hasAttribute(QLatin1String(required)), required);
                caseName = a.value(QLatin1String("name")).toString();
            } else if (name == QLatin1String("failure")) {
                QVERIFY(a.hasAttribute(QLatin1String("type")));
                failureMessage = a.value(QLatin1String("message")).toString();
                // readElementText consumes the failure's text and its end element, so the loop
                // moves on to the next start element.
                failureText = r.readElementText();
            }
        }
        QVERIFY2(!r.hasError(), qPrintable(r.errorString()));
        // The exact order of start elements: one suite holding properties, one test case with its
        // failure, then the output streams.
        QCOMPARE(elements, (QStringList{QStringLiteral("testsuites"), QStringLiteral("testsuite"), QStringLiteral("properties"),
                                        QStringLiteral("testcase"), QStringLiteral("failure"), QStringLiteral("system-out"),
                                        QStringLiteral("system-err")}));
        // The escaped name reads back exactly as it was recorded.
        QCOMPARE(caseName, QStringLiteral("bell <&> \"walk\""));
        // The failure's message attribute is the same turn reference as on standard output.
        QCOMPARE(failureMessage, QStringLiteral("at turn 2 [ring]"));
        // The diff is inside the failure element, not only on standard output.
        QVERIFY(failureText.contains(QStringLiteral("+The bell tolls.")));
    }

    // An answer typed after the box it was meant for answers nothing: the recording ends with
    // exit 1 and the line named, and nothing is stored.
    void recordRefusesAnAnswerThatAnswersNothing()
    {
        // One location is enough for a script of two r commands and a quit.
        const QString file = dir.filePath(QStringLiteral("late.sk"));
        run({QStringLiteral("create"), file}, {});
        AdventureFile::open(file)->Execute(QStringLiteral("INSERT INTO Locations (loc_id, loc_desc) VALUES (0, 'A cellar.')"));
        int rc = -1;
        QByteArray err;
        // The answer "?no" comes after the quit it was meant for. By then the quit box has already
        // taken whatever it got, so the answer is left with no box to answer.
        const QByteArray out = run({QStringLiteral("record"), file, QStringLiteral("quit box")}, "r\nquit\n?no\nr\n", &err, &rc);
        QCOMPARE(rc, 1);
        QCOMPARE(out, QByteArray());
        // The error gives the line number in the script (3) and quotes the line itself.
        QVERIFY2(err.contains("tw-tool: Line 3 (\"?no\") answers no box"), err.constData());
        // Not even the Walkthroughs table was created. A refused recording leaves the file's
        // tables as they were.
        QCOMPARE(AdventureFile::open(file)
                     ->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'Walkthroughs'"))
                     .toInt(),
                 0);
    }

    // Exit 2 when the file, a named walkthrough or the report cannot be had.
    void walkthroughTestErrors_data()
    {
        // The paths are relative and are moved into the shared folder by the test function. Each
        // row gives the arguments and the text standard error must contain.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("says");
        const QString file = QStringLiteral("walk.sk");
        QTest::newRow("missing file") << QStringList{QStringLiteral("test"), QStringLiteral("missing.sk")} << QByteArray("does not exist");
        QTest::newRow("unknown name") << QStringList{QStringLiteral("test"), file, QStringLiteral("nobody")}
                                      << QByteArray("no walkthrough is named nobody");
        // "." becomes the shared folder itself: a report that would have to be written over a
        // folder.
        QTest::newRow("report into a folder") << QStringList{QStringLiteral("test"), file, QStringLiteral("--junit"), QStringLiteral(".")}
                                              << QByteArray("could not be written");
        // The folder missing/ does not exist, so the error ends with the system's text for that
        // case.
        QTest::newRow("report in a missing folder")
            << QStringList{QStringLiteral("test"), file, QStringLiteral("--junit"), QStringLiteral("missing/report.xml")}
            << QByteArray("could not be written: No such file or directory\n");
        // --junit followed by an empty argument counts as no report name at all.
        QTest::newRow("report without a name") << QStringList{QStringLiteral("test"), file, QStringLiteral("--junit"), QString()}
                                               << QByteArray("tw-tool: --junit needs the name of the report's file\n");
    }
    // Every row ends with 2 and names the cause on standard error.
    void walkthroughTestErrors()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, says);
        const QString file = dir.filePath(QStringLiteral("walk.sk"));
        // All rows share walk.sk, so it is created only by the first row that needs it.
        if (!QFile::exists(file))
            run({QStringLiteral("create"), file}, {});
        // Rewrites each relative path into the shared folder. The empty report name matches no
        // rule and stays empty.
        for (QString& a : args) {
            if (a.endsWith(QLatin1String(".sk")) || a == QLatin1String(".") || a.startsWith(QLatin1String("missing/")))
                a = dir.filePath(a);
        }
        int rc = -1;
        QByteArray err;
        run(args, {}, &err, &rc);
        QCOMPARE(rc, 2);
        QVERIFY2(err.contains(says), err.constData());
    }

    // Walkthroughs that the file names but whose storage is damaged are an error, never
    // "no walkthroughs" with success.
    void walkthroughStorageDamaged_data()
    {
        // Each row lists SQL that damages the walkthrough storage, and the exact error line it
        // must produce.
        QTest::addColumn<QStringList>("sql");
        QTest::addColumn<QByteArray>("says");
        // A Walkthroughs table with the columns the tool reads. It is created without the steps
        // table that belongs with it.
        const QString walkthroughs = QStringLiteral("CREATE TABLE Walkthroughs(wlk_id INTEGER PRIMARY KEY, wlk_name TEXT, "
                                                    "wlk_seed INTEGER, wlk_recorded TEXT, wlk_approved TEXT)");
        // One walkthrough row, so the file claims a walkthrough whose steps cannot be read.
        const QString one = QStringLiteral("INSERT INTO Walkthroughs VALUES (1, 'walk', 1, '', '')");
        QTest::newRow("steps missing") << QStringList{walkthroughs, one}
                                       << QByteArray("tw-tool: The file names 1 walkthrough(s), but their steps table "
                                                     "WalkthroughSteps is missing.\n");
        // WalkthroughSteps exists, but as a view that gives one start step for each walkthrough.
        QTest::newRow("steps a view") << QStringList{walkthroughs, one,
                                                     QStringLiteral("CREATE VIEW WalkthroughSteps AS SELECT wlk_id, 0 AS stp_no, "
                                                                    "'start' AS stp_kind, '' AS stp_command, '' AS stp_text "
                                                                    "FROM Walkthroughs")}
                                      << QByteArray("tw-tool: The file names 1 walkthrough(s), but their steps table "
                                                    "WalkthroughSteps is a view, not a table.\n");
        // Walkthroughs itself is a view that yields one row, with no table behind it.
        QTest::newRow("walkthroughs a view")
            << QStringList{QStringLiteral("CREATE VIEW Walkthroughs AS SELECT 1 AS wlk_id, 'walk' AS wlk_name, 1 AS wlk_seed, "
                                          "'' AS wlk_recorded, '' AS wlk_approved")}
            << QByteArray("tw-tool: The file names 1 walkthrough(s), but their table Walkthroughs is a view, not a table.\n");
    }
    // Runs test on each damaged file. It must end with 2 and give exactly the expected line, not
    // report "no walkthroughs" with success.
    void walkthroughStorageDamaged()
    {
        QFETCH(QStringList, sql);
        QFETCH(QByteArray, says);
        // Each data row gets its own file, named after the row's tag with spaces turned into
        // dashes, such as damaged-steps-missing.sk.
        const QString file = dir.filePath(QStringLiteral("damaged-%1.sk").arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-')));
        run({QStringLiteral("create"), file}, {});
        {
            // The connection ends with this block, before the tool opens the file.
            const ConnectionPtr cn = AdventureFile::open(file);
            for (const QString& statement : sql)
                cn->Execute(statement);
        }
        int rc = -1;
        QByteArray err;
        const QByteArray out = run({QStringLiteral("test"), file}, {}, &err, &rc);
        QCOMPARE(rc, 2);
        // The whole standard error is compared, so nothing else may be printed there.
        QCOMPARE(err, says);
        QCOMPARE(out, QByteArray());
    }

    // export to a file and to standard output give the same text; import-text makes the same
    // adventure back, refuses an existing file unless --force, and names the place of a fault.
    void exportAndImportText()
    {
        // A new adventure, its text in text.yaml, and a copy made from that text.
        const QString file = dir.filePath(QStringLiteral("text.sk"));
        const QString text = dir.filePath(QStringLiteral("text.yaml"));
        int rc = -1;
        run({QStringLiteral("create"), file}, {}, nullptr, &rc);
        QCOMPARE(rc, 0);
        // With "-" as the output, the text goes to standard output. It starts with the format line
        // and its number.
        const QByteArray printed = run({QStringLiteral("export"), file, QStringLiteral("-")}, {}, nullptr, &rc);
        QCOMPARE(rc, 0);
        QVERIFY(printed.startsWith("taleweave-adventure: 1\n"));
        run({QStringLiteral("export"), file, text}, {}, nullptr, &rc);
        QCOMPARE(rc, 0);
        QFile written(text);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // The file and standard output hold the same bytes.
        QCOMPARE(written.readAll(), printed);

        QByteArray err;
        // Import-text over an existing adventure without --force is refused with 1.
        run({QStringLiteral("import-text"), text, file}, {}, &err, &rc);
        QCOMPARE(rc, 1);
        QVERIFY2(err.contains("already exists. Give --force to replace it."), err.constData());

        const QString copy = dir.filePath(QStringLiteral("text-copy.sk"));
        // A new file is written without --force.
        run({QStringLiteral("import-text"), text, copy}, {}, &err, &rc);
        QCOMPARE(rc, 0);
        // The copy exports to exactly the same text, so import-text rebuilds the adventure
        // exactly.
        QCOMPARE(run({QStringLiteral("export"), copy, QStringLiteral("-")}, {}), printed);
        // With "-", the text is read from standard input, and --force allows the existing
        // adventure to be replaced.
        run({QStringLiteral("import-text"), QStringLiteral("-"), file, QStringLiteral("--force")}, printed, &err, &rc);
        QCOMPARE(rc, 0);

        const QString bad = dir.filePath(QStringLiteral("bad.sk"));
        run({QStringLiteral("import-text"), QStringLiteral("-"), bad}, "taleweave-adventure: 1\nmessages:\n  - msg_id: 1\n    msg_text: \"closed\" too soon\"\n", &err, &rc);
        QCOMPARE(rc, 1);
        // The error starts with the line and column of the fault.
        QVERIFY2(err.startsWith("tw-tool: Line 4, column 24: "), err.constData());
        // A failed import-text creates no file.
        QVERIFY(!AdventureFile::exists(bad));
    }

    // export over an existing OUT leaves it byte for byte unless --force is given, as
    // import-text does; "-" is standard output and is never refused.
    void exportRefusesAnExistingFile_data()
    {
        // "-" stands for standard output; anything else is a file name inside the test's folder.
        QTest::addColumn<QString>("out"); // "-", or a file name in the folder
        QTest::addColumn<bool>("existing");
        QTest::addColumn<bool>("force");
        QTest::addColumn<int>("exitCode");
        // An existing file without --force is refused, and its bytes are kept.
        QTest::newRow("existing, refused") << "kept.yaml" << true << false << 1;
        QTest::newRow("existing, --force") << "kept.yaml" << true << true << 0;
        QTest::newRow("new file") << "new.yaml" << false << false << 0;
        // Standard output is never treated as an existing file, with or without --force.
        QTest::newRow("standard output") << "-" << false << false << 0;
        QTest::newRow("standard output, --force") << "-" << false << true << 0;
    }

    // Each row works in its own folder, so a file from one row never exists in another.
    void exportRefusesAnExistingFile()
    {
        QFETCH(QString, out);
        QFETCH(bool, existing);
        QFETCH(bool, force);
        QFETCH(int, exitCode);
        QTemporaryDir here;
        const QString file = here.filePath(QStringLiteral("a.sk"));
        int rc = -1;
        run({QStringLiteral("create"), file}, {}, nullptr, &rc);
        QCOMPARE(rc, 0);
        // Export given only the adventure prints its text to standard output. That text is the
        // reference for what a written file must hold.
        const QByteArray text = run({QStringLiteral("export"), file}, {}, nullptr, &rc);
        QCOMPARE(rc, 0);
        const QString path = out == QLatin1String("-") ? out : here.filePath(out);
        // 25 bytes: "written by hand\n" is 16, the NUL makes 17, and "and kept" makes 25. The NUL
        // checks that the kept file is compared in full, not as a C string.
        const QByteArray before("written by hand\n\0and kept", 25);
        if (existing) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // All 25 bytes are written, so the comparison after the export covers the NUL and the
            // text after it.
            QCOMPARE(f.write(before), before.size());
        }
        QStringList args{QStringLiteral("export"), file, path};
        if (force)
            args << QStringLiteral("--force");
        QByteArray err;
        const QByteArray printed = run(args, {}, &err, &rc);
        QCOMPARE(rc, exitCode);
        // For standard output, the printed text must equal the reference.
        if (path == QLatin1String("-")) {
            QCOMPARE(printed, text);
            return;
        }
        // Writing to a file prints nothing to standard output.
        QVERIFY(printed.isEmpty());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        if (exitCode == 1) {
            // The refusal names the path with native separators in the file system's encoding, and
            // says how to override it.
            QCOMPARE(err, QByteArray("tw-tool: " + QFile::encodeName(QDir::toNativeSeparators(path))
                                     + " already exists. Give --force to replace it.\n"));
            QCOMPARE(f.readAll(), before);
        } else {
            QCOMPARE(f.readAll(), text);
        }
    }

    // import-text --force over an adventure backs it up first and says where; values the
    // player cannot load are imported with a warning each.
    void importTextBacksUpAndWarns()
    {
        // A fresh adventure that import-text --force replaces.
        const QString file = dir.filePath(QStringLiteral("replaced.sk"));
        int rc = -1;
        run({QStringLiteral("create"), file}, {}, nullptr, &rc);
        QCOMPARE(rc, 0);
        // The adventure's text before it is replaced, for comparison with the backup.
        const QByteArray before = run({QStringLiteral("export"), file}, {});
        QByteArray err;
        // Hand-written text with an extra top-level key and a message numbered 1025. The engine
        // cannot use that number, but it is imported with a warning.
        const QByteArray text = "taleweave-adventure: 1\nhand-written: yes\nmessages:\n  - msg_id: 1025\n    msg_text: \"x\"\n";
        const QByteArray out = run({QStringLiteral("import-text"), QStringLiteral("-"), file, QStringLiteral("--force")}, text, &err, &rc);
        QCOMPARE(rc, 0);
        // chopped(3) drops ".sk", so the backups of replaced.sk are kept in replaced.backups.
        const QStringList backups = QDir(file.chopped(3) + QStringLiteral(".backups")).entryList({QStringLiteral("*.sk")}, QDir::Files);
        QCOMPARE(backups.size(), 1);
        QVERIFY2(out.contains("The adventure as it was is backed up in "), out.constData());
        QVERIFY2(out.contains(backups.first().toUtf8()), out.constData());
        // The warning names the table, the record's position, its key and the field that holds the
        // value that cannot be used.
        QVERIFY2(err.contains("tw-tool: warning: messages, record 1 (msg_id 1025), field msg_id: 1025 is past what the story engine holds"),
                 err.constData());
        // The backup exports to exactly the text the adventure had before.
        QCOMPARE(run({QStringLiteral("export"), file.chopped(3) + QStringLiteral(".backups/") + backups.first()}, {}), before);

        // A text cut short replaces nothing.
        const QByteArray whole = run({QStringLiteral("export"), TestPaths::demo()}, {});
        // The demo's text cut off just before its objects table, so later tables are missing too.
        const QByteArray cut = whole.left(whole.indexOf("objects:"));
        // The adventure's text now, after the first replacement. The failed import below must
        // leave it as it is.
        const QByteArray now = run({QStringLiteral("export"), file}, {});
        run({QStringLiteral("import-text"), QStringLiteral("-"), file, QStringLiteral("--force")}, cut, &err, &rc);
        QCOMPARE(rc, 1);
        // The cut is detected from the text ending before its last table.
        QVERIFY2(err.contains("The text ends before its last table; it may be cut off."), err.constData());
        QCOMPARE(run({QStringLiteral("export"), file}, {}), now);
        // No hidden temporary file starting with ".replaced" is left beside the adventure.
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral(".replaced*")}, QDir::Files | QDir::Hidden), QStringList());
    }

    // The demo the build made from examples/ is that text, and plays to its end.
    void demoAdventure()
    {
        int rc = -1;
        // The demo file built with the project exports to exactly the kept demo text.
        const QByteArray text = run({QStringLiteral("export"), TestPaths::demo(), QStringLiteral("-")}, {}, nullptr, &rc);
        QCOMPARE(rc, 0);
        QFile kept(TestPaths::demoText());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(text, kept.readAll());
        // The shortest route through the demo: fetch the key, go up, open the chest, take the
        // bell, come back and drop it.
        const QByteArray story = run({QStringLiteral("play"), TestPaths::demo()},
                                     "e\nget key\nw\nn\nu\nopen chest\nget bell\nd\ns\ndrop bell\n", nullptr, &rc);
        QCOMPARE(rc, 0);
        // Dropping the bell in the right place ends the game with the winning message.
        QVERIFY2(story.contains("Well done: you have finished the demo."), story.constData());
    }

    // The demo's chest opens once, however many turns later it is opened again; the winning
    // drop ends the table walk, so nothing follows the question of another go; and the
    // further checks find no flag that the engine changes under the demo's actions.
    void demoPlaysSoundly()
    {
        // The same route, but the chest is opened three times and the inventory is listed before
        // leaving.
        int rc = -1;
        const QByteArray story = run({QStringLiteral("play"), TestPaths::demo()},
                                     "e\nget key\nw\nn\nu\nopen chest\nopen chest\nget bell\ni\nopen chest\n"
                                     "d\ns\ndrop bell\n",
                                     nullptr, &rc);
        QCOMPARE(rc, 0);
        // The bell is found only on the first opening of the chest.
        QCOMPARE(story.count("Inside the chest lies a silver bell."), 1);
        // Each of the two later openings finds the chest open and empty.
        QCOMPARE(story.count("The chest stands open and empty."), 2);
        // The question of another go comes after the winning message.
        const qsizetype end = story.indexOf("Would you like another go?");
        QVERIFY2(end > story.indexOf("Well done: you have finished the demo."), story.constData());
        // No command of the route fails for want of an object.
        QVERIFY2(!story.contains("I dont have one of those."), story.constData());
        // Only the next prompt follows the question.
        const QList<QByteArray> prompts{"What now?", "What next?", "What should I do now?", "What should I do next?"};
        // Splits the story from the question onward. Index 0 is the question's own line, so
        // checking starts at 1.
        const QList<QByteArray> after = story.mid(end).split('\n');
        for (qsizetype k = 1; k < after.size(); ++k)
            QVERIFY2(after[k].trimmed().isEmpty() || prompts.contains(after[k].trimmed()), after[k].constData());

        // Check on the demo ends with 0 and completes its further checks.
        const QByteArray log = run({QStringLiteral("check"), TestPaths::demo()}, {}, nullptr, &rc);
        QCOMPARE(rc, 0);
        QVERIFY2(log.contains("Further checks complete..."), log.constData());
        // The further checks report no flag that an action sets but the engine changes afterwards.
        QVERIFY2(!log.contains("does not keep what an action sets"), log.constData());
    }

    // git's textconv calls the export with the file's path alone: `git diff` of an adventure
    // then shows the one changed line of its description.
    void gitDiffThroughTextconv()
    {
        // The test needs git on the PATH and skips without it.
        const QString git = QStandardPaths::findExecutable(QStringLiteral("git"));
        if (git.isEmpty())
            QSKIP("git is not installed");
        QTemporaryDir repo;
        // Runs git in the repository and returns its standard output. Git's exit code is ignored;
        // the final comparison shows whether everything worked.
        const auto inRepo = [&](const QStringList& args) {
            QProcess p;
            p.setWorkingDirectory(repo.path());
            p.start(git, args);
            p.waitForFinished(60000);
            return p.readAllStandardOutput();
        };
        inRepo({QStringLiteral("init"), QStringLiteral("-q")});
        // A user identity within this repository, so the commit below succeeds on a machine
        // without one.
        inRepo({QStringLiteral("config"), QStringLiteral("user.email"), QStringLiteral("t@example.org")});
        inRepo({QStringLiteral("config"), QStringLiteral("user.name"), QStringLiteral("t")});
        // git appends the file's path to this command, so the tool runs as "export PATH" with no
        // output argument and prints the text.
        inRepo({QStringLiteral("config"), QStringLiteral("diff.taleweave.textconv"), tool() + QStringLiteral(" export")});
        QFile attributes(repo.filePath(QStringLiteral(".gitattributes")));
        QVERIFY(attributes.open(QIODevice::WriteOnly));
        // Sends every .sk file through the textconv set above.
        attributes.write("*.sk diff=taleweave\n");
        attributes.close();
        const QString file = repo.filePath(QStringLiteral("demo.sk"));
        QVERIFY(QFile::copy(TestPaths::demo(), file));
        inRepo({QStringLiteral("add"), QStringLiteral(".")});
        inRepo({QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("demo")});
        {
            ConnectionPtr cn = AdventureFile::open(file);
            // Changes one word of location 1's description. All other lines of the exported text
            // stay the same.
            cn->Execute(QStringLiteral("UPDATE Locations SET loc_desc = replace(loc_desc, 'quiet orchard', 'windy orchard') "
                                       "WHERE loc_id = 1"));
            // Closes the connection explicitly so the change is on disk before git reads the file.
            cn->Close();
        }
        // -U0 prints no context lines, so only changed lines carry a + or - sign.
        const QByteArray diff = inRepo({QStringLiteral("diff"), QStringLiteral("-U0"), QStringLiteral("demo.sk")});
        QList<QByteArray> changed;
        // Keeps the changed lines and leaves out the --- and +++ headers of the file names.
        for (const QByteArray& line : diff.split('\n'))
            if ((line.startsWith('-') || line.startsWith('+')) && !line.startsWith("---") && !line.startsWith("+++"))
                changed << line;
        // Exactly one line removed and one added: the description at the indentation the export
        // gives it.
        QCOMPARE(changed, (QList<QByteArray>{
                              "-      You stand in a quiet orchard. Apple trees lean over a mossy wall.",
                              "+      You stand in a windy orchard. Apple trees lean over a mossy wall.",
                          }));
    }

    // Play in a browser: the release folder holds the page, the runtime and the adventure's data.
    void releaseWebWritesTheFolder_data()
    {
        // Each row uses either the test runtime built into the tool (--fake-runtime) or a runtime
        // file given with --runtime.
        QTest::addColumn<bool>("fake");
        QTest::newRow("the page's test runtime") << true;
        QTest::newRow("a built runtime") << false;
    }

    // Releases the demo into a folder that already holds user files, an older release and
    // leftovers of a killed release, and checks exactly what is there afterwards.
    void releaseWebWritesTheFolder()
    {
        QFETCH(bool, fake);
        QTemporaryDir out;
        // What the user keeps there stays; an earlier release's file is replaced.
        const auto put = [&](const char* name, const QByteArray& bytes) {
            QFile f(out.filePath(QLatin1String(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        // A user's own file, which the release must leave untouched.
        put("notes.txt", "mine\n");
        put("index.html", "old release\n");
        // An older runtime module. It is kept when the new runtime brings none and replaced when
        // it does.
        put("taleweave-web.wasm", "an older runtime's part\n");
        // Spares that a killed release left are swept; the list below would show them.
        put(".page.js.0123abcd.part", "half a page");
        put(".adventure.json.deadbeef.part", "{\"format\"");
        // A runtime file with CRLF line endings, which must be copied without any change.
        const QString runtime = dir.filePath(QStringLiteral("built-runtime.js"));
        {
            QFile f(runtime);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("// a runtime\r\nTaleweaveHost.attach({});\n");
            // A module with the runtime's base name beside it. With --runtime it is released as
            // taleweave-web.wasm.
            QFile module(dir.filePath(QStringLiteral("built-runtime.wasm")));
            QVERIFY(module.open(QIODevice::WriteOnly));
            module.write(QByteArray("\0asm\1\0\0\0", 8));
        }
        QStringList args{QStringLiteral("release-web"), TestPaths::demo(), out.path()};
        // Exactly one way of getting the runtime is given in each row.
        args << (fake ? QStringList{QStringLiteral("--fake-runtime")} : QStringList{QStringLiteral("--runtime"), runtime});
        int rc = -1;
        QByteArray err;
        const QByteArray said = run(args, {}, &err, &rc);
        // Standard error is the message shown if the release fails.
        QVERIFY2(rc == 0, err.constData());
        QVERIFY(said.startsWith("Released to "));
        // Every file in the folder, hidden ones included and sorted by name: the release's files
        // plus the user's notes, and nothing left from the .part files.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{QStringLiteral("adventure.json"), QStringLiteral("icon.png"), QStringLiteral("index.html"),
                              QStringLiteral("notes.txt"), QStringLiteral("page.css"), QStringLiteral("page.js"),
                              QStringLiteral("taleweave-web.js"), QStringLiteral("taleweave-web.wasm")}));
        const auto read = [&](const char* name) {
            QFile f(out.filePath(QLatin1String(name)));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        QCOMPARE(read("notes.txt"), QByteArray("mine\n"));
        // The module comes with a built runtime that has one; the test runtime has none.
        QCOMPARE(read("taleweave-web.wasm"), fake ? QByteArray("an older runtime's part\n") : QByteArray("\0asm\1\0\0\0", 8));
        // The page loads the runtime from its own folder.
        QVERIFY(read("index.html").contains("<script src=\"taleweave-web.js\"></script>"));
        QVERIFY(read("page.js").contains("window.TaleweaveHost"));
        const QByteArray json = read("adventure.json");
        // The adventure data begins with its format name and version and then the adventure's
        // name.
        QVERIFY(json.startsWith("{\"format\":\"taleweave-web-adventure\",\"version\":1,\"name\":"));
        // Tables are written with their column names; the Sys table comes with its columns listed.
        QVERIFY(json.contains("{\"name\":\"Sys\",\"columns\":[\"sys_advname\""));
        // The password column of Sys is left out of what the browser receives.
        QVERIFY(!json.contains("sys_password"));
        if (fake)
            QVERIFY(read("taleweave-web.js").contains("test stand-in"));
        else
            QCOMPARE(read("taleweave-web.js"), QByteArray("// a runtime\r\nTaleweaveHost.attach({});\n"));
        // Nothing of the page points outside its folder.
        for (const char* name : {"index.html", "page.js", "page.css"})
            QVERIFY2(!read(name).contains("http") && !read(name).contains("//cdn"), name);
    }

    // play-web hands the release's runtime to node with an argument list and its streams.
    // A stand-in runtime shows what it was given: its arguments, standard input, an exit code.
    void playWebRunsTheReleasesRuntimeUnderNode()
    {
        // Either command name for node will do; without either, the test skips.
        if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty()
            && QStandardPaths::findExecutable(QStringLiteral("nodejs")).isEmpty())
            QSKIP("node is not installed");
        QTemporaryDir work;
        // A folder name with an apostrophe, double quotes and $(x). This passes only if the
        // arguments reach node as a list, with no shell to split or expand them.
        const QString folder = work.filePath(QStringLiteral("it's a \"release\" $(x)"));
        QVERIFY(QDir().mkpath(folder));
        QFile runtime(folder + QStringLiteral("/taleweave-web.js"));
        QVERIFY(runtime.open(QIODevice::WriteOnly));
        // The runtime prints the base names of its arguments after node's own as JSON, then copies
        // its standard input. It writes one box line to standard error and exits with 3.
        runtime.write("const input = require('fs').readFileSync(0, 'utf8');\n"
                      "process.stdout.write(JSON.stringify(process.argv.slice(1).map((a) => require('path').basename(a))) + '\\n' + input);\n"
                      "process.stderr.write('[box] Quit: Are you sure?\\n');\n"
                      "process.exitCode = 3;\n");
        runtime.close();
        QFile json(folder + QStringLiteral("/adventure.json"));
        QVERIFY(json.open(QIODevice::WriteOnly));
        // An empty adventure.json: play-web only needs the file to be there.
        json.close();
        int rc = -1;
        QByteArray err;
        // The seed given to play-web must reach the runtime.
        const QByteArray out = run({QStringLiteral("play-web"), folder, QStringLiteral("--seed"), QStringLiteral("42")},
                                   "look\n?yes\nquit\n", &err, &rc);
        // The runtime gets --play, the adventure file and the seed, and the script arrives
        // untouched.
        QCOMPARE(out, QByteArray("[\"taleweave-web.js\",\"--play\",\"adventure.json\",\"--seed\",\"42\"]\nlook\n?yes\nquit\n"));
        // Standard error passes through unchanged.
        QCOMPARE(err, QByteArray("[box] Quit: Are you sure?\n"));
        // The runtime's exit code 3 becomes the tool's own exit code.
        QCOMPARE(rc, 3);
    }

    // Each row gives a situation, the exit code expected and text the error must contain. The
    // cases of a missing folder or a bad seed are usage errors, with 2.
    void playWebRefuses_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("says");
        QTest::newRow("not released") << "empty" << 1 << "does not exist; release the adventure there first";
        QTest::newRow("no runtime") << "no runtime" << 1 << "taleweave-web.js does not exist";
        QTest::newRow("no node") << "no node" << 1 << "play-web needs node, which is not installed";
        QTest::newRow("bad seed") << "bad seed" << 2 << "usage:";
        QTest::newRow("no folder") << "no folder" << 2 << "usage:";
    }

    // Builds each situation in a folder of its own and runs play-web with no standard input.
    void playWebRefuses()
    {
        QFETCH(QString, situation);
        QFETCH(int, code);
        QFETCH(QString, says);
        QTemporaryDir work;
        const QString folder = work.path();
        // "empty" leaves the folder without any release files; every other situation creates both
        // files, except the runtime for "no runtime".
        if (situation != QLatin1String("empty")) {
            for (const char* name : {"taleweave-web.js", "adventure.json"}) {
                if (situation == QLatin1String("no runtime") && QByteArray(name) == "taleweave-web.js")
                    continue;
                QFile f(folder + u'/' + QLatin1String(name));
                // Opening for writing creates an empty file, which is closed when f goes out of
                // scope.
                QVERIFY(f.open(QIODevice::WriteOnly));
            }
        }
        QStringList args{QStringLiteral("play-web")};
        if (situation != QLatin1String("no folder"))
            args << folder;
        // A seed that is not a number.
        if (situation == QLatin1String("bad seed"))
            args << QStringLiteral("--seed") << QStringLiteral("many");
        QProcess p;
        if (situation == QLatin1String("no node")) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // PATH holds only a folder that does not exist, so node cannot be found under either
            // name.
            env.insert(QStringLiteral("PATH"), work.filePath(QStringLiteral("nothing-here")));
            p.setProcessEnvironment(env);
        }
        p.start(tool(), args);
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), code);
        const QByteArray err = p.readAllStandardError();
        QVERIFY2(QString::fromUtf8(err).contains(says), err.constData());
        // A refused play-web writes nothing to standard output.
        QVERIFY(p.readAllStandardOutput().isEmpty());
    }

    // Each row gives a situation that stops release-web, its exit code and text of the error.
    void releaseWebRefuses_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("says");
        QTest::newRow("folder is a file") << "file" << 1 << "is a file, not a folder";
        QTest::newRow("runtime not built") << "no runtime" << 1 << "The web runtime is not built";
        QTest::newRow("runtime is a folder") << "runtime folder" << 1 << "is a folder, not a file";
        // A named pipe in place of the runtime is refused without being opened.
        QTest::newRow("runtime is a pipe") << "runtime pipe" << 1 << "is no file but a device, a pipe or a socket";
        // The system's own message for a loop of links, in its local language.
        QTest::newRow("folder in a link loop") << "loop" << 1 << QString::fromLocal8Bit(std::strerror(ELOOP));
        QTest::newRow("folder name too long") << "long" << 1 << QString::fromLocal8Bit(std::strerror(ENAMETOOLONG));
        // A folder standing where page.js must be written.
        QTest::newRow("a folder where a file goes") << "folder in the way" << 1 << "holds a folder named page.js";
        QTest::newRow("no adventure") << "no adventure" << 1 << "does not exist";
        // Both --fake-runtime and --runtime, which is a usage error.
        QTest::newRow("both runtimes") << "both" << 2 << "usage:";
        QTest::newRow("no folder") << "no folder" << 2 << "usage:";
        QTest::newRow("runtime without its file") << "runtime flag alone" << 2 << "usage:";
    }

    // Sets up each situation in its own folder, runs release-web and checks that nothing was
    // written.
    void releaseWebRefuses()
    {
        QFETCH(QString, situation);
        QFETCH(int, code);
        QFETCH(QString, says);
        QTemporaryDir work;
        // For "long", a single name of 300 characters, which the test expects the system to refuse
        // as too long. Otherwise a folder named release.
        const QString out = situation == QLatin1String("long") ? work.filePath(QString(300, u'r'))
                                                               : work.filePath(QStringLiteral("release"));
        QString adventure = TestPaths::demo();
        // The fake runtime, unless the row replaces it or adds to it.
        QStringList extra{QStringLiteral("--fake-runtime")};
        if (situation == QLatin1String("runtime folder")) {
            QVERIFY(QDir(work.path()).mkdir(QStringLiteral("taleweave-web.js")));
            // A folder with the runtime's name given as the runtime.
            extra = {QStringLiteral("--runtime"), work.filePath(QStringLiteral("taleweave-web.js"))};
        } else if (situation == QLatin1String("runtime pipe")) {
            // Never opened: a pipe without a writer would hold the release for ever.
            QVERIFY(::mkfifo(QFile::encodeName(work.filePath(QStringLiteral("taleweave-web.js"))).constData(), 0600) == 0);
            // The runtime path leads to the pipe just made, so the tool must find out what it is
            // without opening it.
            extra = {QStringLiteral("--runtime"), work.filePath(QStringLiteral("taleweave-web.js"))};
        } else if (situation == QLatin1String("loop")) {
            // A link that points to itself, so following it loops.
            QVERIFY(QFile::link(out, out));
        } else if (situation == QLatin1String("file")) {
            QFile f(out);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("a file of mine\n");
        } else if (situation == QLatin1String("no runtime")) {
            // A runtime in a folder that was never made.
            extra = {QStringLiteral("--runtime"), work.filePath(QStringLiteral("build-web/taleweave-web.js"))};
        } else if (situation == QLatin1String("folder in the way")) {
            // mkpath makes the release folder and, inside it, a folder named page.js.
            QVERIFY(QDir().mkpath(out + QStringLiteral("/page.js")));
        } else if (situation == QLatin1String("no adventure")) {
            adventure = work.filePath(QStringLiteral("missing.sk"));
        } else if (situation == QLatin1String("both")) {
            extra << QStringLiteral("--runtime") << QStringLiteral("x.js");
        } else if (situation == QLatin1String("runtime flag alone")) {
            // --runtime with no file after it.
            extra = {QStringLiteral("--runtime")};
        }
        QStringList args{QStringLiteral("release-web"), adventure};
        if (situation != QLatin1String("no folder"))
            args << out;
        int rc = -1;
        QByteArray err;
        // The extra arguments follow the adventure and the folder.
        run(args + extra, {}, &err, &rc);
        QCOMPARE(rc, code);
        QVERIFY2(QString::fromUtf8(err).contains(says), err.constData());
        // Nothing was written: a refused folder keeps what it had, a missing one stays missing.
        const QFileInfo where(out);
        // A file where the folder should be keeps its content.
        if (situation == QLatin1String("file")) {
            QFile f(out);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("a file of mine\n"));
        } else if (situation == QLatin1String("folder in the way")) {
            // The folder in the way is left with its single entry and nothing added.
            QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{QStringLiteral("page.js")});
        } else {
            // In every other case the release folder was never created.
            QVERIFY(!where.exists());
        }
    }

    // Nothing is ever written over the adventure being read, whatever name or link leads to
    // it, --force or not: a test report, the explorer's report, the map, the text.
    void outputNeverReplacesTheAdventure_data()
    {
        // Each row gives a command, which name leads the output back to the adventure, whether
        // --force is given, and the exit code expected.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("name"); // "itself", "hard link" or "link"
        QTest::addColumn<bool>("force");
        QTest::addColumn<int>("exitCode");
        // Four commands, three names and two --force settings make 24 rows. test and explore
        // refuse with 2; map and export refuse with 1.
        for (const auto& [command, code] : {std::pair{"test", 2}, {"explore", 2}, {"map", 1}, {"export", 1}})
            for (const char* name : {"itself", "hard link", "link"})
                for (const bool force : {false, true})
                    QTest::addRow("%s, %s%s", command, name, force ? ", --force" : "")
                        << QString::fromLatin1(command) << QString::fromLatin1(name) << force << code;
    }

    // Points each command's output at the adventure it reads, by its own name, a hard link or a
    // symbolic link, and checks that the adventure is unchanged.
    void outputNeverReplacesTheAdventure()
    {
        QFETCH(QString, command);
        QFETCH(QString, name);
        QFETCH(bool, force);
        QFETCH(int, exitCode);
        QTemporaryDir here;
        // An adventure may have any name: one that the map takes for a drawing's.
        const QString file = here.filePath(QStringLiteral("game.svg"));
        QVERIFY(QFile::copy(TestPaths::demo(), file));
        // Readable and writable by its owner, so only the tool's own refusal can keep the file
        // unchanged.
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
        QFile original(file);
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray before = original.readAll();
        original.close();
        QString out = file;
        if (name == QLatin1String("hard link")) {
            out = here.filePath(QStringLiteral("other.svg"));
            // A hard link: a second name for the same file.
            QVERIFY(::link(QFile::encodeName(file).constData(), QFile::encodeName(out).constData()) == 0);
        } else if (name == QLatin1String("link")) {
            out = here.filePath(QStringLiteral("other.svg"));
            // A symbolic link to the adventure.
            QVERIFY(QFile::link(file, out));
        }
        // test and explore write the output as a JUnit report; map and export take it as their
        // output argument.
        QStringList args{command, file};
        if (command == QLatin1String("test"))
            args << QStringLiteral("--junit") << out;
        else if (command == QLatin1String("explore"))
            args << QStringLiteral("--max-states") << QStringLiteral("10") << QStringLiteral("--junit") << out;
        else
            args << out;
        if (force)
            args << QStringLiteral("--force");
        int rc = -1;
        QByteArray err;
        run(args, {}, &err, &rc);
        QCOMPARE(rc, exitCode);
        // The refusal says the output is the adventure itself.
        QVERIFY2(err.contains("itself, which is never written over."), err.constData());
        QVERIFY(original.open(QIODevice::ReadOnly));
        QCOMPARE(original.readAll(), before);
        // The symbolic link is still a link; the other names were never replaced by a regular
        // file.
        QCOMPARE(QFileInfo(out).isSymLink(), name == QLatin1String("link"));
    }

    // test writes its report over an existing file only with --force; --force alone is no option.
    void testReportIsReplacedOnlyWithForce()
    {
        // A copy of the demo and an existing report file that holds "kept".
        QTemporaryDir here;
        const QString file = here.filePath(QStringLiteral("game.sk"));
        QVERIFY(QFile::copy(TestPaths::demo(), file));
        const QString report = here.filePath(QStringLiteral("report.xml"));
        {
            QFile f(report);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("kept\n");
        }
        int rc = -1;
        QByteArray err;
        // Without --force the existing report is refused with 2, and keeps its content.
        run({QStringLiteral("test"), file, QStringLiteral("--junit"), report}, {}, &err, &rc);
        QCOMPARE(rc, 2);
        QVERIFY2(err.contains("already exists. Give --force to replace it."), err.constData());
        QFile f(report);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("kept\n"));
        f.close();
        // With --force, the report is replaced by XML.
        run({QStringLiteral("test"), file, QStringLiteral("--junit"), report, QStringLiteral("--force")}, {}, &err, &rc);
        QVERIFY2(rc == 0, err.constData());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().startsWith("<?xml"));
        // --force without --junit is a usage error: there is nothing for it to force.
        run({QStringLiteral("test"), file, QStringLiteral("--force")}, {}, &err, &rc);
        QCOMPARE(rc, 2);
        QVERIFY(err.contains("usage:"));
    }

    // The commands that only read the adventure (or play a copy) read a file they cannot write
    // all the same, and one that another program is writing meanwhile (which holds the file's
    // write lock). Either way the file is left as it was.
    void commandsOnlyReadTheAdventure_data()
    {
        // Each row gives a command that only reads the adventure and the situation it meets.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("situation");
        // Seven commands in two situations make 14 rows.
        for (const char* command : {"release-web", "map", "explore", "test", "check", "verify", "export"}) {
            QTest::addRow("%s, being written by another program", command) << QString::fromLatin1(command) << QStringLiteral("locked");
            QTest::addRow("%s, file and folder read-only", command) << QString::fromLatin1(command) << QStringLiteral("read-only");
        }
    }

    // Runs one command on an adventure that is locked by a writer, or whose file and folder are
    // read-only. It checks that the command still works and leaves both as they were.
    void commandsOnlyReadTheAdventure()
    {
        QFETCH(QString, command);
        QFETCH(QString, situation);
        QTemporaryDir work;
        const QString folder = work.filePath(QStringLiteral("adventures"));
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/demo.sk");
        QVERIFY(QFile::copy(TestPaths::demo(), file));
        // The file's permissions before any situation is applied.
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        QFile original(file);
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray before = original.readAll();
        original.close();
        ConnectionPtr writer;
        if (situation == QLatin1String("locked")) {
            // Another connection starts a transaction with an uncommitted change. It holds the
            // file's write lock until it is rolled back after the run.
            writer = AdventureFile::open(file);
            writer->BeginTrans();
            writer->Execute(QStringLiteral("UPDATE Sys SET sys_advname = 'mid-edit'"));
        } else {
            // Permissions stop no one running as root; there the lock above shows the same.
            if (::geteuid() == 0)
                QSKIP("permissions stop no one running as root");
            // The adventure itself is made read-only for everyone.
            QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
            // The folder can be entered and listed but nothing can be created in it, so no file
            // may appear beside the adventure.
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        }
        // Each command's arguments, what it writes (if anything), how it begins what it says.
        const QString out = work.filePath(QStringLiteral("out"));
        QStringList args{command, file};
        QString written = out;
        QByteArray says;
        int expected = 0;
        if (command == QLatin1String("release-web")) {
            // release-web writes a folder, and the test checks the adventure data inside it.
            args << out << QStringLiteral("--fake-runtime");
            written = out + QStringLiteral("/adventure.json");
            says = "Released to ";
        } else if (command == QLatin1String("map")) {
            // map needs a .svg or .png name.
            written = out + QStringLiteral(".svg");
            args << written;
            says = "Wrote the map of ";
        } else if (command == QLatin1String("explore")) {
            args << QStringLiteral("--max-states") << QStringLiteral("10") << QStringLiteral("--junit") << out;
            says = "GOAL ";
            // With the limit of 10 states, explore reports a goal and ends with 3, as the "the
            // limit" row of exploreRefuses also expects.
            expected = 3;
        } else if (command == QLatin1String("test")) {
            // The demo's walkthroughs are tested and the report written. Nothing particular is
            // required at the start of the output.
            args << QStringLiteral("--junit") << out;
        } else if (command == QLatin1String("export")) {
            args << out;
        } else {
            // check and verify write no file, and their output starts with "Verify".
            written.clear();
            says = "Verify";
        }
        int rc = -1;
        QByteArray err;
        const QByteArray said = run(args, {}, &err, &rc);
        if (writer) {
            // The transaction ends only after the run, so the lock was held for the whole command.
            writer->RollbackTrans();
            writer->Close();
        }
        // The folder is made writable again before any check, so the temporary folder can be
        // removed even when a check fails.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY2(rc == expected, err.constData());
        QVERIFY2(said.startsWith(says), said.constData());
        // The output is a regular file, not a folder or a link.
        if (!written.isEmpty())
            QVERIFY(QFileInfo(written).isFile());
        QVERIFY(original.open(QIODevice::ReadOnly));
        QCOMPARE(original.readAll(), before);
        // The folder holds only the adventure, with no journal or other file left beside it.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{QStringLiteral("demo.sk")});
    }

    // The runtime a release copies is found from where the program is, never from where it
    // was built: beside it, then in share/taleweave of its prefix; the environment overrides.
    void releaseWebFindsTheRuntimeFromTheProgram_data()
    {
        // Each row gives where the runtime is placed relative to the prefix, and whether the
        // environment names it.
        QTest::addColumn<QString>("runtimeAt");
        QTest::addColumn<bool>("fromEnvironment");
        QTest::newRow("beside the program") << QStringLiteral("bin/taleweave-web.js") << false;
        QTest::newRow("under the install prefix") << QStringLiteral("share/taleweave/taleweave-web.js") << false;
        QTest::newRow("named in the environment") << QStringLiteral("elsewhere/taleweave-web.js") << true;
    }

    // Copies the tool into prefix/bin, puts a runtime at one of the places it searches, and checks
    // that the release copies that runtime.
    void releaseWebFindsTheRuntimeFromTheProgram()
    {
        QFETCH(QString, runtimeAt);
        QFETCH(bool, fromEnvironment);
        QTemporaryDir prefix;
        QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("bin")));
        const QString program = prefix.filePath(QStringLiteral("bin/tw-tool"));
        // The copied program knows only its own location, so the runtime has to be found from
        // there.
        QVERIFY(QFile::copy(tool(), program));
        const QString runtime = prefix.filePath(runtimeAt);
        QVERIFY(QDir().mkpath(QFileInfo(runtime).path()));
        QFile f(runtime);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("// the runtime under test\n");
        f.close();

        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A value inherited from the test's environment would override the search, so it is
        // removed unless the row sets it.
        env.remove(QStringLiteral("TALEWEAVE_WEB_RUNTIME"));
        if (fromEnvironment)
            env.insert(QStringLiteral("TALEWEAVE_WEB_RUNTIME"), runtime);
        p.setProcessEnvironment(env);
        const QString out = prefix.filePath(QStringLiteral("release"));
        p.start(program, {QStringLiteral("release-web"), TestPaths::demo(), out});
        QVERIFY(p.waitForFinished(60000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        QFile released(out + QStringLiteral("/taleweave-web.js"));
        QVERIFY(released.open(QIODevice::ReadOnly));
        // The released runtime holds exactly the test's runtime.
        QCOMPARE(released.readAll(), QByteArray("// the runtime under test\n"));
    }

    // Without a runtime anywhere the release names the place where this kind of tree keeps it
    // and writes nothing. A build tree's is made by make web; an installation's came with its
    // package, and there is no source tree to run make web in.
    void releaseWebWithoutARuntimeNamesWhereItLooked_data()
    {
        // Each row tells whether the prefix looks like an installation, where the tool looked for
        // the runtime, and the message that must name that place.
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("lookedAt");
        QTest::addColumn<QString>("says");
        QTest::newRow("build tree") << false << QStringLiteral("bin/taleweave-web.js")
                                    << QStringLiteral("The web runtime is not built: %1 is missing. Run make web first");
        QTest::newRow("installation") << true << QStringLiteral("share/taleweave/taleweave-web.js")
                                      << QStringLiteral("The web runtime is missing from this installation: %1 is not there. "
                                                        "Reinstall the taleweave package, which holds it.");
    }

    // Runs a copy of the tool with no runtime anywhere. The message must fit the kind of tree, and
    // nothing may be written.
    void releaseWebWithoutARuntimeNamesWhereItLooked()
    {
        QFETCH(bool, installed);
        QFETCH(QString, lookedAt);
        QFETCH(QString, says);
        QTemporaryDir prefix;
        QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("bin")));
        if (installed) { // an installation's data folder, as a package without the runtime leaves it
            QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("share/taleweave")));
            QVERIFY(QFile::copy(TestPaths::demo(), prefix.filePath(QStringLiteral("share/taleweave/demo.sk"))));
        }
        const QString program = prefix.filePath(QStringLiteral("bin/tw-tool"));
        // The copy runs from prefix/bin, so the places it searches lie under prefix.
        QVERIFY(QFile::copy(tool(), program));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With the variable removed, the tool has to search the tree itself.
        env.remove(QStringLiteral("TALEWEAVE_WEB_RUNTIME"));
        p.setProcessEnvironment(env);
        const QString out = prefix.filePath(QStringLiteral("release"));
        p.start(program, {QStringLiteral("release-web"), TestPaths::demo(), out});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 1);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        const QString runtime = prefix.filePath(lookedAt);
        // %1 is replaced by the full path the tool looked at.
        QVERIFY2(err.contains(says.arg(runtime)), qPrintable(err));
        // Only the build tree's message mentions make web; an installation's never does.
        QVERIFY2(installed != err.contains(QLatin1String("make web")), qPrintable(err));
        // The release folder was never created.
        QVERIFY(!QFileInfo::exists(out));
    }

    // The demo explored whole: its win found, no dead end, exit 0; the win stored as a
    // walkthrough that `test` passes; the findings as a JUnit report, which an existing file
    // gets only with --force.
    void exploreTheDemo()
    {
        // Removes any copy left by an earlier run, since QFile::copy does not write over an
        // existing file.
        const QString file = dir.filePath(QStringLiteral("explore-demo.sk"));
        QFile::remove(file);
        QVERIFY(QFile::copy(TestPaths::demo(), file));
        // The copy must be writable, since the found win is stored in it as a walkthrough.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        const QString report = dir.filePath(QStringLiteral("explore.xml"));
        int rc = -1;
        QByteArray err;
        // Two threads, the winning path stored as the walkthrough "the win", and the findings
        // written as a JUnit report.
        const QString out = QString::fromUtf8(run({QStringLiteral("explore"), file, QStringLiteral("--threads"),
                                                   QStringLiteral("2"), QStringLiteral("--save-walkthrough"),
                                                   QStringLiteral("the win"), QStringLiteral("--junit"), report},
                                                  {}, &err, &rc));
        QVERIFY2(rc == 0, err.constData());
        const QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
        // The goal line gives the score and the number of commands, followed by the commands as
        // the explorer lists them.
        QVERIFY2(lines.contains(QStringLiteral("GOAL ending with score 0 after 10 commands: e, get key, w, n, u, "
                                               "open ches, get bell, d, s, drop bell")),
                 qPrintable(out));
        QVERIFY(!out.contains(QStringLiteral("DEAD END")));
        // The line before the last ends with "(complete)": the whole space of states was searched.
        QVERIFY(lines.at(lines.size() - 2).endsWith(QStringLiteral("(complete)")));
        // The last line says the goal's path was stored, with its 10 turns.
        QCOMPARE(lines.last(), QStringLiteral("Stored the goal's path as the walkthrough the win (10 turns)"));
        // The stored walkthrough passes when tested on its own.
        const QByteArray tested = run({QStringLiteral("test"), file, QStringLiteral("the win")}, {}, nullptr, &rc);
        QCOMPARE(rc, 0);
        QVERIFY(tested.startsWith("PASS the win (10 turns)"));

        QFile xml(report);
        QVERIFY(xml.open(QIODevice::ReadOnly));
        QXmlStreamReader reader(&xml);
        int cases = 0;
        // Counts the testcase elements anywhere in the report.
        while (reader.readNextStartElement() || !reader.atEnd())
            if (reader.isStartElement() && reader.name() == QLatin1String("testcase"))
                ++cases;
        // One test case for each line of output except the last, which only reports the stored
        // walkthrough.
        QCOMPARE(cases, int(lines.size()) - 1);
        xml.close();

        // The report now exists, so without --force the run is refused with 2.
        run({QStringLiteral("explore"), file, QStringLiteral("--junit"), report}, {}, &err, &rc);
        QCOMPARE(rc, 2);
        QVERIFY2(err.contains("already exists. Give --force to replace it."), err.constData());
        // With --force, the same run replaces the report and ends with 0.
        run({QStringLiteral("explore"), file, QStringLiteral("--junit"), report, QStringLiteral("--force")}, {}, &err, &rc);
        QCOMPARE(rc, 0);
    }

    void exploreRefuses_data()
    {
        // Each row gives the arguments after explore, the exit code and text the error must
        // contain. An empty text matches any error.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("says");
        // "demo" is replaced by the shared copy in the test function.
        const QString demo = QStringLiteral("demo");
        QTest::newRow("missing file") << QStringList{QStringLiteral("missing.sk")} << 2 << QByteArray("tw-tool: ");
        QTest::newRow("unknown goal") << QStringList{demo, QStringLiteral("--goal"), QStringLiteral("treasure"), QStringLiteral("3")}
                                      << 2 << QByteArray("usage:");
        // Message number 256, which the test takes as past the table.
        QTest::newRow("message beyond the table") << QStringList{demo, QStringLiteral("--goal"), QStringLiteral("message"), QStringLiteral("256")}
                                                  << 2 << QByteArray("usage:");
        QTest::newRow("no states") << QStringList{demo, QStringLiteral("--max-states"), QStringLiteral("0")} << 2
                                   << QByteArray("usage:");
        QTest::newRow("no memory") << QStringList{demo, QStringLiteral("--max-memory"), QStringLiteral("0")} << 2
                                   << QByteArray("usage:");
        QTest::newRow("force without a report") << QStringList{demo, QStringLiteral("--force")} << 2 << QByteArray("usage:");
        // An empty walkthrough name is refused with 2 and an error from the tool.
        QTest::newRow("a name taken") << QStringList{demo, QStringLiteral("--save-walkthrough"), QStringLiteral("")} << 2
                                      << QByteArray("tw-tool: ");
        // A message goal that the search never reaches ends with 1.
        QTest::newRow("unreachable message") << QStringList{demo, QStringLiteral("--goal"), QStringLiteral("message"), QStringLiteral("200")}
                                             << 1 << QByteArray();
        // Reaching the limit of 10 states ends with 3.
        QTest::newRow("the limit") << QStringList{demo, QStringLiteral("--max-states"), QStringLiteral("10")} << 3
                                   << QByteArray();
    }
    // All rows share one writable copy of the demo in the shared folder.
    void exploreRefuses()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QByteArray, says);
        const QString copy = dir.filePath(QStringLiteral("explore-refuses.sk"));
        // Copied only once; later rows reuse it.
        if (!QFile::exists(copy)) {
            QVERIFY(QFile::copy(TestPaths::demo(), copy));
            QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        }
        // Replaces "demo" with the copy and moves .sk names into the shared folder.
        for (QString& a : args) {
            if (a == QLatin1String("demo"))
                a = copy;
            else if (a.endsWith(QLatin1String(".sk")))
                a = dir.filePath(a);
        }
        int rc = -1;
        QByteArray err;
        run(QStringList{QStringLiteral("explore")} + args, {}, &err, &rc);
        QCOMPARE(rc, status);
        QVERIFY2(err.contains(says), err.constData());
    }

    // tw-tool map draws the map as the window exports it, without a display: an adventure of
    // 255 blocks, as SVG and PNG.
    void mapWritesSvgAndPng_data()
    {
        // Each row gives an output name; the extension decides the format, in either case.
        QTest::addColumn<QString>("name");
        QTest::newRow("svg") << "map.svg";
        QTest::newRow("png") << "map.png";
        QTest::newRow("png, upper case") << "MAP.PNG";
    }

    // Draws a generated adventure of 255 locations with no display available, and checks the
    // drawing and the files left.
    void mapWritesSvgAndPng()
    {
        QFETCH(QString, name);
        QTemporaryDir here;
        const QString file = here.filePath(QStringLiteral("cells.sk"));
        // MapAdventures writes the adventure of the kind NoCompass. The output below expects 255
        // locations from it.
        const auto made = MapAdventures::generate(file, MapAdventures::Kind::NoCompass);
        QVERIFY2(made.ok(), qPrintable(made.reason));
        const QString out = here.filePath(name);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With these variables removed the tool has no display to use, so it must draw without
        // one.
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        p.setProcessEnvironment(env);
        p.start(tool(), {QStringLiteral("map"), file, out});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        const QByteArray err = p.readAllStandardError();
        QVERIFY2(p.exitCode() == 0, err.constData());
        // The one line of output gives the count of locations and the output's native path.
        QCOMPARE(p.readAllStandardOutput(),
                 QByteArray("Wrote the map of 255 locations to " + QFile::encodeName(QDir::toNativeSeparators(out)) + "\n"));
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        if (name.endsWith(QStringLiteral(".svg"))) {
            // The SVG holds one text element for each number from 0 to 254.
            for (int n = 0; n < 255; ++n)
                QVERIFY2(bytes.contains(">" + QByteArray::number(n) + "</text>"), qPrintable(QString::number(n)));
        } else {
            // The PNG starts with the PNG file signature, even when the name is in capitals.
            QVERIFY(bytes.startsWith("\x89PNG"));
        }
        // Nothing is left beside it.
        QCOMPARE(QDir(here.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 2);
    }

    // An existing OUT is left byte for byte unless --force is given; a file that is no
    // adventure, or none at all, is refused with exit 2; so are names of other kinds.
    void mapRefuses_data()
    {
        // "demo" is the built demo, "text" a text file named .sk, and "missing" a path with no
        // file.
        QTest::addColumn<QString>("adventure"); // "demo", "text" or "missing"
        QTest::addColumn<QString>("out");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<bool>("force");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("error");
        // An existing file without --force is refused with 1.
        QTest::newRow("existing, refused") << "demo" << "kept.svg" << true << false << 1 << QByteArray("already exists. Give --force");
        QTest::newRow("existing, --force") << "demo" << "kept.png" << true << true << 0 << QByteArray();
        // A file that is not an adventure is refused with 2, whether or not an existing output is
        // forced.
        QTest::newRow("no adventure") << "text" << "map.svg" << false << false << 2 << QByteArray("tw-tool: ");
        QTest::newRow("no adventure, existing, --force") << "text" << "kept.svg" << true << true << 2 << QByteArray("tw-tool: ");
        QTest::newRow("no such file") << "missing" << "map.svg" << false << false << 2 << QByteArray("does not exist");
        // An output name ending in .jpg is refused with 2, which names the two formats allowed.
        QTest::newRow("another kind of picture") << "demo" << "map.jpg" << false << false << 2 << QByteArray("no .svg or .png");
        // An output in a folder that does not exist fails with 1 when writing.
        QTest::newRow("folder that is not there") << "demo" << "gone/map.svg" << false << false << 1 << QByteArray("could not be written");
    }

    // Runs map for each row. The output must be a new PNG, kept bytes, or no file at all.
    void mapRefuses()
    {
        QFETCH(QString, adventure);
        QFETCH(QString, out);
        QFETCH(bool, existing);
        QFETCH(bool, force);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, error);
        QTemporaryDir here;
        QString file = TestPaths::demo();
        if (adventure == QLatin1String("text")) {
            file = here.filePath(QStringLiteral("notes.sk"));
            QFile t(file);
            QVERIFY(t.open(QIODevice::WriteOnly));
            t.write("no adventure here\n");
        } else if (adventure == QLatin1String("missing")) {
            file = here.filePath(QStringLiteral("missing.sk"));
        }
        const QString path = here.filePath(out);
        // Contains a NUL byte, so the comparison below covers the whole content, not just the part
        // before it.
        const QByteArray before("drawn by hand\n\0and kept", 24);
        if (existing) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(before), before.size());
        }
        QStringList args{QStringLiteral("map"), file, path};
        if (force)
            args << QStringLiteral("--force");
        QByteArray err;
        int rc = -1;
        run(args, {}, &err, &rc);
        QCOMPARE(rc, exitCode);
        QVERIFY2(err.contains(error), err.constData());
        QFile f(path);
        // Only the forced row with kept.png succeeds, so a PNG is expected.
        if (exitCode == 0) {
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(f.readAll().startsWith("\x89PNG"));
        } else if (existing) {
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), before);
        } else {
            // Every failing run with no existing output leaves no file.
            QVERIFY(!f.exists());
        }
    }
    // A location's text may hold what XML cannot (control characters, U+FFFE, U+FFFF): the
    // drawing stays well-formed XML, each such character shown as U+FFFD.
    void mapSvgIsWellFormedXml()
    {
        QTemporaryDir here;
        const QString file = here.filePath(QStringLiteral("odd.sk"));
        QVERIFY(QFile::copy(TestPaths::demo(), file));
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
        int rc = -1;
        {
            const ConnectionPtr cn = AdventureFile::open(file);
            // Sets every location's description to a text with a control character, an escape
            // sequence, U+FFFE, U+FFFF and DEL.
            QVERIFY(cn->Execute(QStringLiteral("UPDATE Locations SET loc_desc = ?"),
                                {QStringLiteral("Bell\x01tower\x1b[0m") + QChar(0xFFFE) + QChar(0xFFFF) + QStringLiteral("\x7f end")})
                    > 0);
            cn->Close();
        }
        const QString out = here.filePath(QStringLiteral("odd.svg"));
        QByteArray err;
        // The drawing is written as SVG because of the name.
        run({QStringLiteral("map"), file, out}, {}, &err, &rc);
        QVERIFY2(rc == 0, err.constData());
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&f);
        QString texts;
        // Gathers all character data while parsing, so any unreadable character would show as a
        // parse error.
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isCharacters())
                texts += xml.text();
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        const QString replaced(QChar::ReplacementCharacter);
        // \x01 and the escape character become U+FFFD, and so do U+FFFE and U+FFFF. The check
        // stops after those two, before the DEL.
        QVERIFY2(texts.contains(QStringLiteral("Bell") + replaced + QStringLiteral("tower") + replaced + QStringLiteral("[0m") + replaced + replaced),
                 qPrintable(texts));
    }

    // map --force over a link replaces the link itself; what it pointed at stays.
    void mapReplacesALinkItself()
    {
        QTemporaryDir here;
        // A file with the user's content and a link map.svg pointing to it.
        const QString target = here.filePath(QStringLiteral("kept.svg")), link = here.filePath(QStringLiteral("map.svg"));
        {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("mine\n");
        }
        QVERIFY(QFile::link(target, link));
        int rc = -1;
        QByteArray err;
        // With --force the link itself is replaced.
        run({QStringLiteral("map"), TestPaths::demo(), link, QStringLiteral("--force")}, {}, &err, &rc);
        QVERIFY2(rc == 0, err.constData());
        // A regular file now stands where the link was.
        QVERIFY(!QFileInfo(link).isSymLink());
        QFile drawn(link), kept(target);
        QVERIFY(drawn.open(QIODevice::ReadOnly) && kept.open(QIODevice::ReadOnly));
        QVERIFY(drawn.readAll().contains("<svg"));
        // The file the link pointed to keeps its content.
        QCOMPARE(kept.readAll(), QByteArray("mine\n"));
    }

    // What stands in the way of a file written is named: a folder, a pipe (never written over,
    // even with --force, nor opened), a folder that is not there.
    void writersNameWhatStopsThem_data()
    {
        // Each row gives a writing command, what stands in the way of its output, the exit code
        // and text the error must contain.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("what"); // "folder", "pipe" or "missing folder"
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("says");
        // The system's message for a path that does not exist, in its local language.
        const QString missing = QString::fromLocal8Bit(std::strerror(ENOENT));
        // Three commands and three obstacles make nine rows. map and export end with 1, test with
        // 2.
        for (const auto& [command, code] : {std::pair{"map", 1}, {"export", 1}, {"test", 2}}) {
            QTest::addRow("%s, a folder", command) << command << "folder" << code << "a folder stands there";
            QTest::addRow("%s, a pipe", command) << command << "pipe" << code << "a device, a pipe or a socket";
            QTest::addRow("%s, a missing folder", command) << command << "missing folder" << code << missing;
        }
    }

    // Puts a folder, a named pipe or a missing folder where the output goes, runs with --force,
    // and checks that the error names the obstacle and the path.
    void writersNameWhatStopsThem()
    {
        QFETCH(QString, command);
        QFETCH(QString, what);
        QFETCH(int, exitCode);
        QFETCH(QString, says);
        QTemporaryDir here;
        QString out = here.filePath(QStringLiteral("out.svg"));
        if (what == QLatin1String("folder"))
            QVERIFY(QDir(here.path()).mkdir(QStringLiteral("out.svg")));
        else if (what == QLatin1String("pipe"))
            QVERIFY(::mkfifo(QFile::encodeName(out).constData(), 0600) == 0);
        else
            out = here.filePath(QStringLiteral("gone/out.svg"));
        QStringList args{command, TestPaths::demo()};
        if (command == QLatin1String("test"))
            args << QStringLiteral("--junit");
        // --force is always given, so each refusal is about what stands there, not about a file
        // already existing.
        args << out << QStringLiteral("--force");
        int rc = -1;
        QByteArray err;
        run(args, {}, &err, &rc);
        QCOMPARE(rc, exitCode);
        QVERIFY2(QString::fromUtf8(err).contains(says), err.constData());
        // The error names the output path with native separators.
        QVERIFY2(err.contains(QFile::encodeName(QDir::toNativeSeparators(out))), err.constData());
        struct stat st {};
        if (what == QLatin1String("pipe"))
            QVERIFY(::lstat(QFile::encodeName(out).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
        else if (what == QLatin1String("folder"))
            QVERIFY(QDir(out).isEmpty());
        // No file, hidden or not, was left in the folder.
        QCOMPARE(QDir(here.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
    }
};

// A QCoreApplication main, so the tests need no display; all drawing is done by the child tool.
QTEST_GUILESS_MAIN(TestTwTool)
#include "tst_twtool.moc"
