// Edit > Undo and Redo in the main window: every kind of change the author makes is one step,
// undone and made again with the file as it was each time; a redo goes once a new change is
// made; a record changed since stands in the way with the box naming it and nothing changed;
// the captions name the step; Ctrl+Z in a story window stays its own.

#include "FakeEditor.h"
#include "Common/Format/AdventureFile.h"
#include "Common/Format/Backups.h"
#include "Engine/Ui/frmRun.h"
#include "FakeImporter.h"
#include "IDE/RecordEditor.h"
#include "IDE/Tools/frmBackups.h"
#include "IDE/Tools/frmFind.h"
#include "IDE/Tools/frmReplace.h"
#include "IdeFixture.h"
#include "TextFormat/AdventureText.h"

#include <QAction>
#include <QFile>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlRecord>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidget>
#include <QVariantMap>

using namespace Prompts;

namespace {

// Every row of every table of the adventure, in stored order, as text, read through a
// connection of its own. SQLite's own tables (the counters) are no part of an adventure's
// records: an undo leaves a number handed out as handed out.
QStringList rowsOf(const QString& path)
{
    // A read-only connection of its own reads the file as it is on disk, not through the window's
    // connection.
    ConnectionPtr cn = Connection::openReadOnly(path);
    QStringList out;
    for (const QString& table : cn->tableNames()) {
        if (table.startsWith(QLatin1String("sqlite_")))
            continue;
        // Table names are passed through Connection::quoted before they go into the SQL.
        QSqlQuery q = cn->run(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(Connection::quoted(table)));
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i)
                values << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            out << table + u':' + values.join(u'|');
        }
    }
    cn->Close();
    return out;
}

// Runs sql on the window's connection and returns its value as a rowid.
qint64 rowidOf(frmMain2& w, const QString& sql)
{
    return w.adventure().connection()->scalar(sql).toLongLong();
}

// Returns a prompt action for the backups dialog: it selects top-level row `row` of lstBackups and
// clicks Restore; if the list is missing, the QVERIFY fails the test and leaves the lambda.
std::function<void(QDialog&)> restoreRow(int row)
{
    return [row](QDialog& d) {
        auto* list = d.findChild<QTreeWidget*>(QStringLiteral("lstBackups"));
        QVERIFY(list);
        list->setCurrentItem(list->topLevelItem(row));
        static_cast<frmBackups&>(d).cmdRestore->click();
    };
}

// Returns the first message box shown with the given title, or nullptr when none was shown.
const Shown* boxTitled(const ScriptedPrompts& prompts, const QString& title)
{
    for (const Shown& s : prompts.shown())
        if (s.kind == Shown::Message && s.title == title)
            return &s;
    return nullptr;
}

} // namespace

// clock stands in for the time Backups reads, set in init and moved on by the restore change;
// imports is handed to each FakeImporter and emptied in init.
class TestUndoRedo : public QObject {
    Q_OBJECT
    IdeTest::Session session;
    QDateTime clock;
    QStringList imports;

    QString adventure()
    {
        // Location 1 and message 4 both contain "cellar", which is why a replace of "cellar"
        // changes exactly 2 records.
        return session.seeded({"INSERT INTO Locations (loc_id, loc_desc) VALUES (0, 'Hall')",
                               "INSERT INTO Locations (loc_id, loc_desc) VALUES (1, 'A damp cellar.')",
                               "INSERT INTO Locations (loc_id, loc_desc) VALUES (2, 'Attic')",
                               "INSERT INTO Messages (msg_id, msg_text) VALUES (4, 'The cellar door creaks.')",
                               "INSERT INTO Saves VALUES (1, 'Kept', 0)"});
    }

    // Every editor the window opens becomes a FakeEditor of the kind asked for; the lambda holds w
    // by reference, and the factory is stored on w, so the two live and end together.
    static void useFakeEditors(frmMain2& w)
    {
        w.editorFactory = [&w](int kind, EditorHost& host) -> RecordEditor* { return new FakeEditor(kind, host, &w); };
    }

