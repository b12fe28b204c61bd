/*
 * Checks that the IDE takes a backup before an import or a delete replaces an adventure's content,
 * and that Restore Backup brings one back. Each test opens a seeded adventure with three locations
 * and one saved game, runs a step through menu actions with scripted prompts, and compares every
 * row of every table with a snapshot made by rowsOf. init pins the backup clock to a fixed moment
 * that tests move forward to order their backups; cleanup unhooks it before the session ends.
 * Scripted dialog acts work the frmBackups chooser, and helper classes make the backup folder or
 * the VACUUM copy fail.
 */
#include "Common/Format/AdventureFile.h"
#include "Common/Format/AdventurePassword.h"
#include "Common/Format/Backups.h"
#include "IDE/Tools/frmBackups.h"
#include "FakeImporter.h"
#include "IdeFixture.h"
#include "Support/BackupFaults.h"
#include "Support/StatementFaults.h"

#include <QAction>
#include <QDir>
#include <QPushButton>
#include <QStatusBar>
#include <QSqlRecord>
#include <QTreeWidget>
#include <QTest>
#include <QItemSelectionModel>

using namespace Prompts;

namespace {

// Every row of every table, in stored order, as text.
QStringList rowsOf(Connection& cn)
{
    // Each row becomes "Table:v1|v2|...", so a Locations row for Hall reads "Locations:0|Hall|"
    // followed by its other columns.
    QStringList out;
    for (const QString& table : cn.tableNames()) {
        // Ordering by rowid keeps stored order, so two snapshots of the same content compare equal
        // line for line.
        QSqlQuery q = cn.run(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(Connection::quoted(table)));
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i)
                values << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            out << table + u':' + values.join(u'|');
        }
    }
    return out;
}

QStringList rowsOf(const QString& path)
{
    // Opened read-only and closed afterwards, so taking a snapshot of a backup does not change it.
    ConnectionPtr cn = Connection::openReadOnly(path);
    const QStringList rows = rowsOf(*cn);
    cn->Close();
    return rows;
}

// Works the chooser: picks the backup at `row` and presses Restore.
std::function<void(QDialog&)> restoreRow(int row)
{
    // The returned act runs while the chooser is shown: it selects the item at row and clicks
    // Restore. The caller still has to queue the answer to the confirmation box that follows.
    return [row](QDialog& d) {
        auto* list = d.findChild<QTreeWidget*>(QStringLiteral("lstBackups"));
        // QVERIFY returns from the lambda on failure, before any item is selected.
        QVERIFY(list);
        list->setCurrentItem(list->topLevelItem(row));
        static_cast<frmBackups&>(d).cmdRestore->click();
    };
}

} // namespace

class TestBackupCommands : public QObject {
    Q_OBJECT
    IdeTest::Session session;
    // What Backups reads as the current time through the hook set in init. Tests advance it, so
    // later backups carry later times and list ahead of earlier ones.
    QDateTime clock;
    // Each FakeImporter made through withImporter logs here; its size shows whether an import ran.
    QStringList imports;

    // Location ids 0, 1 and 2 plus one saved game; the tests rely on these ids and on three grid
    // rows.
    QString adventure()
    {
        return session.seeded({"INSERT INTO Locations (loc_id, loc_desc) VALUES (0, 'Hall')",
                               "INSERT INTO Locations (loc_id, loc_desc) VALUES (1, 'Cellar')",
                               "INSERT INTO Locations (loc_id, loc_desc) VALUES (2, 'Attic')",
                               "INSERT INTO Saves VALUES (1, 'Kept', 0)"});
    }

    void withImporter(frmMain2& w)
    {
        w.tools.makeImporter = [this] { return new FakeImporter(&imports); };
    }

