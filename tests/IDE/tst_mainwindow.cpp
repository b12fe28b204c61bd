/*
 * Drives the IDE's main window through QtTest, mostly as whole scenarios. Each test builds a
 * frmMain2, often over a freshly seeded adventure opened the way a recent-file item opens it. It
 * then acts through the menus, tree, button bar or grid and checks what the window shows. Message
 * boxes go through ScriptedPrompts, which records each box in shown() and answers from what was
 * queued, and outside links go through a RecordingShell whose calls list keeps each request. The
 * shared session is reset by init before every test and torn down by cleanup after it, and it
 * counts program endings. The layout and logo helpers are checked alone with table rows.
 */
#include "Common/Format/AdventureFile.h"
#include "Platform/QtText.h"
#include "Common/Globals.h"
#include "Common/Registry.h"
#include "IDE/Icons.h"
#include "IDE/MainLayout.h"
#include "IDE/RecordKinds.h"
#include "IDE/RecordsetModel.h"
#include "IDE/frmAbout.h"
#include "IDE/frmMain2.h"
#include "IdeFixture.h"
#include "Engine/Ui/frmRun.h"
#include "Platform/ProgramEnd.h"
#include "Platform/ScriptedPrompts.h"
#include "Platform/SettingsStore.h"
#include "Platform/Shell.h"
#include "Platform/DataFiles.h"
#include "Platform/Widgets/HelpWindow.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QHeaderView>
#include <QHelpEngine>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QLabel>
#include <QLineEdit>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QPushButton>
#include <QScrollArea>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Prompts;

// Each private slot is one QtTest function, run in order of declaration. A slot ending in _data
// supplies the rows that QFETCH reads in the slot of the same name, which then runs once per row.
class TestMainWindow : public QObject {
    Q_OBJECT
    IdeTest::Session session;

    // A seeded adventure, optionally with a password and extra rows.
    QString adventure(const QStringList& sql = {})
    {
        // session.fresh supplies the file path from the pattern, and seededAdventure fills it with
        // the seed data and then the given statements. Examples are the password update in
        // gridColumns and the DELETE FROM Sys that leaves settings without a row.
        return IdeTest::seededAdventure(session.fresh(QStringLiteral("m%1.sk")), sql);
    }

    // Opens the adventure the way a recent-file item does.
    static void open(frmMain2& w, const QString& path) { IdeTest::openThroughRecent(w, path); }
    // Kind numbers are the ones recordKinds() is indexed by. As the tests below check by caption
    // and count, 0 is the root, 1 Locations, 2 Objects, 4 Events, 5 Status, 6 System Messages, 7
    // Vocabulary, 8 Settings and 9 the Visual Map.
    static QTreeWidgetItem* node(frmMain2& w, int kind) { return IdeTest::kindNode(w, kind); }
    static void choose(frmMain2& w, int kind) { IdeTest::chooseKind(w, kind); }

    // Reads the captions through the sort proxy, so they are the ones the grid shows, taken in
    // model column order rather than the order the header may display.
    static QStringList headers(frmMain2& w)
    {
        QStringList out;
        for (int c = 0; c < w.gridSort()->columnCount(); ++c)
            out << w.gridSort()->headerData(c, Qt::Horizontal).toString();
        return out;
    }

    // A map window double that counts how often it was asked to show; the one made, once the
    // first request has made it.
    struct CountingMap final : QWidget, MapWindow {
        // Qt::Window makes the double a top-level window even though it is parented to the main
        // window, so Qt deletes it together with that window.
        explicit CountingMap(QWidget* parent) : QWidget(parent, Qt::Window) {}
        QWidget* window() override { return this; }
        // The connection is ignored; only the number of requests matters to the tests.
        void showMap(const ConnectionPtr&) override
        {
            ++shows;
            show();
        }
        void redraw() override {}
        int shows = 0;
    };
    // Held as a member so that the factory installed below can return it without owning it.
    CountingMap* m_map = nullptr;
    CountingMap* countMaps(frmMain2& w)
    {
        m_map = new CountingMap(&w);
        // The factory ignores its host and parent and hands back the same double on every request.
        // Comparing w.mapWindow() with it therefore proves that the window asked the factory
        // rather than building its own map.
        w.tools.makeMap = [this](MapHost&, QWidget*) -> MapWindow* { return m_map; };
        return m_map;
    }

private slots:
    // QtTest calls init before every test function and cleanup after each, so no test sees
    // another's session state.
    void init() { session.init(); }

    void cleanup() { session.cleanup(); }

