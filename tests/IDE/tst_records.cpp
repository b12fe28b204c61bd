/*
 * Tests of the main window's record commands on a seeded adventure whose Locations table holds ids
 * 0 to 3. Before opening, each test plugs in a factory that builds FakeEditor doubles and records
 * them in `made`, so a test can count editors and read what each was handed. The `colOpenForms`
 * registry, keyed "Cat1-" for kind 1, is checked as Edit, New, save and close add or drop entries.
 * Further tests cover deleting with a Yes/No question, the grid's context menu, the Delete key,
 * when New is offered, and confirming the close of open editors. ScriptedPrompts records every box
 * shown and answers it from its queue.
 */
#include "FakeEditor.h"

#include "Common/Globals.h"
#include "IDE/RecordsetModel.h"
#include "IDE/frmMain2.h"
#include "IdeFixture.h"
#include "Platform/ProgramEnd.h"
#include "Platform/ScriptedPrompts.h"
#include "Platform/SettingsStore.h"
#include "Support/StatementFaults.h"

#include <QAction>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTreeWidget>
#include <QTest>
#include <QPointer>
#include <QVariantMap>

using namespace Prompts;

// Each slot builds its own frmMain2 and its own ScriptedPrompts, so no window, editor or queued
// answer carries over from one test to the next.
class TestRecords : public QObject {
    Q_OBJECT
    IdeTest::Session session;
    // Every editor the factory built, in the order built. QPointer lets a test see an editor as
    // null once it is deleted, which editorsGoneUnannounced relies on.
    QList<QPointer<FakeEditor>> made;

    // A seeded adventure with locations 0 to 3 ("Room 0" ...), plus any further SQL.
    QString adventure(QStringList sql = {})
    {
        // Prepending from 3 down to 0 leaves the four inserts in the order 0, 1, 2, 3, ahead of
        // any SQL the caller passed. In gridMenu, the Status insert therefore runs after the
        // locations.
        for (int i = 3; i >= 0; --i)
            sql.prepend(QStringLiteral("INSERT INTO Locations (loc_id, loc_desc) VALUES (%1, 'Room %1')").arg(i));
        return IdeTest::seededAdventure(session.fresh(QStringLiteral("r%1.sk")), sql);
    }

    // Opens the adventure the way a recent-file item does, with the editor double plugged in.
    void open(frmMain2& w, const QString& path)
    {
        // The factory must be set before the open so that every editor built for this adventure is
        // a double. Each double gets the window as its parent argument, and editorsGoneUnannounced
        // expects it to be gone once the window is deleted.
        w.editorFactory = [this, &w](int kind, EditorHost& host) -> RecordEditor* {
            auto* e = new FakeEditor(kind, host, &w);
            made << e;
            return e;
        };
        IdeTest::openThroughRecent(w, path);
    }

    // The kind numbers used here, as the data rows and menu captions show: 0 root, 1 locations, 2
    // objects, 5 status, 6 system messages, 8 settings, 9 visual map.
    static void choose(frmMain2& w, int kind) { IdeTest::chooseKind(w, kind); }

    // The grid's row (as shown) whose first column holds `id`.
    static QModelIndex shownRow(frmMain2& w, int id)
    {
        // Walks the sort proxy, not the source model, so the index it returns is in shown order
        // and works with the grid's selection and visualRect. The id is read from Qt::UserRole of
        // column 0, and an invalid index means no shown row has that id.
        for (int r = 0; r < w.gridSort()->rowCount(); ++r)
            if (w.gridSort()->index(r, 0).data(Qt::UserRole).toInt() == id)
                return w.gridSort()->index(r, 0);
        return {};
    }