    // Imports into the open adventure, answering the command's questions.
    void importIntoOpenOne(ScriptedPrompts& prompts, frmMain2& w)
    {
        prompts.queueAnswer(No);  // no new file first
        prompts.queueAnswer(Yes); // the contents may go
        prompts.queueText(session.fresh(QStringLiteral("listing%1.txt")));
        w.action("mnuImport")->trigger();
    }

    // Deletes the locations with these numbers through the Delete command.
    static void deleteLocations(ScriptedPrompts& prompts, frmMain2& w, const QList<int>& ids)
    {
        // Shows kind 1, the Locations grid, and clears any selection, so only the requested ids
        // get picked.
        IdeTest::chooseKind(w, 1);
        w.grid()->clearSelection();
        // Indexes come from the sort model the grid shows. Any row whose Qt::UserRole value is one
        // of the ids is added with Select | Rows, keeping the earlier picks.
        for (int r = 0; r < w.gridSort()->rowCount(); ++r) {
            const QModelIndex i = w.gridSort()->index(r, 0);
            if (ids.contains(i.data(Qt::UserRole).toInt()))
                w.grid()->selectionModel()->setCurrentIndex(i, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        // Answers Yes to the delete confirmation.
        prompts.queueAnswer(Yes);
        w.action("mnuDelRecord")->trigger();
    }

    // Reads the ids straight from the connection in ascending order, whatever order the grid is
    // sorted in.
    static QList<int> locationIds(frmMain2& w)
    {
        QList<int> ids;
        QSqlQuery q = w.adventure().connection()->run(QStringLiteral("SELECT loc_id FROM Locations ORDER BY loc_id"));
        while (q.next())
            ids << q.value(0).toInt();
        return ids;
    }

    // Returns the first recorded message box with this title and icon, or nullptr when there is
    // none.
    static const Shown* boxTitled(const ScriptedPrompts& prompts, const QString& title, Icon icon)
    {
        for (const Shown& s : prompts.shown())
            if (s.kind == Shown::Message && s.title == title && s.icon == icon)
                return &s;
        return nullptr;
    }

private slots:
    void init()
    {
        session.init();
        imports.clear();
        clock = QDateTime(QDate(2026, 12, 16), QTime(6, 47, 12), Qt::UTC);
        // The hook captures this, so each later change to clock is what Backups sees.
        Backups::setClock([this] { return clock; });
    }

    void cleanup()
    {
        // Unhooked before the session ends, so nothing calls back into this object afterwards.
        Backups::setClock({});
        session.cleanup();
    }

    // Import replaces the three locations with one, id 7, and a single backup holds the pre-import
    // rows. Restoring row 0 and answering Yes brings those rows and three grid rows back. After
    // that there are two backups: the newest holds the imported state with one location and has
    // reason Restore, and the older one has reason Import.
    void anImportIsBackedUpAndRestored()
    {
        const QString file = adventure();
        const QStringList before = rowsOf(file);
        IdeTest::OpenWindow fx(file);
        auto& [prompts, w] = fx;
        withImporter(w);
        importIntoOpenOne(prompts, w);
        QCOMPARE(imports.size(), 1);
        QCOMPARE(locationIds(w), QList<int>{7});

        const QList<Backups::Entry> entries = Backups::list(file);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(rowsOf(entries.first().path), before);

        // Moved a minute on, so the backup the restore takes gets a time of its own, distinct from
        // the import's.
        clock = clock.addSecs(60);
        prompts.clear();
        prompts.queueAct(restoreRow(0));
        prompts.queueAnswer(Yes);
        QVERIFY(w.action("mnuRestoreBackup")->isEnabled());
        w.action("mnuRestoreBackup")->trigger();
        QCOMPARE(prompts.shown().size(), 2);
        QCOMPARE(prompts.shown().at(0).kind, Shown::Dialog);
        QCOMPARE(prompts.shown().at(1).title, QStringLiteral("Restore Backup"));
        QCOMPARE(prompts.shown().at(1).buttons, Buttons::YesNo);
        QVERIFY2(prompts.shown().at(1).text.contains(QStringLiteral(" before an import?")), qPrintable(prompts.shown().at(1).text));
        QVERIFY(w.adventure().isOpen());
        QCOMPARE(rowsOf(*w.adventure().connection()), before);
        QCOMPARE(w.gridModel()->rowCount(), 3);
        // The imported state was kept before it was replaced.
        const QList<Backups::Entry> after = Backups::list(file);
        QCOMPARE(after.size(), 2);
        QCOMPARE(after.first().locations, 1);
        QCOMPARE(after.first().reason, Backups::Reason::Restore);
        QCOMPARE(after.last().reason, Backups::Reason::Import);
    }

    // Deleting ids 0 and 2 leaves only id 1, and one backup records three locations with reason
    // Delete. The status bar is empty before the restore; afterwards it names the backup's time
    // through takenText and the file with native separators.
    void aDeleteIsBackedUpAndRestored()
    {
        const QString file = adventure();
        const QStringList before = rowsOf(file);
        IdeTest::OpenWindow fx(file);
        auto& [prompts, w] = fx;
        deleteLocations(prompts, w, {0, 2});
        QCOMPARE(locationIds(w), QList<int>{1});
        const QList<Backups::Entry> entries = Backups::list(file);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().locations, 3);
        QCOMPARE(entries.first().reason, Backups::Reason::Delete);
        QCOMPARE(rowsOf(entries.first().path), before);

        QVERIFY(w.statusBar()->currentMessage().isEmpty());
        prompts.queueAct(restoreRow(0));
        prompts.queueAnswer(Yes);
        w.action("mnuRestoreBackup")->trigger();
        QCOMPARE(rowsOf(*w.adventure().connection()), before);
        QCOMPARE(locationIds(w), (QList<int>{0, 1, 2}));
        QCOMPARE(w.gridModel()->rowCount(), 3);
        // Said where the author looks once the boxes are gone.
        QCOMPARE(w.statusBar()->currentMessage(),
                 QStringLiteral("Backup taken %1 restored to %2.")
                     .arg(frmBackups::takenText(entries.first().taken), QDir::toNativeSeparators(file)));
    }

    // step chooses Import or Delete. cause "file" puts a file where the backup folder goes, and
    // "vacuum" makes any VACUUM statement fail while the step runs.
    void aFailedBackupStopsTheStep_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("cause");
        QTest::newRow("import, a file where the folder should be") << QStringLiteral("Import") << QStringLiteral("file");
        QTest::newRow("import, the copy fails") << QStringLiteral("Import") << QStringLiteral("vacuum");
        QTest::newRow("delete, a file where the folder should be") << QStringLiteral("Delete") << QStringLiteral("file");
        QTest::newRow("delete, the copy fails") << QStringLiteral("Delete") << QStringLiteral("vacuum");
    }