    void layout_data()
    {
        QTest::addColumn<bool>("bar");
        QTest::addColumn<bool>("tree");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("captionWidth");
        QTest::addColumn<QRect>("lblback");
        QTest::addColumn<int>("captionLeft");
        QTest::addColumn<int>("iconLeft");
        // The rects are in twips. In the first row the tree starts after the bar at 1575, so the
        // grid's left is 1575 + 2190 + 60 = 3825 and its width is 9000 - 3825 - 30 = 5145. Its
        // height, 6000 - 975 - 60 = 4965, is the same in every row where it is placed.
        QTest::addColumn<QRect>("grid");
        // A window 9000 by 6000 twips inside; the tree panel is 2190 wide and starts at 975.
        QTest::newRow("both shown") << true << true << 9000 << 1200 << QRect(1515, 360, 7485, 555) << 1575 << 8350
                                    << QRect(3825, 975, 5145, 4965);
        // With the bar hidden, the header band lblback spans the whole 9000 from 0 and the caption
        // moves to the 60 margin. With the tree also hidden, the grid starts at 60 and is 9000 -
        // 60 - 30 = 8910 wide.
        QTest::newRow("both hidden") << false << false << 9000 << 1200 << QRect(0, 360, 9000, 555) << 60 << 8350
                                     << QRect(60, 975, 8910, 4965);
        QTest::newRow("bar only") << true << false << 9000 << 1200 << QRect(1515, 360, 7485, 555) << 1575 << 8350
                                  << QRect(1575, 975, 7395, 4965);
        QTest::newRow("tree only") << false << true << 9000 << 1200 << QRect(0, 360, 9000, 555) << 60 << 8350
                                   << QRect(2310, 975, 6660, 4965);
        // At 9000 wide the icon sits at 8350, 650 short of the right edge and well clear of the
        // caption's end (1575 + 1200 = 2775). Here the caption ends at 1575 + 2500 = 4075, past
        // 3000 - 650, so the icon is expected at 4135, 60 to the caption's right. The grid is not
        // placed because the width is 4000 or less.
        QTest::newRow("narrow: icon stays right of the caption")
            << true << true << 3000 << 2500 << QRect(1515, 360, 1485, 555) << 1575 << 4135 << QRect(3825, 975, 0, 0);
    }

    void layout()
    {
        QFETCH(bool, bar);
        QFETCH(bool, tree);
        QFETCH(int, width);
        QFETCH(int, captionWidth);
        QFETCH(QRect, lblback);
        QFETCH(int, captionLeft);
        QFETCH(int, iconLeft);
        QFETCH(QRect, grid);
        // apply() works from the fields set above, so they must all be set before it runs. The
        // rects are then read as plain results, with no widget involved.
        MainLayout l;
        l.scaleWidth = width;
        l.scaleHeight = 6000;
        l.buttonBarShown = bar;
        l.treeShown = tree;
        l.lblfrontWidth = captionWidth;
        l.apply();
        QCOMPARE(l.lblback, lblback);
        QCOMPARE(l.lblfront.left(), captionLeft);
        // The tree panel's left edge follows the button bar whether or not the tree itself is
        // shown.
        QCOMPARE(l.picTvw.left(), bar ? 1575 : 60);
        QCOMPARE(l.picTvw.top(), 975);
        QCOMPARE(l.picTvw.height(), 4965);
        QCOMPARE(l.imgCat.left(), iconLeft);
        // Too narrow for the grid: that step is skipped and the grid keeps its place.
        QCOMPARE(l.grdMain, width > 4000 ? grid : QRect());
        // The main picture panel takes the grid's rect in every row, including the empty rect when
        // the grid step is skipped.
        QCOMPARE(l.picMain, l.grdMain);
    }

    void logoPlacement_data()
    {
        QTest::addColumn<QSize>("panel");
        QTest::addColumn<QPoint>("position");
        // Centring a 320 by 200 logo in 400 by 300 gives (400 - 320) / 2 = 40 and (300 - 200) / 2
        // = 50.
        QTest::newRow("centred") << QSize(400, 300) << QPoint(40, 50);
        // With 401 by 301, 81 / 2 and 101 / 2 truncate to the same 40 and 50.
        QTest::newRow("odd remainder dropped") << QSize(401, 301) << QPoint(40, 50);
        // Centring would give negative offsets here, (100 - 320) / 2 = -110, but the expected
        // position is held at (1, 1).
        QTest::newRow("smaller than the logo") << QSize(100, 50) << QPoint(1, 1);
    }

    void logoPlacement()
    {
        QFETCH(QSize, panel);
        QFETCH(QPoint, position);
        QCOMPARE(logoPosition(panel, QSize(320, 200)), position);
    }

    // With no adventure open, the root is current with nine kind nodes under it. The bar has nine
    // buttons whose ids match the kind numbers. The record commands are hidden and Verify and Run
    // are disabled.
    void startsWithTheCatalogue()
    {
        frmMain2 w;
        QCOMPARE(w.catalogTree()->topLevelItemCount(), 1);
        QCOMPARE(node(w, 0)->childCount(), 9);
        QCOMPARE(node(w, 5)->text(0), QStringLiteral("Status"));
        QCOMPARE(w.catalogTree()->currentItem(), node(w, 0));
        QCOMPARE(w.lCurrentCatalog, 0);
        QVERIFY(!w.action("mnuNewRecord")->isVisible());
        QVERIFY(!w.action("mnuVerify")->isEnabled());
        QVERIFY(!w.action("mnuRunAdventure")->isEnabled());
        QCOMPARE(w.buttonBar()->buttons().size(), 9);
        QCOMPARE(w.buttonBar()->button(5)->text(), QStringLiteral("Status Table"));
    }

