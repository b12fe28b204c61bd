/*
 * Drives the IDE main window's New, Load and Import commands and checks what each leaves behind.
 * Each test builds a frmMain2 inside a ScriptedPrompts scope and queues the file names, answers
 * and cancellations its prompts will use, in the order the command shows them. It then triggers a
 * menu action by name and inspects the recorded prompts, the open adventure, the caption, the
 * grid, the recent-file values and the count of program-end calls. init gives every test its own
 * settings file and installs the counting handler, and cleanup removes that handler; all files
 * share one temporary folder and take unique names from one serial counter.
 */
#include "Common/Format/AdventureFile.h"
#include "Common/Format/AdventurePassword.h"
#include "Common/Globals.h"
#include "Common/Registry.h"
#include "IDE/RecordsetModel.h"
#include "IDE/ToolWindows.h"
#include "IDE/frmMain2.h"
#include "FakeImporter.h"
#include "IdeTestSupport.h"
#include "Platform/ProgramEnd.h"
#include "Platform/ScriptedPrompts.h"
#include "Platform/SettingsStore.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace Prompts;

class TestAdventureCommands : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Shared by adventure() and init and incremented before use, so names never repeat within a
    // run: the first test's init makes s1.ini, and an adventure() call after it makes a2.sk.
    int serial = 0;
    // Counts calls to the program-end handler set in init; load expects exactly one after a
    // refused or closed password prompt and none after a successful open.
    int programEnds = 0;
    // Each FakeImporter made through withImporter appends a line here, so a test can check the
    // exact import request or that no import ran at all.
    QStringList importLog;

    QString path(const QString& name) { return dir.filePath(name); }

    // Returns the path of a newly seeded adventure that has the given statements applied; each
    // call takes the next serial, so two calls in one test give two distinct files.
    QString adventure(const QStringList& sql = {})
    {
        return IdeTest::seededAdventure(path(QStringLiteral("a%1.sk").arg(++serial)), sql);
    }


    // Swaps the window's importer factory so Import builds a FakeImporter logging into importLog;
    // it must be set before the Import action fires.
    void withImporter(frmMain2& w)
    {
        w.tools.makeImporter = [this] { return new FakeImporter(&importLog); };
    }