    // The statement failure is active only while the step runs and is reset before the checks. The
    // step must show one critical OK-only box titled after it and naming the file, and every
    // queued prompt must be used, so the backup is tried only after all questions are answered.
    // The adventure stays open with all three ids, and its bytes and backup list stay as they
    // were.
    void aFailedBackupStopsTheStep()
    {
        QFETCH(QString, step);
        QFETCH(QString, cause);
        const QString file = adventure();
        if (cause == QLatin1String("file"))
            QVERIFY(TestSupport::blockBackups(file));
        const QByteArray bytes = TestSupport::fileBytes(file);
        IdeTest::OpenWindow fx(file);
        auto& [prompts, w] = fx;
        withImporter(w);
        std::optional<TestSupport::StatementFault> fault;
        if (cause == QLatin1String("vacuum"))
            fault.emplace(QStringLiteral("VACUUM"));
        prompts.clear();
        if (step == QLatin1String("Import"))
            importIntoOpenOne(prompts, w);
        else
            deleteLocations(prompts, w, {1});
        fault.reset();

        QCOMPARE(imports.size(), 0);
        const Shown* box = boxTitled(prompts, step, Icon::Critical);
        QVERIFY(box);
        QVERIFY2(box->text.startsWith(QStringLiteral("No backup of '%1' could be made: ").arg(file)), qPrintable(box->text));
        QVERIFY(box->text.endsWith(QStringLiteral("Without a backup nothing was changed.")));
        QCOMPARE(box->buttons, Buttons::OkOnly);
        QCOMPARE(prompts.pending(), 0);
        QVERIFY(w.adventure().isOpen());
        QCOMPARE(locationIds(w), (QList<int>{0, 1, 2}));
        QCOMPARE(w.gridModel()->rowCount(), 3);
        // Closed first, so the byte comparison sees the file with no window connection on it.
        w.adventure().close();
        QCOMPARE(TestSupport::fileBytes(file), bytes);
        QVERIFY(Backups::list(file).isEmpty());
    }