    // Selects the rows with these ids; the last becomes current.
    static void pick(frmMain2& w, const QList<int>& ids)
    {
        // Clearing the selection and the current index first means an earlier pick never lingers.
        // An empty list therefore leaves no row chosen, which "Yes, no row chosen" relies on.
        w.grid()->clearSelection();
        w.grid()->setCurrentIndex({});
        for (int id : ids) {
            const QModelIndex i = shownRow(w, id);
            QVERIFY(i.isValid());
            // Select together with Rows adds the whole row and also makes it current, so earlier
            // ids stay selected. For example, {1, 3} selects two rows and leaves 3 current.
            w.grid()->selectionModel()->setCurrentIndex(
                i, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }

    // Reads the source model in its own row order, not the sorted view. Tests compare this with
    // tableIds to prove the grid and the table agree.
    static QList<int> gridIds(frmMain2& w)
    {
        QList<int> ids;
        for (int r = 0; r < w.gridModel()->rowCount(); ++r)
            ids << w.gridModel()->index(r, 0).data(Qt::UserRole).toInt();
        return ids;
    }

    static QList<int> tableIds(frmMain2& w)
    {
        QList<int> ids;
        // Ordered by loc_id, so the result does not depend on how the grid is sorted.
        Recordset rs = w.adventure().connection()->OpenRecordset(QStringLiteral("SELECT loc_id FROM Locations ORDER BY loc_id"));
        for (; !rs.isEOF(); rs.MoveNext())
            ids << rs.value(0).toInt();
        return ids;
    }

    // The rowid is what an editor receives as its bookmark; commandsHandOff compares it against
    // the bookmark rather than against loc_id.
    static qint64 rowidOfLocation(frmMain2& w, int id)
    {
        return w.adventure().connection()->scalar(QStringLiteral("SELECT rowid FROM Locations WHERE loc_id = ?"), {id}).toLongLong();
    }

    // The bookmark of the grid's current row; -1 when no row is current.
    static qint64 currentBookmark(frmMain2& w)
    {
        // bookmarkAt takes a source-model row, so the view's current index is mapped through the
        // proxy first. Once the grid is sorted descending, the view row and the source row differ.
        const QModelIndex i = w.gridSort()->mapToSource(w.grid()->currentIndex());
        return i.isValid() ? w.gridModel()->bookmarkAt(i.row()) : -1;
    }

    // Counts only boxes titled "Error". The Delete question and the visual map's notice do not
    // count.
    static int errorBoxes(const ScriptedPrompts& prompts)
    {
        int n = 0;
        for (const Shown& s : prompts.shown())
            n += s.title == QLatin1String("Error");
        return n;
    }

private slots:
    void init()
    {
        session.init();
        // Emptied so that every size check on `made` starts from zero in each test.
        made.clear();
    }

    void cleanup() { session.cleanup(); }

    // Every command hands its editor the shared connection and the grid's recordset.
    void commandsHandOff_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("isNew");
        QTest::newRow("menu edit") << "mnuEditRecord" << false;
        QTest::newRow("double click") << "grdMain" << false;
        QTest::newRow("menu new") << "mnuNewRecord" << true;
        QTest::newRow("button new") << "cmdNewRecord" << true;
    }

    void commandsHandOff()
    {
        QFETCH(QString, command);
        QFETCH(bool, isNew);
        ScriptedPrompts prompts;
        frmMain2 w;
        w.show();
        open(w, adventure());
        // Location 2 is made current, so the edit commands have a row and the bookmark check has a
        // known rowid.
        pick(w, {2});
        if (command == QLatin1String("mnuEditRecord"))
            w.action("mnuEditRecord")->trigger();
        else if (command == QLatin1String("grdMain"))
            emit w.grid()->doubleClicked(w.grid()->currentIndex());
        else if (command == QLatin1String("mnuNewRecord"))
            w.action("mnuNewRecord")->trigger();
        else
            w.newRecordButton()->click();
        QCOMPARE(made.size(), 1);
        FakeEditor* e = made.first();
        QCOMPARE(e->kind, 1);
        // The key is the same "Cat1-" string under which the window registers the editor in
        // colOpenForms.
        QCOMPARE(e->Key, QStringLiteral("Cat1-"));
        QCOMPARE(e->edits, isNew ? 0 : 1);
        QCOMPARE(e->news, isNew ? 1 : 0);
        // Compares raw pointers, so the editor must hold the window's own connection object, not
        // another one.
        QCOMPARE(e->handedConnection, w.adventure().connection().get());
        QCOMPARE(e->handedRecordset, &w.rsGrid);
        if (!isNew)
            QCOMPARE(*e->bookmark, rowidOfLocation(w, 2));
        QVERIFY(e->isVisible());
        QCOMPARE(w.colOpenForms.keys(), QStringList{"Cat1-"});
        QCOMPARE(w.colOpenForms.value("Cat1-").data(), static_cast<QWidget*>(e));
        QCOMPARE(errorBoxes(prompts), 0);
    }

    void nothingToOpen_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("rowCurrent");
        QTest::addColumn<bool>("factory");
        QTest::addColumn<bool>("tryNew");
        // Each row is a case where nothing may open: no current row for Edit, the root or visual
        // map chosen, or the factory removed.
        QTest::newRow("no row current: edit") << 1 << false << true << false;
        QTest::newRow("root chosen") << 0 << false << true << true;
        QTest::newRow("visual map") << 9 << false << true << true;
        QTest::newRow("no editor factory") << 1 << true << false << true;
    }