    void clicksBeforeAnAdventureChangeNothing()
    {
        // Installed so that any box the clicks raise would be recorded; the test expects none.
        ScriptedPrompts prompts;
        frmMain2 w;
        w.show();
        // Without an adventure, both the tree choice and the button click leave the root chosen,
        // the default caption and the logo in place.
        choose(w, 2);
        w.buttonBar()->button(2)->click();
        QCOMPARE(w.lCurrentCatalog, 0);
        QCOMPARE(w.headerCaption()->text(), QStringLiteral("Taleweave"));
        QVERIFY(w.logoPanel()->isVisible());
        QVERIFY(!w.grid()->isVisible());
        QVERIFY(!w.buttonBar()->checkedButton());
        QVERIFY(!w.action("mnuNewRecord")->isVisible());
        QVERIFY(prompts.shown().isEmpty());
    }

    // The commands added to the menus over the years can be reached from the keyboard by a key
    // of their own within their menu; the captions the IDE has always shown stay as they were,
    // their keys counted as taken. Checked with an adventure open, a kind chosen and the recent
    // files listed.
    void everyAddedCommandHasItsOwnAccessKey()
    {
        ScriptedPrompts prompts;
        frmMain2 w;
        w.show();
        const QString first = adventure();
        // Two more entries go into the recent list so that its items are visible and their keys
        // are counted. The second path holds an '&' to check how it is escaped.
        w.AddRecent(adventure(), false, w.iNextMRU);
        w.AddRecent(QStringLiteral("/adv/Tom & Jerry.sk"), false, w.iNextMRU);
        open(w, first);
        choose(w, 2);
        // These captions are exempt from the check below but still count toward key clashes, so an
        // added command may not reuse their keys.
        const QSet<QString> longStanding{"mnuNewRecord", "mnuEditRecord", "mnuDelRecord", "mnuPrint", "mnuPrintPreview",
                                         "mnuNewAdventure", "mnuLoadAdventure", "mnuDecompile", "mnuImport", "mnuVerify",
                                         "mnuRunAdventure", "mnuMRU1", "mnuMRU2", "mnuMRU3", "mnuExit", "mnuFoldersList",
                                         "mnuButtonBar", "mnuCut", "mnuCopy", "mnuPaste", "mnuHelpMe", "mnuTutorial",
                                         "mnuAbout"};
        // Finds the first single '&' and returns the following character in lower case, since
        // access keys ignore case. A caption with no key gives a null QChar, which fails the check
        // at 245.
        const auto keyOf = [](const QString& text) -> QChar {
            for (qsizetype i = 0; i + 1 < text.size(); ++i) {
                if (text.at(i) != u'&')
                    continue;
                // A doubled "&&" is a literal ampersand and marks no key, so both characters are
                // skipped.
                if (text.at(i + 1) != u'&')
                    return text.at(i + 1).toLower();
                ++i; // "&&" is a plain "&"
            }
            return {};
        };
        // Every QMenu under the window is checked, including submenus.
        QList<QMenu*> menus = w.findChildren<QMenu*>();
        QVERIFY(menus.size() >= 5);
        QStringList titles;
        for (QAction* top : w.menuBar()->actions())
            titles << top->text();
        // The null entry stands for the menu bar, whose top-level titles need keys of their own
        // apart from the menus' items.
        menus.prepend(nullptr); // the menu bar's own titles
        int added = 0;
        for (QMenu* menu : std::as_const(menus)) {
            // Emitting aboutToShow lets each menu set up its items as it would when opened, so
            // visibility and captions are the ones a user sees.
            if (menu)
                emit menu->aboutToShow();
            const QList<QAction*> items = menu ? menu->actions() : w.menuBar()->actions();
            // Counts how many visible items use each key. Hidden items are left out because they
            // cannot clash while hidden.
            QHash<QChar, int> uses;
            for (QAction* a : items)
                if (!a->isSeparator() && a->isVisible())
                    ++uses[keyOf(a->text())];
            for (QAction* a : items) {
                if (a->isSeparator() || longStanding.contains(a->objectName()))
                    continue;
                const QString where = (menu ? menu->title() : QStringLiteral("menu bar")) + QStringLiteral(": ") + a->text();
                const QChar key = keyOf(a->text());
                QVERIFY2(!key.isNull(), qPrintable(where + QStringLiteral(" has no access key")));
                QVERIFY2(uses.value(key) == 1, qPrintable(where + QStringLiteral(" shares its key")));
                ++added;
            }
        }
        // At least ten added commands must have been checked, so the test cannot pass by finding
        // none.
        QVERIFY(added >= 10);
        QCOMPARE(titles, (QStringList{"&File", "&Edit", "&View", "&Help"}));
        QCOMPARE(w.action("mnuExit")->text(), QStringLiteral("Exit Taleweave"));
        // The '&' in the recent path is shown doubled so that it reads as an ampersand instead of
        // marking a key.
        QCOMPARE(w.mruItem(2)->text(), QStringLiteral("/adv/Tom && Jerry.sk"));
    }