    // An import into a brand-new file takes no backup, so no backup folder exists. Restore Backup
    // is disabled before anything is open and enabled once the new file is.
    void aNewFileForAnImportNeedsNoBackup()
    {
        ScriptedPrompts prompts;
        frmMain2 w;
        withImporter(w);
        w.show();
        QVERIFY(!w.action("mnuRestoreBackup")->isEnabled());
        const QString file = session.fresh(QStringLiteral("new%1.sk"));
        prompts.queueAnswer(Ok);
        prompts.queueText(file);
        prompts.queueText(session.fresh(QStringLiteral("listing%1.txt")));
        w.action("mnuImport")->trigger();
        QCOMPARE(imports.size(), 1);
        QVERIFY(!QFileInfo::exists(Backups::folderOf(file)));
        QVERIFY(w.action("mnuRestoreBackup")->isEnabled());
    }

    // The click handler is called directly because the action is disabled with nothing open, and
    // QAction::trigger does nothing on a disabled action. After an adventure with no backups is
    // opened, the command's only box says it has none.
    void restoreWithNothingToRestore()
    {
        ScriptedPrompts prompts;
        frmMain2 w;
        w.show();
        w.mnuRestoreBackup_Click();
        QCOMPARE(prompts.shown().size(), 1);
        QCOMPARE(prompts.shown().first().text, QStringLiteral("No Adventure file is loaded."));

        const QString file = adventure();
        IdeTest::openThroughRecent(w, file);
        prompts.clear();
        w.action("mnuRestoreBackup")->trigger();
        QCOMPARE(prompts.shown().size(), 1);
        QCOMPARE(prompts.shown().first().title, QStringLiteral("Restore Backup"));
        QVERIFY(prompts.shown().first().text.startsWith(QStringLiteral("This adventure has no backups yet.")));
    }

    void restoreDeclinedChangesNothing_data()
    {
        QTest::addColumn<bool>("closeChooser");
        QTest::newRow("chooser closed") << true;
        QTest::newRow("question answered No") << false;
    }

    // Closing the chooser, or answering No to the question, leaves the connection object, its
    // rows, the single delete backup and the empty status bar as they were. One prompt is recorded
    // when the chooser is closed, and two when the question follows.
    void restoreDeclinedChangesNothing()
    {
        QFETCH(bool, closeChooser);
        const QString file = adventure();
        IdeTest::OpenWindow fx(file);
        auto& [prompts, w] = fx;
        deleteLocations(prompts, w, {0});
        const QStringList rows = rowsOf(*w.adventure().connection());
        const ConnectionPtr cn = w.adventure().connection();
        prompts.clear();
        if (closeChooser) {
            prompts.queueAct([](QDialog& d) { static_cast<frmBackups&>(d).cmdClose->click(); });
        } else {
            prompts.queueAct(restoreRow(0));
            prompts.queueAnswer(No);
        }
        w.action("mnuRestoreBackup")->trigger();
        QCOMPARE(prompts.shown().size(), closeChooser ? 1 : 2);
        QVERIFY(w.statusBar()->currentMessage().isEmpty());
        QCOMPARE(w.adventure().connection(), cn);
        QCOMPARE(rowsOf(*cn), rows);
        QCOMPARE(Backups::list(file).size(), 1);
    }