private slots:
    // Runs before every test function and every data row, so settings written by one test are not
    // read by the next, and a program end only increments programEnds.
    void init()
    {
        SettingsStore::setInstanceFile(path(QStringLiteral("s%1.ini").arg(++serial)));
        programEnds = 0;
        importLog.clear();
        ProgramEnd::setHandler([this] { ++programEnds; });
    }

    // The handler captures this, so it is cleared before the test object goes away.
    void cleanup()
    {
        ProgramEnd::setHandler({});
    }

    // The one queued text answers the save dialog. The test then checks the offered filter, that
    // the caption, first recent entry and Verify/Run menus follow the new file, that the grid
    // opens on catalog 1 showing an empty Locations table, and that the new file comes with the
    // Words row count this test expects.
    void newAdventure()
    {
        ScriptedPrompts prompts;
        frmMain2 w;
        w.show();
        const QString file = path(QStringLiteral("new.sk"));
        prompts.queueText(file);
        w.action("mnuNewAdventure")->trigger();
        QCOMPARE(prompts.shown().first().kind, Shown::File);
        QCOMPARE(prompts.shown().first().text, QStringLiteral("Taleweave Games (*.sk)"));
        QCOMPARE(w.adventure().sAdventureFile, file);
        QCOMPARE(w.windowTitle(), QStringLiteral("Taleweave IDE - ") + file);
        QCOMPARE(GetRegValue(HKEY_CURRENT_USER, TaleweaveKey, QStringLiteral("MRU1")).toString(), file);
        QVERIFY(w.action("mnuVerify")->isEnabled() && w.action("mnuRunAdventure")->isEnabled());
        QCOMPARE(w.lCurrentCatalog, 1);
        QCOMPARE(w.rsGrid.table(), QStringLiteral("Locations"));
        QCOMPARE(w.gridModel()->rowCount(), 0);
        QCOMPARE(w.adventure().connection()->scalar(QStringLiteral("SELECT count(*) FROM Words")).toInt(), 37);
    }

    // Every way New can stop: the open adventure, caption and list stay as they were.
    void newThatStops_data()
    {
        // Each row is one way New can stop: the save dialog cancelled, or an existing file chosen
        // and the overwrite question answered No.
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QList<int>>("answers"); // after the file dialog
        QTest::addColumn<bool>("cancelDialog");
        QTest::newRow("dialog cancelled") << false << QList<int>{} << true;
        QTest::newRow("overwrite declined") << true << QList<int>{No} << false;
    }

    // An adventure with one Location is opened through the first recent item, and its caption and
    // connection object are kept; New then runs with the row's scripted answers. bCancelled must
    // be set, and the caption, connection, one-row grid and iNextMRU must be unchanged; iNextMRU
    // is 2, the value after the single AddRecent made here.
    void newThatStops()
    {
        QFETCH(bool, existing);
        QFETCH(QList<int>, answers);
        QFETCH(bool, cancelDialog);
        const QString first = adventure({"INSERT INTO Locations (loc_id, loc_desc) VALUES (0, 'Old')"});
        // An existing target is a second seeded file, which makes New ask before overwriting;
        // otherwise the target is a name no file has.
        const QString target = existing ? adventure() : path(QStringLiteral("never.sk"));
        ScriptedPrompts prompts;
        frmMain2 w;
        w.show();
        w.AddRecent(first, false, w.iNextMRU);
        w.action("mnuMRU1")->trigger();
        const QString caption = w.windowTitle();
        ConnectionPtr open = w.adventure().connection();
        if (cancelDialog)
            prompts.queueCancel();
        else
            prompts.queueText(target);
        for (int a : answers)
            prompts.queueAnswer(Answer(a));
        w.action("mnuNewAdventure")->trigger();
        QVERIFY(w.database().bCancelled);
        QCOMPARE(w.windowTitle(), caption);
        QCOMPARE(w.adventure().connection(), open);
        QCOMPARE(w.gridModel()->rowCount(), 1);
        QCOMPARE(w.iNextMRU, short(2));
        QVERIFY(!AdventureFile::exists(path(QStringLiteral("never.sk"))));
        // Only the overwrite row shows a box after the dialog, and the last prompt recorded
        // reports the stop.
        if (existing)
            QCOMPARE(prompts.shown().last().text, QStringLiteral("Cancelled"));
        // The next New on a fresh name goes through like any other.
        prompts.queueText(path(QStringLiteral("fresh%1.sk").arg(serial)));
        w.action("mnuNewAdventure")->trigger();
        // A New that completes clears bCancelled, so the flag describes only the latest run.
        QVERIFY(!w.database().bCancelled);
        QCOMPARE(w.gridModel()->rowCount(), 0);
    }

    // The rows cover no password, the right password with blanks around it (accepted, so the typed
    // text is trimmed), a password in another case (refused, so matching is case-sensitive), and a
    // prompt closed without an answer.
    void load_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("typed"); // "-" closes the prompt without Enter
        QTest::addColumn<bool>("opens");
        QTest::newRow("no password") << "" << "" << true;
        QTest::newRow("right password, blanks around") << "Secret" << "  Secret " << true;
        QTest::newRow("wrong case") << "Secret" << "secret" << false;
        QTest::newRow("prompt closed") << "Secret" << "-" << false;
    }

    // When the row has a password, the Sys password is seeded in its stored form and the file is
    // loaded through the open dialog. A refusal must end the program once, leave no connection and
    // show the Invalid Password box. A success must not end it and must set the caption, header,
    // catalog and first recent entry.
    void load()
    {
        QFETCH(QString, password);
        QFETCH(QString, typed);
        QFETCH(bool, opens);
        QStringList sql;
        if (!password.isEmpty())
            sql << QStringLiteral("UPDATE Sys SET sys_password = '%1'").arg(AdventurePassword::storedForm(password));
        const QString file = adventure(sql);
        ScriptedPrompts prompts;
        frmMain2 w;
        w.show();
        prompts.queueText(file);
        // Nothing is queued for the "-" row, which leaves the password prompt to be closed
        // unanswered; the no-password row never shows that prompt.
        if (!password.isEmpty() && typed != QLatin1String("-"))
            IdeTest::typePassword(prompts, typed);
        w.action("mnuLoadAdventure")->trigger();
        QCOMPARE(prompts.shown().first().text, QStringLiteral("Taleweave Adventures (*.sk)"));
        // Compared as a bool so one line covers both outcomes.
        QCOMPARE(w.adventure().sAdventureFile == file, opens);
        QCOMPARE(programEnds, opens ? 0 : 1);
        QCOMPARE(w.action("mnuRunAdventure")->isEnabled(), opens);
        if (opens) {
            QCOMPARE(w.windowTitle(), QStringLiteral("Taleweave IDE - ") + file);
            QCOMPARE(w.headerCaption()->text(), QStringLiteral("Locations"));
            QCOMPARE(w.lCurrentCatalog, 1);
            QCOMPARE(GetRegValue(HKEY_CURRENT_USER, TaleweaveKey, QStringLiteral("MRU1")).toString(), file);
        } else {
            QCOMPARE(prompts.shown().last().text, QStringLiteral("Invalid Password"));
            QVERIFY(!w.adventure().connection());
        }
    }

    // A good adventure is loaded first, then a file holding plain text is tried. Exactly two
    // prompts follow, the dialog and an error box naming the unrecognized format. The earlier
    // connection stays open, with its file, caption and one-row grid, and no second recent entry
    // is written.
    void failedOpenKeepsThePreviousAdventure()
    {
        const QString first = adventure({"INSERT INTO Locations (loc_id, loc_desc) VALUES (0, 'Old')"});
        ScriptedPrompts prompts;
        frmMain2 w;
        w.show();
        prompts.queueText(first);
        w.action("mnuLoadAdventure")->trigger();
        ConnectionPtr open = w.adventure().connection();
        const QString broken = path(QStringLiteral("broken.sk"));
        QFile f(broken);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not an adventure");
        f.close();
        // Drops what the first load recorded, so shown() counts only the second attempt.
        prompts.clear();
        prompts.queueText(broken);
        w.action("mnuLoadAdventure")->trigger();
        QCOMPARE(prompts.shown().size(), 2);
        QVERIFY(prompts.shown().at(1).text.contains(QStringLiteral("Unrecognized database format")));
        QCOMPARE(w.adventure().connection(), open);
        QVERIFY(open->isOpen());
        QCOMPARE(w.adventure().sAdventureFile, first);
        QCOMPARE(w.windowTitle(), QStringLiteral("Taleweave IDE - ") + first);
        QCOMPARE(w.gridModel()->rowCount(), 1);
        QCOMPARE(GetRegValue(HKEY_CURRENT_USER, TaleweaveKey, QStringLiteral("MRU2")), QVariant(QString()));
    }

    // With nothing open, Import first announces a blank file (answered Ok), then asks for the new
    // file name and then the listing, which is the order queued here. The importer runs once with
    // both paths, its room fills the one-row grid, and Verify becomes enabled.
    void importWithNothingOpen()
    {
        ScriptedPrompts prompts;
        frmMain2 w;
        withImporter(w);
        w.show();
        const QString file = path(QStringLiteral("imported.sk"));
        const QString listing = path(QStringLiteral("game.txt"));
        prompts.queueAnswer(Ok);
        prompts.queueText(file);
        prompts.queueText(listing);
        w.action("mnuImport")->trigger();
        QCOMPARE(prompts.shown().first().text,
                 QStringLiteral("No Adventure file is loaded, I will now create a blank Adventure file"));
        QCOMPARE(importLog, QStringList{QStringLiteral("Import ") + listing + QStringLiteral(" into ") + file});
        QCOMPARE(w.adventure().sAdventureFile, file);
        QVERIFY(w.adventure().connection()->isOpen());
        QCOMPARE(w.adventure().connection()->scalar(QStringLiteral("SELECT loc_desc FROM Locations")).toString(),
                 QStringLiteral("Imported room"));
        QCOMPARE(w.gridModel()->rowCount(), 1);
        QVERIFY(w.action("mnuVerify")->isEnabled());
        // A new file for an import gets no standard content and is not a recent file.
        QCOMPARE(w.adventure().connection()->scalar(QStringLiteral("SELECT count(*) FROM Words")).toInt(), 0);
        QCOMPARE(GetRegValue(HKEY_CURRENT_USER, TaleweaveKey, QStringLiteral("MRU1")), QVariant(QString()));
    }

    // Importing into the open file: declining a new file and accepting that the contents may be
    // deleted lead straight to the listing dialog. The connection stays on the first file, its
    // saved game survives, and the grid's only row is the imported room in place of 'Old'.
    void importIntoTheCurrentAdventureKeepsSavedGames()
    {
        const QString first = adventure({"INSERT INTO Saves VALUES (1, 'Kept', 0)",
                                         "INSERT INTO Locations (loc_id, loc_desc) VALUES (0, 'Old')"});
        ScriptedPrompts prompts;
        frmMain2 w;
        withImporter(w);
        w.show();
        prompts.queueText(first);
        w.action("mnuLoadAdventure")->trigger();
        prompts.clear();
        prompts.queueAnswer(No);  // no new file first
        prompts.queueAnswer(Yes); // contents may be deleted
        prompts.queueText(path(QStringLiteral("game.txt")));
        w.action("mnuImport")->trigger();
        QCOMPARE(prompts.shown().at(0).text, QStringLiteral("Do you want to create a new Adventure file first?"));
        QCOMPARE(prompts.shown().at(1).title, QStringLiteral("Import"));
        QCOMPARE(importLog.size(), 1);
        QCOMPARE(w.adventure().connection()->path(), first);
        QCOMPARE(w.adventure().connection()->scalar(QStringLiteral("SELECT sav_name FROM Saves")).toString(), QStringLiteral("Kept"));
        QCOMPARE(w.gridModel()->rowCount(), 1);
        QCOMPARE(w.gridModel()->index(0, 1).data().toString(), QStringLiteral("Imported room"));
    }

    // The first row declines a new file and then declines losing the contents. The second accepts
    // a new file, names it, and cancels the listing dialog.
    void importDeclinedOrCancelled_data()
    {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<bool>("newFile");
        QTest::newRow("contents kept") << QList<int>{No, No} << false;
        QTest::newRow("listing dialog cancelled after a new file") << QList<int>{Yes} << true;
    }

    // The importer runs in neither row. With a new file, the window is left on the blank file just
    // made, because it is created before the listing is asked for.
    void importDeclinedOrCancelled()
    {
        QFETCH(QList<int>, answers);
        QFETCH(bool, newFile);
        const QString first = adventure({"INSERT INTO Locations (loc_id, loc_desc) VALUES (0, 'Old')"});
        ScriptedPrompts prompts;
        frmMain2 w;
        withImporter(w);
        w.show();
        prompts.queueText(first);
        w.action("mnuLoadAdventure")->trigger();
        for (int a : answers)
            prompts.queueAnswer(Answer(a));
        // Built after the seeding call has advanced serial, so the name is different in each row.
        const QString created = path(QStringLiteral("blank%1.sk").arg(serial));
        if (newFile) {
            prompts.queueText(created);
            prompts.queueCancel(); // the listing dialog
        }
        w.action("mnuImport")->trigger();
        QVERIFY(importLog.isEmpty());
        QCOMPARE(w.adventure().connection()->path(), newFile ? created : first);
        // The grid shows the adventure that is open, never the other one.
        QCOMPARE(w.gridModel()->rowCount(), newFile ? 0 : 1);
    }

    // The file dialogs start beside the open adventure; with none open, in the working folder.
    void dialogsStartBesideTheAdventure_data()
    {
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QList<int>>("answers"); // of the boxes before the dialog
        QTest::addColumn<QString>("proposed");
        QTest::newRow("new adventure") << true << "mnuNewAdventure" << QList<int>{} << "New Adventure.sk";
        QTest::newRow("new adventure, none open") << false << "mnuNewAdventure" << QList<int>{} << "New Adventure.sk";
        QTest::newRow("load adventure") << true << "mnuLoadAdventure" << QList<int>{} << "*.sk";
        QTest::newRow("import into a new file") << true << "mnuImport" << QList<int>{int(Yes)} << "New Adventure.sk";
        QTest::newRow("import into this one") << true << "mnuImport" << QList<int>{int(No), int(Yes)} << "*.txt";
        QTest::newRow("new from text") << true << "mnuNewFromText" << QList<int>{} << "*.yaml";
    }

    // Only prompts recorded after the baseline are checked: the queued boxes plus one file dialog.
    // With an adventure open, the dialog's start path is proposed joined to the folder holding
    // that adventure; with none open, it is the bare proposed value.
    void dialogsStartBesideTheAdventure()
    {
        QFETCH(bool, open);
        QFETCH(QString, command);
        QFETCH(QList<int>, answers);
        QFETCH(QString, proposed);
        ScriptedPrompts prompts;
        frmMain2 w;
        w.show();
        withImporter(w);
        if (open)
            IdeTest::openThroughRecent(w, adventure());
        // Taken after the optional open, so only the command's own prompts are counted.
        const qsizetype before = prompts.shown().size();
        for (int a : answers)
            prompts.queueAnswer(Answer(a));
        w.action(command)->trigger(); // the dialog is cancelled
        const QList<Shown> shown = prompts.shown().mid(before);
        QCOMPARE(shown.size(), answers.size() + 1);
        QCOMPARE(shown.last().kind, Shown::File);
        QCOMPARE(shown.last().directory, open ? QDir(dir.path()).filePath(proposed) : proposed);
    }

    // The stored form matches the exact password but not one in another case, and two forms of the
    // same password differ. A 17-character password throws VbError, and the seeded file's raw
    // bytes never contain the password text.
    void noPasswordTextInTheFile()
    {
        const QString form = AdventurePassword::storedForm(QStringLiteral("Opensesame"));
        QVERIFY(AdventurePassword::matches(form, QStringLiteral("Opensesame")));
        QVERIFY(!AdventurePassword::matches(form, QStringLiteral("opensesame")));
        QVERIFY(form != AdventurePassword::storedForm(QStringLiteral("Opensesame"))); // salted
        QVERIFY_THROWS_EXCEPTION(VbError, AdventurePassword::storedForm(QString(17, u'x')));
        const QString file = adventure({QStringLiteral("UPDATE Sys SET sys_password = '%1'").arg(form)});
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(!bytes.contains("Opensesame"));
    }
};

// Generates main(), which creates the application object and runs each private slot as a test,
// with init and cleanup around every one.
QTEST_MAIN(TestAdventureCommands)
#include "tst_adventurecommands.moc"