    // What each kind offers once it is chosen.
    void kinds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("settingsRow");
        QTest::addColumn<bool>("newEnabled");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("rows");
        // rows is the grid's row count for the seeded adventure with one inserted location. Only
        // Locations reflects the insert directly; the other counts come from the seed.
        QTest::newRow("locations") << 1 << true << true << QStringList{"New Locations", "Edit Locations", "Delete Locations"} << 1;
        QTest::newRow("status") << 5 << true << true << QStringList{"New Status", "Edit Status", "Delete Status"} << 0;
        // System messages can only be edited, so the New button stays disabled and the menu offers
        // only Edit.
        QTest::newRow("system messages") << 6 << true << false << QStringList{"Edit System Messages"} << 32;
        QTest::newRow("vocabulary") << 7 << true << true << QStringList{"New Vocab", "Edit Vocab", "Delete Vocab"} << 37;
        // With the single settings row present, only Edit is offered. The next row removes that
        // row, and then New is enabled and all three commands are offered.
        QTest::newRow("settings with its row") << 8 << true << false << QStringList{"Edit Settings"} << 1;
        QTest::newRow("settings without a row") << 8 << false << true
                                                << QStringList{"New Settings", "Edit Settings", "Delete Settings"} << 0;
    }

    void kinds()
    {
        QFETCH(int, kind);
        QFETCH(bool, settingsRow);
        QFETCH(bool, newEnabled);
        QFETCH(QStringList, items);
        QFETCH(int, rows);
        ScriptedPrompts prompts;
        // One location makes kind 1 non-empty. Deleting every Sys row produces the row where
        // settings have no row.
        QStringList sql{"INSERT INTO Locations (loc_id, loc_desc) VALUES (0, 'A room')"};
        if (!settingsRow)
            sql << QStringLiteral("DELETE FROM Sys");
        frmMain2 w;
        w.show();
        open(w, adventure(sql));
        QCOMPARE(w.lCurrentCatalog, 1); // opening shows the locations
        choose(w, kind);
        QCOMPARE(w.lCurrentCatalog, kind);
        QCOMPARE(w.headerCaption()->text(), recordKinds().at(kind).nodeText);
        QCOMPARE(w.buttonBar()->checkedId(), kind);
        QVERIFY(w.grid()->isVisible());
        QVERIFY(!w.logoPanel()->isVisible());
        QCOMPARE(w.newRecordButton()->isEnabled(), newEnabled);
        QCOMPARE(w.gridModel()->rowCount(), rows);
        // The grid, made after the other panels, stands where it was designed to: in the area
        // between the tree and the window's edge, and next after the tree for Tab.
        QCOMPARE(w.grid()->geometry(), w.logoPanel()->geometry());
        // Walks the focus chain from the tree to the first widget that Tab would land on: visible,
        // enabled and accepting tab focus. The loop stops if the chain comes back to the tree.
        QWidget* next = w.catalogTree()->nextInFocusChain();
        while (next != w.catalogTree() && !(next->isVisible() && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus)))
            next = next->nextInFocusChain();
        QCOMPARE(next, w.grid());
        // Called directly to refresh the File menu's record commands as opening the menu would, so
        // their visibility and captions reflect the chosen kind.
        w.mnuFile_Click();
        QStringList offered;
        for (QAction* a : {w.action("mnuNewRecord"), w.action("mnuEditRecord"), w.action("mnuDelRecord")})
            if (a->isVisible())
                offered << a->text();
        QCOMPARE(offered, items);
        QVERIFY(w.action("mnuPrintPreview")->isEnabled());

        // Back to the root: the logo, no grid, nothing to create; the header stays.
        choose(w, 0);
        QVERIFY(w.logoPanel()->isVisible());
        QVERIFY(!w.grid()->isVisible());
        QVERIFY(!w.newRecordButton()->isEnabled());
        QVERIFY(!w.buttonBar()->checkedButton());
        QVERIFY(!w.action("mnuEditRecord")->isVisible());
        QCOMPARE(w.headerCaption()->text(), recordKinds().at(kind).nodeText);
    }

    void gridColumns_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("captions");
        // For events, the last two captions are the raw field names.
        QTest::newRow("events") << 4 << QStringList{"No", "Word 1", "Word 2", "Actions", "evt_word1no", "evt_word2no"};
        QTest::newRow("objects") << 2 << QStringList{"No", "Description", "Word", "Location Start", "Carried", "Worn"};
        QTest::newRow("settings") << 8 << QStringList{"Adv. Name", "Author", "Date", "Start Loc", "Max Obj", "Font",
                                                      "Font Size", "Back Colour", "Fore Colour"};
    }

    void gridColumns()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, captions);
        ScriptedPrompts prompts;
        frmMain2 w;
        w.show();
        // The password dialog appears while the file is opening, so the answer must be queued
        // first. It types the password into txtPassword and presses Return there.
        prompts.queueAct([](QDialog& d) {
            QTest::keyClicks(d.findChild<QLineEdit*>(QStringLiteral("txtPassword")), QStringLiteral("Hidden1"));
            QTest::keyClick(d.findChild<QLineEdit*>(QStringLiteral("txtPassword")), Qt::Key_Return);
        });
        open(w, adventure({"UPDATE Sys SET sys_password = 'Hidden1'"}));
        QCOMPARE(w.lCurrentCatalog, 1);
        choose(w, kind);
        QCOMPARE(headers(w), captions);
        if (kind == 8) {
            // The adventure's own password is nowhere in what the grid holds.
            QCOMPARE(w.rsGrid.fieldIndex(QStringLiteral("sys_password")), -1);
            for (int r = 0; r < w.gridModel()->rowCount(); ++r)
                for (int c = 0; c < w.gridModel()->columnCount(); ++c)
                    QVERIFY(!w.gridModel()->index(r, c).data(Qt::UserRole).toString().contains(QStringLiteral("Hidden1")));
        }
    }

    void sortCycle()
    {
        IdeTest::OpenWindow fx(adventure());
        frmMain2& w = fx.w; // captured below, so not a structured binding
        choose(w, 7);
        const auto firstWord = [&w] { return w.gridSort()->index(0, 1).data().toString(); };
        const auto firstNumber = [&w] { return w.gridSort()->index(0, 0).data().toInt(); };
        QHeaderView* header = w.grid()->horizontalHeader();
        // Clicks 4 pixels into the section at mid-height, so the click lands inside the section
        // and not on a boundary with its neighbour.
        const auto click = [header](int column) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(column) + 4, header->height() / 2));
        };
        // The header shows the column sorted by, and which way.
        const auto indicator = [header] {
            // With no indicator shown, the pair reports section -1 so that "unsorted" compares
            // distinctly.
            if (!header->isSortIndicatorShown())
                return std::pair(-1, Qt::AscendingOrder);
            return std::pair(header->sortIndicatorSection(), header->sortIndicatorOrder());
        };
        QCOMPARE(indicator().first, -1);
        click(0);
        QCOMPARE(firstNumber(), 1);
        QCOMPARE(indicator(), std::pair(0, Qt::AscendingOrder));
        click(0);
        QCOMPARE(firstNumber(), 255);
        QCOMPARE(indicator(), std::pair(0, Qt::DescendingOrder));
        // A third click on the same column returns to ascending: clicks alternate between the two
        // orders, and there is no unsorted step.
        click(0);
        QCOMPARE(firstNumber(), 1);
        QCOMPARE(indicator(), std::pair(0, Qt::AscendingOrder));
        click(1); // another column starts ascending
        // Choosing another column always starts ascending; in the vocabulary, "_" sorts first and
        // "west" last.
        QCOMPARE(firstWord(), QStringLiteral("_"));
        QCOMPARE(indicator(), std::pair(1, Qt::AscendingOrder));
        click(1);
        QCOMPARE(firstWord(), QStringLiteral("west"));
        QCOMPARE(indicator(), std::pair(1, Qt::DescendingOrder));
        // A kind chosen anew starts unsorted.
        choose(w, 7);
        QCOMPARE(indicator().first, -1);
    }

    void visualMapUnbindsTheGrid()
    {
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        choose(w, 7);
        QVERIFY(w.gridModel()->rowCount() > 0);
        CountingMap* map = countMaps(w);
        // Button 9 is the Visual Map. Its click both asks for the map and selects the tree node,
        // which asks again, hence two shows on a single window.
        w.buttonBar()->button(9)->click();
        // Once for the button, once for the tree node it selects; one window.
        QVERIFY(map);
        QCOMPARE(map->shows, 2);
        QCOMPARE(w.mapWindow(), map);
        QVERIFY(prompts.shown().isEmpty());
        // Choosing the map leaves the grid with no rows and closes its recordset.
        QCOMPARE(w.gridModel()->rowCount(), 0);
        QVERIFY(!w.rsGrid.isOpen());
        QCOMPARE(w.lCurrentCatalog, 9);
        QCOMPARE(w.headerCaption()->text(), QStringLiteral("Visual Map"));
    }

    void quitting_data()
    {
        QTest::addColumn<bool>("byMenu");
        QTest::addColumn<int>("answer");
        // Answers are stored as int so that the column type is a plain int; Answer(answer) turns
        // them back.
        QTest::newRow("menu, yes") << true << int(Yes);
        QTest::newRow("menu, no") << true << int(No);
        QTest::newRow("close box, yes") << false << int(Yes);
        QTest::newRow("close box, no") << false << int(No);
    }

    void quitting()
    {
        QFETCH(bool, byMenu);
        QFETCH(int, answer);
        ScriptedPrompts prompts;
        frmMain2 w;
        w.show();
        // The folders list is unchecked first, so the stored FoldersList value shows whether a Yes
        // saved the view settings.
        w.action("mnuFoldersList")->setChecked(false);
        // Queued before the quit is requested, because the prompt is answered as it appears.
        prompts.queueAnswer(Answer(answer));
        if (byMenu)
            w.action("mnuExit")->trigger();
        else
            w.close();
        QCOMPARE(prompts.shown().size(), 1);
        const Shown& box = prompts.shown().first();
        QCOMPARE(box.text, QStringLiteral("Are you sure you wish to quit?"));
        QCOMPARE(box.title, QStringLiteral("Quit"));
        QCOMPARE(box.buttons, Buttons::YesNo);
        QCOMPARE(box.icon, Icon::Question);
        QCOMPARE(box.defaultButton, 2);
        const bool yes = answer == Yes;
        // Only Yes ends the program, by either route, and session counts each ending.
        QCOMPARE(session.programEnds, yes ? 1 : 0);
        // No keeps the window; Yes on the close box lets it close (the ending itself is observed).
        QCOMPARE(w.isVisible(), !(yes && !byMenu));
        const QVariant stored = GetRegValue(HKEY_CURRENT_USER, TaleweaveKey, QStringLiteral("FoldersList"));
        // After Yes, FoldersList reads 0 for the unchecked list. After No, the read gives an empty
        // string, matching no value written by this test.
        QCOMPARE(stored, yes ? QVariant(0) : QVariant(QString()));
    }

    void aboutBox()
    {
        ScriptedPrompts prompts;
        // The about box's links go to this shell; the three calls are counted below.
        Shell::RecordingShell shell;
        frmMain2 w;
        w.show();
        w.action("mnuAbout")->trigger();
        frmAbout* about = w.aboutBox();
        QVERIFY(about && about->isVisible());
        QVERIFY(!about->cmdProceed->isEnabled());
        QCOMPARE(about->cmdCancel->text(), QStringLiteral("&OK"));
        // The whole logo, at the logo's own aspect.
        const QSize natural = Icons::logo().size();
        const QSize logo = about->picLogo->pixmap().size();
        QVERIFY(!logo.isEmpty());
        // Dividing by the natural width, |lw·nh/nw - lh| ≤ 1. The shown height is within one pixel
        // of the exact height for the shown width, so the logo keeps its aspect.
        QVERIFY2(qAbs(logo.width() * natural.height() - logo.height() * natural.width()) <= natural.width(),
                 qPrintable(QStringLiteral("%1x%2").arg(logo.width()).arg(logo.height())));
        QVERIFY(about->picLogo->contentsRect().width() >= logo.width());
        QVERIFY(about->picLogo->contentsRect().height() >= logo.height());
        QVERIFY(about->rect().contains(about->picLogo->geometry()));
        about->cmdWWW->click();
        QTest::mouseClick(about->lblWebSite, Qt::LeftButton);
        QTest::mouseClick(about->Label1, Qt::LeftButton);
        // The button and the web-site label ask for the same target, while the third label asks
        // for a mailto: address. None of them closes the box.
        QCOMPARE(shell.calls.size(), 3);
        QCOMPARE(shell.calls.at(0).program, shell.calls.at(1).program);
        QVERIFY(shell.calls.at(2).program.startsWith(QStringLiteral("mailto:")));
        QVERIFY(about->isVisible());
        about->cmdCancel->click();
        QVERIFY(!about->isVisible());
        QCOMPARE(session.programEnds, 0);
        QVERIFY(w.isVisible());
        // Again: the same box, still as the main window set it up.
        w.action("mnuAbout")->trigger();
        // The second trigger reuses the box made by the first, and Proceed is still disabled.
        QCOMPARE(w.aboutBox(), about);
        QVERIFY(about->isVisible());
        QVERIFY(!about->cmdProceed->isEnabled());
    }

    // Help opens the manual in a window of our own: no web browser is asked for.
    void helpOpensTheManual()
    {
        QTemporaryDir cache;
        // Points the cache at a temporary folder, so the help collection is built there and not in
        // the user's real cache.
        qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
        ScriptedPrompts prompts;
        Shell::RecordingShell shell;
        frmMain2 w;
        w.show();
        w.action("mnuHelpMe")->trigger();
        HelpWindow* help = HelpWindow::instance();
        QVERIFY(help && help->isVisible());
        QCOMPARE(help->browser()->source(), HelpWindow::pageUrl(QStringLiteral("index.html")));
        QVERIFY(help->browser()->toPlainText().contains(QStringLiteral("The Taleweave Manual")));
        // The manual's links are followed in the window, others outside it.
        emit help->browser()->anchorClicked(QUrl(QStringLiteral("recipes/index.html")));
        QCOMPARE(help->browser()->source(), HelpWindow::pageUrl(QStringLiteral("recipes/index.html")));
        QVERIFY(help->browser()->toPlainText().contains(QStringLiteral("A locked door")));
        QVERIFY(shell.calls.isEmpty());
        // An absolute link outside the manual goes to the shell once, and the page shown stays
        // where it was.
        emit help->browser()->anchorClicked(QUrl(QStringLiteral("https://example.org/")));
        QCOMPARE(shell.calls.size(), 1);
        QCOMPARE(shell.calls.first().program, QStringLiteral("https://example.org/"));
        QCOMPARE(help->browser()->source(), HelpWindow::pageUrl(QStringLiteral("recipes/index.html")));
        shell.calls.clear();

        // The tutorial, in the same window.
        w.action("mnuTutorial")->trigger();
        QCOMPARE(HelpWindow::instance(), help);
        QCOMPARE(help->browser()->source(), HelpWindow::pageUrl(QStringLiteral("tutorial.html")));
        QVERIFY(help->browser()->toPlainText().contains(QStringLiteral("Taleweave Tutorial")));

        // The search of the text, once the window has indexed the manual.
        QHelpSearchEngine* search = help->engine().searchEngine();
        QSignalSpy indexed(search, &QHelpSearchEngine::indexingFinished);
        QVERIFY(indexed.wait());
        QVERIFY(search->queryWidget()->isEnabled());
        QSignalSpy searched(search, &QHelpSearchEngine::searchingFinished);
        search->queryWidget()->setSearchInput(QStringLiteral("carry limit"));
        // The query widget's own search button is the first QPushButton inside it.
        QPushButton* go = search->queryWidget()->findChild<QPushButton*>();
        QVERIFY(go);
        go->click();
        QVERIFY(searched.wait());
        QStringList found;
        for (const QHelpSearchResult& r : search->searchResults(0, search->searchResultCount()))
            found << r.url().path();
        QVERIFY2(found.contains(QStringLiteral("/manual/reference/world.html")), qPrintable(found.join(u' ')));

        QVERIFY(shell.calls.isEmpty());
        QVERIFY(prompts.shown().isEmpty());
    }

    // The help window's own collection in the user's cache is made afresh when it is not the
    // one of this manual: here one that cannot be read at all.
    void helpReplacesAStaleCollection()
    {
        QTemporaryDir cache;
        qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
        // Writes bytes that are no help collection at the path where the window keeps its
        // collection in the cache.
        QVERIFY(QDir().mkpath(cache.filePath(QStringLiteral("taleweave/help"))));
        QFile stale(cache.filePath(QStringLiteral("taleweave/help/taleweave.qhc")));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("not a collection");
        stale.close();
        ScriptedPrompts prompts;
        frmMain2 w;
        w.action("mnuHelpMe")->trigger();
        QVERIFY(prompts.shown().isEmpty());
        QVERIFY(HelpWindow::instance());
        QVERIFY(HelpWindow::instance()->browser()->toPlainText().contains(QStringLiteral("The Taleweave Manual")));
    }

    // Without the help collection, Help says so and names the file; no window opens.
    void helpWithoutCollectionSaysWhere()
    {
        QTemporaryDir cache;
        qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
        QTemporaryDir program;
        // setProgramDir returns the folder it replaces, which is put back after the block. The
        // empty temporary folder holds no taleweave.qhc.
        const QString previous = DataFiles::setProgramDir(program.path());
        ScriptedPrompts prompts;
        Shell::RecordingShell shell;
        {
            frmMain2 w;
            w.action("mnuHelpMe")->trigger();
            QVERIFY(!HelpWindow::instance());
            QCOMPARE(prompts.shown().size(), 1);
            const Prompts::Shown& box = prompts.shown().first();
            QCOMPARE(box.title, QStringLiteral("Help"));
            // The message names the full path where the collection was expected.
            QCOMPARE(box.text, QStringLiteral("The help file was not found:\n%1/taleweave.qhc").arg(program.path()));
            QVERIFY(shell.calls.isEmpty());
        }
        DataFiles::setProgramDir(previous);
    }

    void runOpensTheStoryWindow()
    {
        IdeTest::OpenWindow fx(adventure({"INSERT INTO Locations (loc_id, loc_desc) VALUES (0, 'A quiet room.')"}));
        auto& [prompts, w] = fx;
        QVERIFY(w.action("mnuRunAdventure")->isEnabled());
        w.action("mnuRunAdventure")->trigger();
        frmRun* run = w.storyWindow();
        QVERIFY(run && run->isVisible());
        // The location text appears once after the first run.
        QCOMPARE(Core::toQString(run->engine().storyText()).count(QStringLiteral("A quiet room.")), 1);
        // Again on the open window: the same window loads once more, without a reset.
        w.action("mnuRunAdventure")->trigger();
        QCOMPARE(w.storyWindow(), run);
        // A second Run reloads the story into the same window: the title line appears twice, but
        // "Initialising" only once, since the window was not reset.
        QCOMPARE(Core::toQString(run->engine().storyText()).count(QStringLiteral(" Presents ")), 2);
        QCOMPARE(Core::toQString(run->engine().storyText()).count(QStringLiteral("Initialising")), 1);
        // A closed story window starts afresh.
        run->close();
        w.action("mnuRunAdventure")->trigger();
        QVERIFY(w.storyWindow() && w.storyWindow()->isVisible());
        QCOMPARE(Core::toQString(w.storyWindow()->engine().storyText()).count(QStringLiteral(" Presents ")), 1);
    }

    // Run while the story window is open brings it forward as the active window, its input
    // line taking what is typed.
    void runBringsTheStoryWindowForward()
    {
        IdeTest::OpenWindow fx(adventure({"INSERT INTO Locations (loc_id, loc_desc) VALUES (0, 'A quiet room.')"}));
        auto& [prompts, w] = fx;
        w.action("mnuRunAdventure")->trigger();
        frmRun* run = w.storyWindow();
        QVERIFY(run);
        // The main window is made active first, so the check at 617 shows that Run moved
        // activation to the story window. processEvents lets the activation events arrive.
        w.activateWindow();
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::activeWindow(), &w);
        w.action("mnuRunAdventure")->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(w.storyWindow(), run);
        QCOMPARE(QApplication::activeWindow(), run);
        QVERIFY(run->txtInput->hasFocus());
    }

    // The arrow keys in the tree choose kinds as clicks do.
    void keyboardChoosesAKind()
    {
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        QTreeWidget* tree = w.catalogTree();
        tree->setFocus();
        // Opening left Locations current, so Down moves to Objects and chooses it as a click
        // would: caption, button and recordset table all follow.
        QTest::keyClick(tree, Qt::Key_Down);
        QCOMPARE(tree->currentItem(), node(w, 2));
        QCOMPARE(w.lCurrentCatalog, 2);
        QCOMPARE(w.headerCaption()->text(), QStringLiteral("Objects"));
        QCOMPARE(w.buttonBar()->checkedId(), 2);
        QCOMPARE(w.rsGrid.table(), QStringLiteral("Objects"));
        // Emitting aboutToShow refreshes the File menu, so the New command carries the chosen
        // kind's name.
        emit w.fileMenu()->aboutToShow();
        QCOMPARE(w.action("mnuNewRecord")->text(), QStringLiteral("New Objects"));
        // Home returns to the root, which brings back the logo and hides the grid.
        QTest::keyClick(tree, Qt::Key_Home);
        QCOMPARE(w.lCurrentCatalog, 0);
        QVERIFY(w.logoPanel()->isVisible());
        QVERIFY(!w.grid()->isVisible());
        QVERIFY(prompts.shown().isEmpty());
    }

    // A click runs the node's choice once, on another node or on the current one.
    void clickOnANodeRunsOnce()
    {
        IdeTest::OpenWindow fx(adventure());
        ScriptedPrompts& prompts = fx.prompts;
        frmMain2& w = fx.w; // captured below, so not a structured binding
        QTreeWidget* tree = w.catalogTree();
        const auto click = [&](int kind) {
            // Clicks at the centre of the node's rect, in viewport coordinates as mouseClick
            // expects.
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node(w, kind)).center());
        };
        CountingMap* map = countMaps(w);
        click(9);
        QCOMPARE(w.lCurrentCatalog, 9);
        QVERIFY(map);
        // A click on the node asks for the map once, unlike the button at 401, which also selects
        // the node and so asks twice.
        QCOMPARE(map->shows, 1); // the map
        click(9);
        // A click on the node that is already current runs its choice again.
        QCOMPARE(map->shows, 2);
        click(2);
        QCOMPARE(w.lCurrentCatalog, 2);
        QCOMPARE(w.headerCaption()->text(), QStringLiteral("Objects"));
        // Choosing another kind asks nothing more of the map.
        QCOMPARE(map->shows, 2);
        QVERIFY(prompts.shown().isEmpty());
    }

    // The grey header band meets the toolbar.
    void headerBandMeetsTheToolbar()
    {
        frmMain2 w;
        w.show();
        auto* band = w.findChild<QLabel*>(QStringLiteral("lblback"));
        auto* toolbar = w.findChild<QToolBar*>(QStringLiteral("tlbMain"));
        QVERIFY(band && toolbar);
        // QRect::bottom() is top + height - 1, so the band's top is the first row below the
        // toolbar.
        QCOMPARE(band->mapTo(&w, QPoint(0, 0)).y(), toolbar->geometry().bottom() + 1);
        // The layout's band height of 555 twips, at 15 twips per pixel, is 37 pixels.
        QCOMPARE(band->height(), 555 / 15);
    }

    // At the designed size the shortcuts bar shows its whole caption, and the items that do
    // not fit are reached with its arrow buttons, by mouse alone.
    void shortcutsBarReachesEveryItem()
    {
        ScriptedPrompts prompts;
        frmMain2 w;
        w.show();
        // 663 by 438 is the window's designed size; at this size the bar cannot show all nine
        // items.
        QCOMPARE(w.size(), QSize(663, 438));
        auto* bar = w.findChild<QFrame*>(QStringLiteral("twBBar"));
        auto* caption = w.findChild<QLabel*>(QStringLiteral("twBBarCaption"));
        auto* area = w.findChild<QScrollArea*>(QStringLiteral("twBBarItems"));
        QVERIFY(bar && caption && area);
        QVERIFY(caption->isVisible());
        QVERIFY(bar->rect().contains(QRect(caption->mapTo(bar, QPoint(0, 0)), caption->size())));
        // The caption is tall enough for its wrapped text, and the wrapped text fits its width.
        QVERIFY(caption->height() >= caption->heightForWidth(caption->width()));
        QVERIFY(caption->fontMetrics().boundingRect(caption->contentsRect(), Qt::TextWordWrap | Qt::AlignCenter,
                                                    caption->text()).width() <= caption->contentsRect().width());
        // Nothing is cut at the sides.
        QVERIFY(area->widget()->width() <= area->viewport()->width());
        // True only when the whole button lies inside the scroll area's viewport.
        const auto inView = [area](QAbstractButton* b) {
            return area->viewport()->rect().contains(QRect(b->mapTo(area->viewport(), QPoint(0, 0)), b->size()));
        };
        QAbstractButton* last = w.buttonBar()->button(9);
        QVERIFY(!inView(last));
        auto* down = w.findChild<QToolButton*>(QStringLiteral("twBBarDown"));
        auto* up = w.findChild<QToolButton*>(QStringLiteral("twBBarUp"));
        QVERIFY(down && up);
        QVERIFY(down->isVisible() && down->isEnabled());
        QVERIFY(up->isVisible() && !up->isEnabled());
        // Clicking is capped at 100 so that an arrow which never disables cannot loop forever.
        for (int clicks = 0; clicks < 100 && down->isEnabled(); ++clicks)
            QTest::mouseClick(down, Qt::LeftButton);
        QVERIFY(inView(last));
        QVERIFY(up->isEnabled());
        for (int clicks = 0; clicks < 100 && up->isEnabled(); ++clicks)
            QTest::mouseClick(up, Qt::LeftButton);
        QVERIFY(inView(w.buttonBar()->button(1)));
        // Tall enough for every item, the bar needs no arrows.
        w.resize(663, 1000);
        QCoreApplication::processEvents();
        QVERIFY(!down->isVisible() && !up->isVisible());
        QVERIFY(inView(last));
    }

    void runWithoutAnAdventureDoesNothing()
    {
        frmMain2 w;
        // Presses the toolbar's run key with no adventure open; no story window is made.
        w.tlbMain_ButtonClick(QStringLiteral("run"));
        QVERIFY(!w.storyWindow());
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