    // A backup that goes bad after it was listed: overwritten whole, or with one table page
    // overwritten (it still opens and counts). Restoring it is refused with a box, and the
    // adventure stays as it was; a damaged page is named as such, and marked when listed again.
    void aRestoreThatFailsKeepsTheAdventure_data()
    {
        QTest::addColumn<bool>("pageOnly");
        QTest::newRow("overwritten whole") << false;
        QTest::newRow("a table page overwritten") << true;
    }

    void aRestoreThatFailsKeepsTheAdventure()
    {
        QFETCH(bool, pageOnly);
        const QString file = adventure();
        IdeTest::OpenWindow fx(file);
        auto& [prompts, w] = fx;
        deleteLocations(prompts, w, {0});
        const QStringList rows = rowsOf(*w.adventure().connection());
        prompts.clear();
        // Damages the chosen backup after the list was built and before Restore is clicked, so the
        // restore meets a file that no longer matches its entry.
        prompts.queueAct([pageOnly](QDialog& d) {
            auto& chooser = static_cast<frmBackups&>(d);
            if (pageOnly) {
                QVERIFY(TestSupport::damageTablePage(chooser.chosen()->path, QStringLiteral("Events")));
            } else {
                QFile f(chooser.chosen()->path);
                QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write("no longer an adventure");
                f.close();
            }
            chooser.cmdRestore->click();
        });
        prompts.queueAnswer(Yes);
        w.action("mnuRestoreBackup")->trigger();
        const Shown* box = boxTitled(prompts, QStringLiteral("Restore Backup"), Icon::Critical);
        QVERIFY(box);
        if (pageOnly)
            QVERIFY2(box->text.contains(QStringLiteral("is damaged")), qPrintable(box->text));
        QVERIFY(box->text.endsWith(QStringLiteral("The adventure was not changed.")));
        QVERIFY(w.statusBar()->currentMessage().isEmpty());
        QVERIFY(w.adventure().isOpen());
        QCOMPARE(rowsOf(*w.adventure().connection()), rows);
        QCOMPARE(w.gridModel()->rowCount(), 2);
        const QList<Backups::Entry> entries = Backups::list(file);
        QCOMPARE(entries.size(), 1); // no backup of the state that stayed
        if (!pageOnly)
            return;
        // Listed again, it is marked and cannot be chosen.
        QVERIFY(entries.first().damaged);
        // A chooser built from the new list marks the entry as damaged, and its tooltip ends with
        // the first 200 characters of the problem. Nothing is chosen, because the only entry
        // cannot be restored.
        frmBackups chooser(entries, file);
        QVERIFY(chooser.lstBackups->topLevelItem(0)->text(0).endsWith(QStringLiteral("(damaged)")));
        QVERIFY(chooser.lstBackups->topLevelItem(0)->toolTip(0).endsWith(entries.first().problem.left(200)));
        QVERIFY(!chooser.chosen());
    }