    void nothingToOpen()
    {
        QFETCH(int, kind);
        QFETCH(bool, rowCurrent);
        QFETCH(bool, factory);
        QFETCH(bool, tryNew);
        ScriptedPrompts prompts;
        frmMain2 w;
        w.show();
        open(w, adventure());
        if (!factory)
            w.editorFactory = {};
        choose(w, kind);
        if (rowCurrent)
            pick(w, {1});
        // All three commands are tried in turn; none may build an editor, register one or show an
        // error.
        w.grdMain_DblClick();
        w.mnuEditRecord_Click();
        if (tryNew)
            w.cmdNewRecord_Click();
        QVERIFY(made.isEmpty());
        QVERIFY(w.colOpenForms.isEmpty());
        QCOMPARE(errorBoxes(prompts), 0);
    }

    void openEditorOnlyComesToTheFront()
    {
        ScriptedPrompts prompts;
        frmMain2 w;
        w.show();
        open(w, adventure());
        pick(w, {2});
        w.mnuEditRecord_Click();
        QPointer<FakeEditor> locations = made.value(0);
        QVERIFY(locations);
        // Minimised so that the next step can prove the editor is restored, not merely left as it
        // was.
        locations->showMinimized();

        // Edit on another row, and New: the open editor is restored and keeps its row.
        pick(w, {3});
        // Edit on row 3 and then New both reach the open locations editor. made stays at one, and
        // neither edits nor news grows.
        w.mnuEditRecord_Click();
        w.cmdNewRecord_Click();
        QCOMPARE(made.size(), 1);
        QCOMPARE(locations->edits, 1);
        QCOMPARE(locations->news, 0);
        // Still location 2's rowid: the raised editor is not moved to row 3.
        QCOMPARE(*locations->bookmark, rowidOfLocation(w, 2));
        QVERIFY(!locations->isMinimized());
        QVERIFY(locations->isVisible());

        // An object editor beside it; closing that one leaves the location editor registered.
        choose(w, 2);
        pick(w, {0});
        w.mnuEditRecord_Click();
        QCOMPARE(made.size(), 2);
        QPointer<FakeEditor> objects = made.value(1);
        QCOMPARE(w.colOpenForms.keys(), (QStringList{"Cat1-", "Cat2-"}));
        objects->close();
        // Closing the objects editor drops only "Cat2-".
        QCOMPARE(w.colOpenForms.keys(), QStringList{"Cat1-"});
        choose(w, 1);
        pick(w, {0});
        // Back on kind 1, Edit raises the existing locations editor: no third editor is built and
        // its edit count stays 1.
        w.mnuEditRecord_Click();
        QCOMPARE(made.size(), 2);
        QCOMPARE(locations->edits, 1);
        locations->close();
        QVERIFY(w.colOpenForms.isEmpty());
        QCOMPARE(errorBoxes(prompts), 0);

        // After it has gone, its kind opens a new editor.
        w.mnuNewRecord_Click();
        QCOMPARE(made.size(), 3);
        QCOMPARE(made.last()->news, 1);
    }