    // Opens the location editor on the row `rowid`, or for a new row.
    static FakeEditor* editLocation(frmMain2& w, std::optional<qint64> rowid)
    {
        // Kind 1 puts the locations in the grid.
        IdeTest::chooseKind(w, 1);
        if (rowid) {
            // Each sorted row is mapped to its source row and then to its bookmark; the row whose
            // bookmark equals rowid becomes current, and with no match the current row stays as it
            // was.
            for (int r = 0; r < w.gridSort()->rowCount(); ++r) {
                const QModelIndex i = w.gridSort()->index(r, 0);
                if (w.gridModel()->bookmarkAt(w.gridSort()->mapToSource(i).row()) == *rowid)
                    w.grid()->setCurrentIndex(i);
            }
            w.action("mnuEditRecord")->trigger();
        } else {
            w.action("mnuNewRecord")->trigger();
        }
        // The editor is found under its "Cat1-" key; dynamic_cast gives null when no editor opened
        // there.
        return dynamic_cast<FakeEditor*>(w.colOpenForms.value(QStringLiteral("Cat1-")).data());
    }

    // Clears the selection, then adds the whole row of each location whose id, read from the
    // UserRole data, is in ids.
    static void selectLocations(frmMain2& w, const QList<int>& ids)
    {
        IdeTest::chooseKind(w, 1);
        w.grid()->clearSelection();
        for (int r = 0; r < w.gridSort()->rowCount(); ++r) {
            const QModelIndex i = w.gridSort()->index(r, 0);
            if (ids.contains(i.data(Qt::UserRole).toInt()))
                w.grid()->selectionModel()->setCurrentIndex(i, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }

    // Makes the change named `change` as the author makes it; the label its step should have.
    QString makeChange(const QString& change, ScriptedPrompts& prompts, frmMain2& w, const QString& file)
    {
        // "word" is the same edit with "LAMP" passed as a word to add, so both changes have the
        // same label; an editor that did not open gives an empty label, which fails the caller's
        // check.
        if (change == "edit" || change == "word") {
            FakeEditor* editor = editLocation(w, rowidOf(w, "SELECT rowid FROM Locations WHERE loc_id = 1"));
            if (!editor)
                return {};
            editor->save({{"loc_desc", "A dry cellar."}}, QStringLiteral("Edit Location 1"),
                         change == "word" ? QStringLiteral("LAMP") : QString());
            return QStringLiteral("Edit Location 1");
        }
        if (change == "new") {
            FakeEditor* editor = editLocation(w, std::nullopt);
            if (!editor)
                return {};
            editor->save({{"loc_id", 3}, {"loc_desc", "Garden"}}, QStringLiteral("New Location 3"));
            return QStringLiteral("New Location 3");
        }
        if (change == "delete") {
            // Locations 0 and 2 are selected, and the Yes answers the delete's confirmation.
            selectLocations(w, {0, 2});
            prompts.queueAnswer(Yes);
            w.action("mnuDelRecord")->trigger();
            return QStringLiteral("Delete Locations (2 records)");
        }
        if (change == "replace") {
            w.action("mnuFindInAdventure")->trigger();
            auto* finder = w.findChild<frmFind*>();
            finder->txtFind->setText(QStringLiteral("cellar"));
            finder->txtReplace->setText(QStringLiteral("vault"));
            // The Replace dialog's action is queued before Replace is clicked in the finder, so
            // the dialog finds it when it opens.
            prompts.queueAct([](QDialog& d) { static_cast<frmReplace&>(d).cmdReplace->click(); });
            finder->cmdReplace->click();
            return QStringLiteral("Replace (2 records)");
        }
        if (change == "import") {
            // Answers are queued in the order they are asked: No to a new file, Yes to replacing
            // the contents, then the listing file's name.
            w.tools.makeImporter = [this] { return new FakeImporter(&imports); };
            prompts.queueAnswer(No);  // no new file first
            prompts.queueAnswer(Yes); // the contents may go
            prompts.queueText(session.fresh(QStringLiteral("listing%1.txt")));
            w.action("mnuImport")->trigger();
            return QStringLiteral("Import");
        }
        if (change == "restore") {
            // A backup to restore: one taken of the adventure with a location fewer.
            ConnectionPtr other = AdventureFile::open(file);
            other->Execute(QStringLiteral("DELETE FROM Locations WHERE loc_id = 2"));
            // The backup is taken while location 2 is gone, then the row is put back, so restoring
            // it removes location 2 again; a failed backup gives an empty label.
            if (!Backups::take(*other, file, Backups::Reason::Delete).ok())
                return {};
            other->Execute(QStringLiteral("INSERT INTO Locations (loc_id, loc_desc) VALUES (2, 'Attic')"));
            other->Close();
            // The file changed outside: the window reads it afresh, with a history of its own.
            IdeTest::openThroughRecent(w, file);
            // Row 0 of the backups list is restored, and the Yes confirms it.
            prompts.queueAct(restoreRow(0));
            prompts.queueAnswer(Yes);
            // The clock moves on 60 seconds, so the restore does not run at the same instant as
            // the backup taken above.
            clock = clock.addSecs(60);
            w.action("mnuRestoreBackup")->trigger();
            return QStringLiteral("Restore Backup");
        }
        if (change == "text") {
            // Another adventure, with message 1 added, is exported to a text file; the import asks
            // for that text file, then for the file to write, which is the open adventure, and Yes
            // lets it be replaced.
            const QString source = session.seeded({QStringLiteral("INSERT INTO Messages VALUES (1, 'from the text')")});
            const QString text = session.fresh(QStringLiteral("t%1.yaml"));
            ConnectionPtr cn = Connection::openReadOnly(source);
            AdventureText::exportToFile(*cn, text);
            cn->Close();
            prompts.queueText(text);
            prompts.queueText(file);
            prompts.queueAnswer(Yes); // replace the open adventure
            w.action("mnuNewFromText")->trigger();
            return QStringLiteral("New Adventure from Text");
        }
        return {};
    }

    // The grid shows the table of the kind shown as it is now.
    static void verifyGridIsCurrent(frmMain2& w)
    {
        // Only kinds 1 to 8 show a table in the grid; for the rest there is nothing to compare.
        if (w.lCurrentCatalog < 1 || w.lCurrentCatalog > 8)
            return;
        const QString table = w.rsGrid.table();
        // The grid's row count must match the row count the table has now on the window's
        // connection.
        const int rows = w.adventure().connection()->scalar(QStringLiteral("SELECT count(*) FROM %1").arg(Connection::quoted(table))).toInt();
        QCOMPARE(w.gridModel()->rowCount(), rows);
    }

private slots:
    void init()
    {
        session.init();
        imports.clear();
        // A fixed start time makes backup times the same on every run.
        clock = QDateTime(QDate(2026, 12, 16), QTime(6, 47, 12), Qt::UTC);
        Backups::setClock([this] { return clock; });
    }

    void cleanup()
    {
        // An empty function gives Backups its own clock back.
        Backups::setClock({});
        session.cleanup();
    }

    void everyChangeUndoesAndRedoes_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("an editor's OK") << "edit";
        QTest::newRow("a new record") << "new";
        QTest::newRow("a word added from the editor's offer") << "word";
        QTest::newRow("a delete") << "delete";
        QTest::newRow("a replace") << "replace";
        QTest::newRow("an import") << "import";
        QTest::newRow("a restore") << "restore";
        QTest::newRow("a new adventure from text over the open one") << "text";
    }

    void everyChangeUndoesAndRedoes()
    {
        QFETCH(QString, change);
        const QString file = adventure();
        IdeTest::OpenWindow fx(file);
        auto& [prompts, w] = fx;
        useFakeEditors(w);
        QAction* undo = w.action("mnuUndo");
        QAction* redo = w.action("mnuRedo");
        // A freshly opened adventure has no step to undo or redo.
        QVERIFY(!undo->isEnabled());
        QVERIFY(!redo->isEnabled());

        const QStringList before = rowsOf(file);
        const QString label = makeChange(change, prompts, w, file);
        QVERIFY(!label.isEmpty());
        const QStringList after = rowsOf(file);
        // The change must reach the file, or undoing it would prove nothing.
        QVERIFY(after != before);
        if (change == "word")
            QVERIFY(after.contains(QStringLiteral("Words:90|LAMP")));
        QVERIFY(w.adventure().isOpen());
        QVERIFY(undo->isEnabled());
        // The Undo caption is "U&ndo " followed by the step's label.
        QCOMPARE(undo->text(), QStringLiteral("U&ndo ") + label);
        QVERIFY(!redo->isEnabled());

        // Clears the prompts of the change, so only a box from the undo itself is looked for.
        prompts.clear();
        // A restore's "before" is the file as the restore found it.
        const QStringList undone = change == "restore" ? rowsOf(Backups::list(file).first().path) : before;
        undo->trigger();
        const Shown* refused = boxTitled(prompts, QStringLiteral("Undo"));
        // A box titled "Undo" means the step was refused; its text is shown when the check fails.
        QVERIFY2(!refused, qPrintable(refused ? refused->text : QString()));
        QCOMPARE(rowsOf(file), undone);
        verifyGridIsCurrent(w);
        // After an undo, Redo carries the same label and is enabled, and the status bar reports
        // the label followed by " undone.".
        QCOMPARE(redo->text(), QStringLiteral("&Redo ") + label);
        QVERIFY(redo->isEnabled());
        QCOMPARE(w.statusBar()->currentMessage(), label + QStringLiteral(" undone."));

        // Redo brings back exactly the file the change made; with no redo left, its caption is
        // plain "&Redo".
        redo->trigger();
        QVERIFY(!boxTitled(prompts, QStringLiteral("Redo")));
        QCOMPARE(rowsOf(file), after);
        verifyGridIsCurrent(w);
        QCOMPARE(undo->text(), QStringLiteral("U&ndo ") + label);
        QVERIFY(!redo->isEnabled());
        QCOMPARE(redo->text(), QStringLiteral("&Redo"));
    }

    // The steps stay while the adventure is opened again unchanged, and go with another file.
    void stepsFollowTheFile()
    {
        const QString file = adventure();
        IdeTest::OpenWindow fx(file);
        auto& [prompts, w] = fx;
        useFakeEditors(w);
        makeChange("edit", prompts, w, file);
        IdeTest::openThroughRecent(w, file);
        QVERIFY(w.action("mnuUndo")->isEnabled());
        // adventure() seeds a new file, and opening it leaves no steps and a plain caption.
        IdeTest::openThroughRecent(w, adventure());
        QVERIFY(!w.action("mnuUndo")->isEnabled());
        QCOMPARE(w.action("mnuUndo")->text(), QStringLiteral("U&ndo"));
    }

    void aNewChangeDropsTheRedo()
    {
        const QString file = adventure();
        IdeTest::OpenWindow fx(file);
        auto& [prompts, w] = fx;
        useFakeEditors(w);
        makeChange("edit", prompts, w, file);
        // Undoing the edit makes a redo available, which the delete that follows must drop.
        w.action("mnuUndo")->trigger();
        QVERIFY(w.action("mnuRedo")->isEnabled());
        makeChange("delete", prompts, w, file);
        QVERIFY(!w.action("mnuRedo")->isEnabled());
        QCOMPARE(w.action("mnuRedo")->text(), QStringLiteral("&Redo"));
        const QStringList now = rowsOf(file);
        // Triggering a disabled action does nothing, so the slot is called directly to check that
        // it, too, leaves the file as it is.
        w.mnuRedo_Click();
        QCOMPARE(rowsOf(file), now);
        QCOMPARE(w.action("mnuUndo")->text(), QStringLiteral("U&ndo Delete Locations (2 records)"));
    }

    void aRecordChangedSinceStandsInTheWay()
    {
        const QString file = adventure();
        IdeTest::OpenWindow fx(file);
        auto& [prompts, w] = fx;
        useFakeEditors(w);
        makeChange("edit", prompts, w, file);
        // Another connection changes location 1 after the edited step, so the step's record no
        // longer matches what the file holds.
        ConnectionPtr other = AdventureFile::open(file);
        other->Execute(QStringLiteral("UPDATE Locations SET loc_desc = 'Flooded' WHERE loc_id = 1"));
        other->Close();
        const QStringList now = rowsOf(file);
        prompts.clear();
        w.action("mnuUndo")->trigger();
        const Shown* box = boxTitled(prompts, QStringLiteral("Undo"));
        QVERIFY(box);
        // The refusal is a Yes/No box; nothing in the file changes and the step stays available.
        QCOMPARE(box->buttons, Buttons::YesNo);
        QCOMPARE(box->defaultButton, 2);
        QVERIFY2(box->text.contains(QStringLiteral("Location 1 has been changed since")), qPrintable(box->text));
        QCOMPARE(rowsOf(file), now);
        QVERIFY(w.action("mnuUndo")->isEnabled());
    }

    // After a refused step the grid shows the record as another program left it, and the step
    // can be dropped, so that the steps before it are reached again.
    void aRefusedStepCanBeDropped()
    {
        const QString file = adventure();
        IdeTest::OpenWindow fx(file);
        auto& [prompts, w] = fx;
        useFakeEditors(w);
        IdeTest::chooseKind(w, 3);
        // The two steps are recorded straight through history(), the message first, so Undo
        // reaches the location edit first; updateUndoCommands then brings the menu captions up to
        // date.
        QVERIFY(w.history().record(QStringLiteral("Edit Message 4"), [&] {
            w.adventure().connection()->Execute(QStringLiteral("UPDATE Messages SET msg_text = 'Mine' WHERE msg_id = 4"));
        }).ok());
        QVERIFY(w.history().record(QStringLiteral("Edit Location 2"), [&] {
            w.adventure().connection()->Execute(QStringLiteral("UPDATE Locations SET loc_desc = 'Loft' WHERE loc_id = 2"));
        }).ok());
        w.updateUndoCommands();
        IdeTest::chooseKind(w, 1);
        // Another program changes location 2 after the last step, so undoing that step is refused.
        ConnectionPtr other = AdventureFile::open(file);
        other->Execute(QStringLiteral("UPDATE Locations SET loc_desc = 'Theirs' WHERE loc_id = 2"));
        other->Close();
        // Returns the second column of the grid row showing location locId, or an empty string
        // when no row shows it.
        auto shown = [&](int locId) {
            for (int r = 0; r < w.gridSort()->rowCount(); ++r)
                if (w.gridSort()->index(r, 0).data(Qt::UserRole).toInt() == locId)
                    return w.gridSort()->index(r, 1).data().toString();
            return QString();
        };
        // The grid still shows what this window read.
        QCOMPARE(shown(2), QStringLiteral("Loft"));
        prompts.clear();
        // Yes answers the box that offers to drop the refused step.
        prompts.queueAnswer(Yes);

        w.action("mnuUndo")->trigger();

        const Shown* box = boxTitled(prompts, QStringLiteral("Undo"));
        QVERIFY(box);
        QVERIFY2(box->text.contains(QStringLiteral("Drop \"Edit Location 2\" from the history?")), qPrintable(box->text));
        // After the refusal the grid is read again and shows the other program's text, and the
        // step is gone from the history.
        QCOMPARE(shown(2), QStringLiteral("Theirs"));
        QCOMPARE(w.action("mnuUndo")->text(), QStringLiteral("U&ndo Edit Message 4"));
        prompts.clear();
        // The message step, now on top, undoes without a box and puts back the seeded text.
        w.action("mnuUndo")->trigger();
        QVERIFY(!boxTitled(prompts, QStringLiteral("Undo")));
        QCOMPARE(AdventureFile::open(file)->scalar(QStringLiteral("SELECT msg_text FROM Messages WHERE msg_id = 4")).toString(),
                 QStringLiteral("The cellar door creaks."));
    }

    // An open editor would write its record as it read it over the step: it closes first,
    // after asking, and kept open the undo waits.
    void anOpenEditorIsClosedFirst_data()
    {
        QTest::addColumn<int>("answer");
        // The answer is stored as an int in the test data and turned back into an Answer for the
        // prompt.
        QTest::newRow("closed") << int(Yes);
        QTest::newRow("kept") << int(No);
    }

    void anOpenEditorIsClosedFirst()
    {
        QFETCH(int, answer);
        const QString file = adventure();
        IdeTest::OpenWindow fx(file);
        auto& [prompts, w] = fx;
        useFakeEditors(w);
        const QStringList before = rowsOf(file);
        makeChange("edit", prompts, w, file);
        const QStringList after = rowsOf(file);
        // An editor is left open on location 0 before Undo is asked for.
        QVERIFY(editLocation(w, rowidOf(w, "SELECT rowid FROM Locations WHERE loc_id = 0")));
        prompts.clear();
        prompts.queueAnswer(Answer(answer));
        w.action("mnuUndo")->trigger();
        QCOMPARE(prompts.shown().size(), 1);
        QVERIFY(prompts.shown().first().text.contains(QStringLiteral("Close the open editor windows?")));
        // Yes closes the editors and undoes the edit; No keeps the editor open and leaves the file
        // as the edit left it.
        QCOMPARE(rowsOf(file), answer == Yes ? before : after);
        QCOMPARE(w.colOpenForms.isEmpty(), answer == Yes);
    }

    void theCaptionsAndKeys()
    {
        const QString file = adventure();
        IdeTest::OpenWindow fx(file);
        auto& [prompts, w] = fx;
        QAction* undo = w.action("mnuUndo");
        QAction* redo = w.action("mnuRedo");
        QCOMPARE(undo->text(), QStringLiteral("U&ndo"));
        QCOMPARE(redo->text(), QStringLiteral("&Redo"));
        // Undo has Ctrl+Z; Redo has Ctrl+Shift+Z and Ctrl+Y, in that order.
        QCOMPARE(undo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
        QCOMPARE(redo->shortcuts(), (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                                                         QKeySequence(Qt::CTRL | Qt::Key_Y)}));
        // With Qt::WindowShortcut the keys work only while the main window is the active window,
        // so they do not reach the story window.
        QCOMPARE(undo->shortcutContext(), Qt::WindowShortcut);
        QCOMPARE(redo->shortcutContext(), Qt::WindowShortcut);
        // First in the Edit menu, the commands before them as they were.
        QMenu* edit = w.findChild<QMenu*>();
        for (QMenu* m : w.findChildren<QMenu*>())
            if (m->title() == QStringLiteral("&Edit"))
                edit = m;
        // Undo and Redo come first, then a separator, then "Folders List".
        QCOMPARE(edit->actions().at(0), undo);
        QCOMPARE(edit->actions().at(1), redo);
        QVERIFY(edit->actions().at(2)->isSeparator());
        QCOMPARE(edit->actions().at(3)->text(), QStringLiteral("Folders List"));
    }

    // Ctrl+Z in the main window undoes the step; in the story window it is that window's own.
    void ctrlZBelongsToTheWindowWithTheFocus()
    {
        const QString file = adventure();
        IdeTest::OpenWindow fx(file);
        auto& [prompts, w] = fx;
        useFakeEditors(w);
        const QStringList before = rowsOf(file);
        makeChange("edit", prompts, w, file);
        const QStringList after = rowsOf(file);
        // Running the adventure opens the story window; it must become the active window before
        // the key is sent.
        w.action("mnuRunAdventure")->trigger();
        frmRun* run = w.storyWindow();
        QVERIFY(run);
        run->activateWindow();
        QCoreApplication::processEvents();
        QVERIFY(run->isActiveWindow());
        run->txtInput->setFocus();
        // Ctrl+Z in the story window's input leaves the file as the edit left it and keeps the one
        // step.
        QTest::keyClick(run->txtInput, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(rowsOf(file), after);
        QCOMPARE(w.history().undoSteps(), 1);
        run->close();
        w.activateWindow();
        QCoreApplication::processEvents();
        QVERIFY(w.isActiveWindow());
        w.grid()->setFocus();
        // In the main window Ctrl+Z undoes and Ctrl+Y redoes; after a second Ctrl+Z, Ctrl+Shift+Z
        // redoes again, so the file ends as the edit left it.
        QTest::keyClick(w.grid(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(rowsOf(file), before);
        QTest::keyClick(w.grid(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(rowsOf(file), after);
        QTest::keyClick(w.grid(), Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(w.grid(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(rowsOf(file), after);
    }
};

// QTEST_MAIN supplies main, which runs every private slot of TestUndoRedo.
QTEST_MAIN(TestUndoRedo)
#include "tst_undoredo.moc"