    // A backup made while the adventure had another password of its own asks for that one.
    void aBackupUnderAnotherPasswordAsksForIt_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("opens");
        QTest::newRow("its password") << QStringLiteral("Opensesame") << true;
        QTest::newRow("a wrong one") << QStringLiteral("Wrong") << false;
    }

    // A password is set, a backup is taken directly, and the password is then cleared. The open
    // adventure has no password while its only backup does, so the restore has to ask for it.
    void aBackupUnderAnotherPasswordAsksForIt()
    {
        QFETCH(QString, typed);
        QFETCH(bool, opens);
        const QString file = adventure();
        {
            ConnectionPtr cn = AdventureFile::open(file);
            cn->Execute(QStringLiteral("UPDATE Sys SET sys_password = ?"),
                        {AdventurePassword::storedForm(QStringLiteral("Opensesame"))});
            const Backups::Taken taken = Backups::take(*cn, file);
            QVERIFY2(taken.ok(), qPrintable(taken.reason));
            cn->Execute(QStringLiteral("UPDATE Sys SET sys_password = NULL"));
            cn->Close();
        }
        IdeTest::OpenWindow fx(file);
        auto& [prompts, w] = fx;
        QVERIFY(w.adventure().isOpen());
        prompts.clear();
        prompts.queueAct(restoreRow(0));
        prompts.queueAnswer(Yes);
        IdeTest::typePassword(prompts, typed);
        w.action("mnuRestoreBackup")->trigger();
        // Every queued item was used: the chooser act, the confirmation, then the password.
        QCOMPARE(prompts.pending(), 0);
        QCOMPARE(prompts.shown().at(2).kind, Shown::Dialog);
        QCOMPARE(w.adventure().isOpen(), opens);
        // A wrong password ends the program once through the session's handler and leaves no
        // adventure open.
        QCOMPARE(session.programEnds, opens ? 0 : 1);
        if (opens)
            QVERIFY(AdventurePassword::matches(
                w.adventure().connection()->scalar(QStringLiteral("SELECT sys_password FROM Sys")).toString(),
                QStringLiteral("Opensesame")));
    }

    // Two deletes an hour apart give two backups, newest first: the later holds two locations and
    // the earlier three. A non-database file named like a backup from an earlier time is listed
    // last, marked damaged, with reason unknown and no count. The newest entry is chosen by
    // default; selecting the damaged row clears the choice and disables Restore.
    void theChooserShowsEachBackup()
    {
        const QString file = adventure();
        IdeTest::OpenWindow fx(file);
        auto& [prompts, w] = fx;
        deleteLocations(prompts, w, {0});
        clock = clock.addSecs(3600);
        deleteLocations(prompts, w, {1});
        // A damaged file among them is listed, and cannot be restored.
        QFile broken(QDir(Backups::folderOf(file)).filePath(QStringLiteral("2026-12-16_06-00-00.sk")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a database");
        broken.close();

        const QList<Backups::Entry> entries = Backups::list(file);
        frmBackups chooser(entries, file);
        QTreeWidget* list = chooser.lstBackups;
        QCOMPARE(list->topLevelItemCount(), 3);
        QCOMPARE(list->headerItem()->text(0), QStringLiteral("Taken (local time)"));
        QCOMPARE(list->headerItem()->text(1), QStringLiteral("Reason"));
        QCOMPARE(list->headerItem()->text(2), QStringLiteral("Locations"));
        QCOMPARE(list->topLevelItem(0)->text(0), frmBackups::takenText(clock));
        // takenText shows the stored time in local time as yyyy-MM-dd HH:mm:ss.
        QCOMPARE(list->topLevelItem(0)->text(0), clock.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("before a delete"));
        QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("2"));
        QCOMPARE(list->topLevelItem(1)->text(2), QStringLiteral("3"));
        QVERIFY(list->topLevelItem(2)->text(0).endsWith(QStringLiteral("(damaged)")));
        // Named by its time alone, as backups were before their reason was kept.
        QCOMPARE(list->topLevelItem(2)->text(1), QStringLiteral("unknown"));
        QCOMPARE(list->topLevelItem(2)->text(2), QString());
        QCOMPARE(chooser.chosen()->path, entries.first().path);
        QVERIFY(chooser.cmdRestore->isEnabled());
        list->setCurrentItem(list->topLevelItem(2));
        QVERIFY(!chooser.chosen());
        QVERIFY(!chooser.cmdRestore->isEnabled());
    }
};

// Generates main(), which runs each private slot as a test with init and cleanup around it.
QTEST_MAIN(TestBackupCommands)
#include "tst_backupcommands.moc"