    void unloadRemovesOnlyItsOwnRegistration()
    {
        ScriptedPrompts prompts;
        frmMain2 w;
        w.show();
        open(w, adventure());
        pick(w, {1});
        w.mnuEditRecord_Click();
        QPointer<FakeEditor> e = made.value(0);
        // Another window has since come to stand for the kind: the old one's unload leaves it.
        QWidget other;
        // Puts another widget under the editor's key, so closing the editor must leave an entry it
        // no longer owns.
        w.colOpenForms.insert(QStringLiteral("Cat1-"), &other);
        e->close();
        QCOMPARE(w.colOpenForms.value("Cat1-").data(), &other);
        QCOMPARE(errorBoxes(prompts), 0);
        // A key that is not held is an error.
        w.UnloadForm(QStringLiteral("Cat5-"));
        QCOMPARE(errorBoxes(prompts), 1);
        QVERIFY(prompts.shown().last().text.endsWith(QStringLiteral("[UnloadForm]")));
        QCOMPARE(w.colOpenForms.size(), 1);
    }

    // An editor that goes without reporting its unload takes its registration with it; one
    // still open when the main window goes reports to nothing.
    void editorsGoneUnannounced()
    {
        ScriptedPrompts prompts;
        // Allocated on the heap so that the window can be deleted partway through the test.
        auto* w = new frmMain2;
        w->show();
        open(*w, adventure());
        pick(*w, {1});
        w->mnuEditRecord_Click();
        QCOMPARE(made.size(), 1);
        // Deleted without a close, so the window cannot learn of it through the unload path, yet
        // the registry must still drop it.
        delete made.first().data();
        QVERIFY(w->colOpenForms.isEmpty());
        w->mnuNewRecord_Click();
        QCOMPARE(made.size(), 2);
        QPointer<FakeEditor> left = made.last();
        QVERIFY(left && left->isVisible());
        // Deleting the window must take the still-open editor with it: the QPointer reads null.
        delete w;
        QVERIFY(!left);
        QCOMPARE(errorBoxes(prompts), 0);
    }

    void failedHandOffLeavesNoEditorBehind()
    {
        ScriptedPrompts prompts;
        frmMain2 w;
        w.show();
        open(w, adventure());
        // Replaces the factory after the open. The first editor fails its hand-off because made is
        // still empty when it is built; the next one does not.
        w.editorFactory = [this, &w](int kind, EditorHost& host) -> RecordEditor* {
            auto* e = new FakeEditor(kind, host, &w);
            e->failHandOff = made.isEmpty();
            made << e;
            return e;
        };
        pick(w, {1});
        w.mnuEditRecord_Click();
        QVERIFY(w.colOpenForms.isEmpty());
        QCOMPARE(errorBoxes(prompts), 0); // handing over fails quietly
        // The next Edit opens an editor instead of "raising" the one that never came up.
        w.mnuEditRecord_Click();
        QCOMPARE(made.size(), 2);
        QVERIFY(made.last()->isVisible());
        QCOMPARE(w.colOpenForms.value("Cat1-").data(), static_cast<QWidget*>(made.last().data()));
    }

    // The saved row is found by its rowid, also in a grid bound anew since the editor opened.
    void saveRefreshesTheGrid_data()
    {
        QTest::addColumn<bool>("rebind");
        QTest::addColumn<bool>("otherKind");
        QTest::addColumn<bool>("isNew");
        QTest::newRow("same kind") << false << false << false;
        QTest::newRow("same kind, grid bound anew") << true << false << false;
        QTest::newRow("same kind, new row") << true << false << true;
        QTest::newRow("another kind shown") << false << true << false;
    }

    void saveRefreshesTheGrid()
    {
        QFETCH(bool, rebind);
        QFETCH(bool, otherKind);
        QFETCH(bool, isNew);
        ScriptedPrompts prompts;
        frmMain2 w;
        w.show();
        open(w, adventure());
        pick(w, {1});
        if (isNew)
            w.mnuNewRecord_Click();
        else
            w.mnuEditRecord_Click();
        QPointer<FakeEditor> e = made.value(0);
        QVERIFY(e);
        // Choosing kind 1 again binds the grid anew while the editor is open; choosing kind 2
        // leaves a different kind on show.
        if (rebind)
            choose(w, 1);
        if (otherKind)
            choose(w, 2);
        // Sorted descending, so that the row's place differs from its place in the table.
        w.grdMain_ColumnHeaderClick(0);
        w.grdMain_ColumnHeaderClick(0);
        // The current row is made one other than the saved one, and `before` keeps its bookmark to
        // check where the current row ends up.
        pick(w, {otherKind ? 0 : 3});
        const qint64 before = currentBookmark(w);
        // A same-kind save is expected to reset the model exactly once; a save while another kind
        // is shown is expected not to reset it.
        QSignalSpy resets(w.gridModel(), &QAbstractItemModel::modelReset);

        // New saves a row with loc_id 7; an edit changes only loc_desc of location 1.
        e->save(isNew ? QVariantMap{{"loc_id", 7}, {"loc_desc", "A new room"}}
                      : QVariantMap{{"loc_desc", "Bright hall"}});

        QCOMPARE(errorBoxes(prompts), 0);
        // Saving unregisters the editor in every row of the data.
        QVERIFY(w.colOpenForms.isEmpty());
        if (otherKind) {
            QCOMPARE(resets.size(), 0);
            QCOMPARE(currentBookmark(w), before);
            // Location 1 only shows its new description once kind 1 is chosen again, because the
            // objects grid was left untouched.
            choose(w, 1); // read anew when the kind is chosen again
            QCOMPARE(shownRow(w, 1).siblingAtColumn(1).data().toString(), QStringLiteral("Bright hall"));
            return;
        }
        QCOMPARE(resets.size(), 1);
        // The reset keeps the descending order, both in the proxy and in the header's sort
        // indicator.
        QCOMPARE(w.gridSort()->sortOrder(), Qt::DescendingOrder);
        QCOMPARE(w.grid()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
        QCOMPARE(w.grid()->horizontalHeader()->sortIndicatorSection(), 0);
        if (isNew) {
            // Source order, so the new id 7 comes last whatever the sort.
            QCOMPARE(gridIds(w), (QList<int>{0, 1, 2, 3, 7}));
            // After a new row is saved, the current row stays on location 3, the row picked before
            // the save.
            QCOMPARE(currentBookmark(w), before);
        } else {
            QCOMPARE(currentBookmark(w), rowidOfLocation(w, 1));
            // The saved row becomes current. Sorted descending, the ids show as 3, 2, 1, 0, so
            // location 1 sits at view row 2.
            QCOMPARE(w.grid()->currentIndex().row(), 2);
            QCOMPARE(w.grid()->currentIndex().siblingAtColumn(1).data().toString(), QStringLiteral("Bright hall"));
            QCOMPARE(w.rsGrid.Bookmark(), rowidOfLocation(w, 1));
        }
    }

    void saveWithUnknownBookmarkIsReported()
    {
        ScriptedPrompts prompts;
        frmMain2 w;
        w.show();
        open(w, adventure());
        // Kind 1 with a bookmark the test treats as unknown; the grid must keep all four rows.
        w.OnRecordUpdate(1, QVariant(qint64(999)));
        QCOMPARE(errorBoxes(prompts), 1);
        QVERIFY(prompts.shown().last().text.endsWith(QStringLiteral("[OnRecordUpdate]")));
        QCOMPARE(gridIds(w), (QList<int>{0, 1, 2, 3}));
    }

    void deleteRecords_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QList<int>>("chosen");
        QTest::addColumn<QList<int>>("remaining");
        // No deletes nothing. Yes deletes every selected row. Yes with no row chosen still shows
        // the question but deletes nothing.
        QTest::newRow("No") << int(No) << QList<int>{1, 3} << QList<int>{0, 1, 2, 3};
        QTest::newRow("Yes, one row") << int(Yes) << QList<int>{2} << QList<int>{0, 1, 3};
        QTest::newRow("Yes, two rows selected") << int(Yes) << QList<int>{1, 3} << QList<int>{0, 2};
        QTest::newRow("Yes, no row chosen") << int(Yes) << QList<int>{} << QList<int>{0, 1, 2, 3};
    }

    void deleteRecords()
    {
        QFETCH(int, answer);
        QFETCH(QList<int>, chosen);
        QFETCH(QList<int>, remaining);
        ScriptedPrompts prompts;
        frmMain2 w;
        w.show();
        open(w, adventure());
        pick(w, chosen);
        prompts.queueAnswer(Answer(answer));
        w.action("mnuDelRecord")->trigger();
        // Exactly one box, the question, in every row; no error box follows.
        QCOMPARE(prompts.shown().size(), 1);
        const Shown& box = prompts.shown().first();
        QCOMPARE(box.text, QStringLiteral("Are you sure you wish to delete this record?"));
        QCOMPARE(box.title, QStringLiteral("Delete"));
        QCOMPARE(box.icon, Icon::Question);
        QCOMPARE(box.buttons, Buttons::YesNo);
        QCOMPARE(box.defaultButton, 2);
        QCOMPARE(gridIds(w), remaining);
        QCOMPARE(tableIds(w), remaining);
        // No transaction is left open after the command, whether it deleted or not.
        QCOMPARE(w.adventure().connection()->transactionDepth(), 0);
    }

    void deleteFailureKeepsEveryRow()
    {
        ScriptedPrompts prompts;
        frmMain2 w;
        w.show();
        open(w, adventure());
        pick(w, {1, 3});
        prompts.queueAnswer(Yes);
        // Makes DELETE statements fail while the fault is in force; lift ends it, and failed()
        // reports how many statements failed.
        TestSupport::StatementFault fault(QStringLiteral("DELETE"), 2, 1);
        w.mnuDelRecord_Click(); // the error box's default, Abort, leaves the command
        fault.lift();
        QCOMPARE(fault.failed(), 1);
        QCOMPARE(errorBoxes(prompts), 1);
        // Neither location 1 nor location 3 is gone, in the table or in the grid.
        QCOMPARE(tableIds(w), (QList<int>{0, 1, 2, 3}));
        QCOMPARE(gridIds(w), (QList<int>{0, 1, 2, 3}));
    }

    void noDeleteWithoutATable()
    {
        ScriptedPrompts prompts;
        frmMain2 w;
        w.show();
        open(w, adventure());
        pick(w, {1});
        choose(w, 9);
        // Choosing the visual map shows a notice. Its count is kept so the check below proves
        // Delete added no box.
        const int boxes = int(prompts.shown().size()); // the visual map's notice
        prompts.queueAnswer(Yes);
        w.mnuDelRecord_Click();
        QCOMPARE(prompts.shown().size(), boxes);
        QCOMPARE(tableIds(w), (QList<int>{0, 1, 2, 3}));
        // Menu item visibility is checked as it stands once aboutToShow is emitted, so the signal
        // is sent before each check.
        emit w.fileMenu()->aboutToShow();
        QVERIFY(!w.action("mnuDelRecord")->isVisible());
        QVERIFY(w.action("mnuEditRecord")->isVisible());
        choose(w, 1);
        emit w.fileMenu()->aboutToShow();
        QVERIFY(w.action("mnuDelRecord")->isVisible());
    }

    // The grid's context menu: the File menu's record commands by their captions, Edit and
    // Delete only on a row, then Used By where something can refer to the kind.
    void gridMenu_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("onRow");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("a location") << 1 << true
                                    << QStringList{"&New Locations", "&Edit Locations", "&Delete Locations", "&Used By\u2026"};
        QTest::newRow("below the locations") << 1 << false << QStringList{"&New Locations"};
        QTest::newRow("a status entry") << 5 << true << QStringList{"&New Status", "&Edit Status", "&Delete Status"};
        QTest::newRow("a system message") << 6 << true << QStringList{"&Edit System Messages"};
        QTest::newRow("the settings") << 8 << true << QStringList{"&Edit Settings"};
    }

    void gridMenu()
    {
        QFETCH(int, kind);
        QFETCH(bool, onRow);
        QFETCH(QStringList, shown);
        ScriptedPrompts prompts;
        frmMain2 w;
        // Sized so that the grid's viewport has empty space below the first row; a point two
        // pixels above the viewport's bottom edge then lies on no row.
        w.resize(900, 600);
        w.show();
        open(w, adventure({"INSERT INTO Status (evt_id, evt_word, evt_action) VALUES (0, '', 'at 1 message 5')"}));
        choose(w, kind);
        QVERIFY(w.gridSort()->rowCount() > 0);
        const QRect first = w.grid()->visualRect(w.gridSort()->index(0, 0));
        const QPoint at = onRow ? first.center() : QPoint(first.center().x(), w.grid()->viewport()->height() - 2);
        // Guards the data row: the chosen point really is on a row, or really below them all.
        QVERIFY(onRow == w.grid()->indexAt(at).isValid());
        w.grdMain_ContextMenu(at);
        auto* menu = w.findChild<QMenu*>(QStringLiteral("mnuGrid"));
        QVERIFY(menu && menu->isVisible());
        QStringList texts;
        for (QAction* a : menu->actions())
            if (a->isVisible() && !a->isSeparator())
                texts << a->text();
        menu->close();
        QCOMPARE(texts, shown);
        // A right-click on a row also makes it current.
        if (onRow)
            QCOMPARE(w.grid()->currentIndex().row(), 0);
        QCOMPARE(prompts.shown().size(), 0);
    }

    // The context menu's commands are the File menu's: Edit opens the row clicked, Delete asks
    // the same question and deletes every row chosen, the one clicked among them.
    void gridMenuRunsTheFileMenusCommands()
    {
        ScriptedPrompts prompts;
        frmMain2 w;
        w.resize(900, 600);
        w.show();
        open(w, adventure());
        pick(w, {2});
        w.grdMain_ContextMenu(w.grid()->visualRect(shownRow(w, 2)).center());
        w.action("mnuGridEditRecord")->trigger();
        QCOMPARE(made.size(), 1);
        QCOMPARE(made[0]->bookmark, std::optional<qint64>(rowidOfLocation(w, 2)));
        made[0]->close();
        // The context menu stays open after its command runs, so it is closed before the second
        // round.
        w.findChild<QMenu*>(QStringLiteral("mnuGrid"))->close();

        pick(w, {1, 3});
        // The right-click lands on row 1, one of the two chosen, so rows 1 and 3 both stay
        // selected for Delete.
        w.grdMain_ContextMenu(w.grid()->visualRect(shownRow(w, 1)).center());
        w.findChild<QMenu*>(QStringLiteral("mnuGrid"))->close();
        prompts.queueAnswer(Yes);
        w.action("mnuGridDelRecord")->trigger();
        QCOMPARE(prompts.shown().size(), 1);
        QCOMPARE(prompts.shown().first().text, QStringLiteral("Are you sure you wish to delete this record?"));
        QCOMPARE(tableIds(w), (QList<int>{0, 2}));
        QCOMPARE(gridIds(w), (QList<int>{0, 2}));
        // The backup that a delete takes first.
        QCOMPARE(w.history().undoLabel(), QStringLiteral("Delete Locations (2 records)"));
    }

    // Delete in the grid is the File menu's Delete; elsewhere, and where the kind has nothing
    // to delete, the key deletes nothing.
    void deleteKey_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("inGrid");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("boxes");
        QTest::addColumn<QList<int>>("remaining");
        QTest::newRow("Yes") << 1 << true << int(Yes) << 1 << QList<int>{0, 3};
        QTest::newRow("No") << 1 << true << int(No) << 1 << QList<int>{0, 1, 2, 3};
        QTest::newRow("in the tree") << 1 << false << int(Yes) << 0 << QList<int>{0, 1, 2, 3};
        QTest::newRow("system messages") << 6 << true << int(Yes) << 0 << QList<int>{0, 1, 2, 3};
    }

    void deleteKey()
    {
        QFETCH(int, kind);
        QFETCH(bool, inGrid);
        QFETCH(int, answer);
        QFETCH(int, boxes);
        QFETCH(QList<int>, remaining);
        ScriptedPrompts prompts;
        frmMain2 w;
        w.show();
        open(w, adventure());
        // System messages are counted first, to prove the Delete key removes none of them.
        const int systemMessages = w.adventure().connection()->scalar(QStringLiteral("SELECT COUNT(*) FROM SysMsg")).toInt();
        QVERIFY(systemMessages > 0);
        choose(w, kind);
        if (kind == 1)
            pick(w, {1, 2});
        else
            w.grid()->setCurrentIndex(w.gridSort()->index(0, 0));
        // The key goes to the focused widget of the active window, so the test activates the
        // window, lets events run, and then sets focus.
        w.activateWindow();
        QCoreApplication::processEvents();
        QVERIFY(w.isActiveWindow());
        QWidget* target = inGrid ? static_cast<QWidget*>(w.grid()) : w.catalogTree();
        target->setFocus();
        prompts.queueAnswer(Answer(answer));
        QTest::keyClick(target, Qt::Key_Delete);
        QCOMPARE(prompts.shown().size(), boxes);
        if (boxes)
            QCOMPARE(prompts.shown().first().title, QStringLiteral("Delete"));
        QCOMPARE(tableIds(w), remaining);
        QCOMPARE(w.adventure().connection()->scalar(QStringLiteral("SELECT COUNT(*) FROM SysMsg")).toInt(), systemMessages);
        // The File menu's Delete carries the standard Delete key sequence as its shortcut.
        QCOMPARE(w.action("mnuDelRecord")->shortcut(), QKeySequence(QKeySequence::Delete));
    }

    void newOffered_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("settingsRow");
        QTest::addColumn<bool>("offered");
        QTest::newRow("locations") << 1 << true << true;
        QTest::newRow("system messages") << 6 << true << false;
        QTest::newRow("settings with its row") << 8 << true << false;
        QTest::newRow("settings without a row") << 8 << false << true;
    }

    void newOffered()
    {
        QFETCH(int, kind);
        QFETCH(bool, settingsRow);
        QFETCH(bool, offered);
        ScriptedPrompts prompts;
        frmMain2 w;
        w.show();
        // Deleting Sys removes the settings row, which is the only case where New is offered for
        // settings.
        open(w, adventure(settingsRow ? QStringList{} : QStringList{"DELETE FROM Sys"}));
        choose(w, kind);
        QCOMPARE(w.newRecordButton()->isEnabled(), offered);
        QCOMPARE(w.action("mnuNewRecord")->isVisible(), offered);
        // Both the button and ShowRecord(true) are tried. When New is offered, made must still
        // hold just one editor, whose news is 1.
        w.newRecordButton()->click();
        w.ShowRecord(true);
        QCOMPARE(made.size(), offered ? 1 : 0);
        if (offered)
            QCOMPARE(made.first()->news, 1);
        QCOMPARE(errorBoxes(prompts), 0);
    }

    void confirmCloseEditors_data()
    {
        QTest::addColumn<int>("editors");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("result");
        QTest::newRow("none open") << 0 << int(Yes) << true;
        QTest::newRow("Yes closes them") << 2 << int(Yes) << true;
        QTest::newRow("No keeps them") << 2 << int(No) << false;
    }

    void confirmCloseEditors()
    {
        QFETCH(int, editors);
        QFETCH(int, answer);
        QFETCH(bool, result);
        ScriptedPrompts prompts;
        frmMain2 w;
        w.show();
        open(w, adventure());
        // Opens one New editor for kind 1 and then one for kind 3, stopping once `editors` have
        // been built; for 0, it stops at once.
        for (int kind : {1, 3}) {
            if (made.size() == editors)
                break;
            choose(w, kind);
            w.mnuNewRecord_Click();
        }
        QCOMPARE(made.size(), editors);
        prompts.queueAnswer(Answer(answer));
        // With no editors open it returns true without asking, as the box count below checks.
        QCOMPARE(w.confirmCloseEditors(), result);
        QCOMPARE(prompts.shown().size(), editors ? 1 : 0);
        if (editors) {
            const Shown& box = prompts.shown().first();
            QCOMPARE(box.text, QStringLiteral("Close the open editor windows? Changes not saved in them will be lost."));
            QCOMPARE(box.title, QStringLiteral("Taleweave IDE"));
            QCOMPARE(box.icon, Icon::Question);
            QCOMPARE(box.buttons, Buttons::YesNo);
            QCOMPARE(box.defaultButton, 2);
        }
        // true closes every editor, while false leaves each one open and registered.
        for (const QPointer<FakeEditor>& e : made)
            QCOMPARE(e && e->isVisible(), !result);
        QCOMPARE(w.colOpenForms.size(), result ? 0 : editors);
        QCOMPARE(errorBoxes(prompts), 0);
    }
};

QTEST_MAIN(TestRecords)
#include "tst_records.moc"
