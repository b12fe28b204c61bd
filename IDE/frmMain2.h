#pragma once
// Taleweave IDE's main window: the catalogue of the open adventure's record kinds, the
// record grid, and the commands that create, open, run and check adventures.

#include "Common/Format/Backups.h"
#include "IDE/AdventureDatabase.h"
#include "IDE/EditorHost.h"
#include "Authoring/UsedBy.h"
#include "Engine/Ui/frmRun.h"
#include "IDE/RecentFiles.h"
#include "IDE/ToolWindows.h"
#include "Platform/Database/Recordset.h"

#include <QMainWindow>
#include <QHash>
#include <QMap>
#include <QPointer>
#include <QVariant>
#include <functional>
#include <optional>

class QAction;
class QButtonGroup;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QScrollBar;
class QSortFilterProxyModel;
class QTableView;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class RecordEditor;
class RecordsetModel;
struct RecordKind;
class frmAbout;
class frmExplore;
class frmWalkthroughs;

class frmMain2 : public QMainWindow, public EditorHost, public DecompileHost, public MapHost {
    Q_OBJECT
    // Before the members that refer into it.
    RecentFiles m_recent;

public:
    explicit frmMain2(QWidget* parent = nullptr);
    ~frmMain2() override;

    AdventureDatabase& database() { return m_db; }
    // The adventure open in this window.
    OpenAdventure& adventure() { return m_adventure; }
    // Its changes that Edit > Undo and Redo step through.
    EditHistory& history() { return m_adventure.history(); }

    // ---- Recent files (RecentFiles) and stored settings ----
    void AddRecent(const QVariant& sAddName, bool bAllowSame, short& iMRUPos)
    {
        m_recent.add(sAddName, bAllowSame, iMRUPos);
    }
    QVariant GetFromMRUList(short iIndex) { return RecentFiles::fromList(iIndex); }
    void SaveTaleweaveSettings();
    void LoadTaleweaveSettings();
    short& iNextMRU = m_recent.next;
    void mnuMRU1_Click() { openRecent(mruItem(1), QStringLiteral("mnuMRU1_Click")); }
    void mnuMRU2_Click() { openRecent(mruItem(2), QStringLiteral("mnuMRU2_Click")); }
    void mnuMRU3_Click() { openRecent(mruItem(3), QStringLiteral("mnuMRU3_Click")); }
    QAction* mruItem(int slot) const { return m_recent.item(slot); }

    // ---- Opening adventures ----
    // Opens the adventure named by adventure().sAdventureFile; false (the previous one still open) when it
    // could not be opened.
    bool LoadAdventureDatabase();
    // Opens the adventure at `path` as Load Adventure opens a chosen one (the command line, a
    // new adventure made from a text).
    void openAdventureFile(const QString& path);

    // ---- Catalogue and grid ----
    void Form_Load();
    void LoadTree(short CatalogIndex);
    void tvwCatalog_NodeClick(QTreeWidgetItem* Node);
    void twBBar_ItemClick(int key);
    void grdMain_ColumnHeaderClick(int column);
    void mnuFile_Click();
    // The kind shown; 0 while the root (or nothing) is chosen.
    qint32 lCurrentCatalog = 0;
    // The grid's recordset: the rows of the kind shown.
    Recordset rsGrid;

    // ---- Record commands and the editors (frmMain2_Records.cpp) ----
    void ShowRecord(bool bNew);
    void UnloadForm(const QString& FormKey);
    void OnRecordUpdate(qint32 CatalogIndex, const QVariant& Bookmark) override;
    // `work` becomes one step of the history, named `label` (an editor's OK, a delete, a
    // Replace, an import); the Edit menu then offers to undo it. What `work` throws goes on
    // to the caller, and what it changed is still the step.
    void recordChange(const QString& label, const std::function<void()>& work) override;
    void mnuNewRecord_Click();
    void mnuEditRecord_Click();
    void mnuDelRecord_Click();
    void cmdNewRecord_Click();
    void grdMain_DblClick();
    // The map's double click: the location editor on that Locations row.
    void editLocation(qint64 rowid) override;
    // Before the open adventure is replaced: true when no editor is open, or when the user
    // agreed to close them (they are closed then); false leaves everything as it is.
    bool confirmCloseEditors();
    // Before the program quits: each editor that holds changes asks "Save changes to
    // Location 1?" (Yes, No, Cancel). False when the author keeps one open (Cancel, or a save
    // that failed); `asked` tells whether any question was asked.
    bool settleEditorsToQuit(bool& asked);
    // Another program may have written the adventure since the grid read it, or put another
    // file in its place: the grid and the windows that list records read it again, and a file
    // replaced is said and offered to be opened anew. Run as the window becomes active and
    // before an editor opens.
    void noticeChangesBehind();
    // The open adventure's file was removed or replaced: says so, and offers to open the file
    // now at its path (the editors are closed first, after the usual question).
    void adventureFileReplaced() override;
    // Makes the editor window of a kind; the real editors plug in here. An editor sees the
    // main window only as its host.
    std::function<RecordEditor*(int kind, EditorHost& host)> editorFactory;
    // The open editor windows under their keys ("Cat1-" ...).
    QMap<QString, QPointer<QWidget>> colOpenForms;

    // ---- Creating, opening and importing (frmMain2_Adventure.cpp) ----
    void mnuNewAdventure_Click();
    void mnuLoadAdventure_Click();
    void mnuExportText_Click();
    void mnuReleaseWeb_Click();
    void mnuNewFromText_Click();
    void mnuImport_Click() override;
    void CreateNewAdventure(bool bStandardContent);
    // Where the file dialogs start: `name` beside the open adventure (in the working folder
    // while none is open).
    QString besideAdventure(const QString& name) const;
    // Before the open adventure is replaced: closes the windows that work on it (asking first
    // when editors are open). False when the user keeps them; nothing is replaced then.
    bool releaseAdventureWindows();
    // Puts a backup of the open adventure in its place, after asking (a backup of the
    // adventure as it stands is taken first), and opens it again.
    void mnuRestoreBackup_Click();
    // Before a step that removes data: a backup of the open adventure. When none can be made
    // the box titled `title` says why, and false stops the step. True with no adventure open.
    bool backUpFirst(const QString& title, Backups::Reason reason);

    // ---- Undo and Redo (frmMain2_Records.cpp) ----
    // Edit > Undo and Redo: the step named in the caption is taken back or made again. Open
    // editors are closed first, after asking, since they hold the records as they were; a
    // step that a record now stands in the way of changes nothing and the box says which.
    void mnuUndo_Click();
    void mnuRedo_Click();
    // The two commands' captions and whether they are on, from the history.
    void updateUndoCommands();

    // ---- Frame and commands ----
    void Form_Resize();
    void tlbMain_ButtonClick(const QString& key);
    void mnuExit_Click();
    void mnuFoldersList_Click();
    void mnuButtonBar_Click();
    void mnuHelpMe_Click();
    void mnuTutorial_Click();
    void mnuAbout_Click();
    void imgLogo_Click() { mnuAbout_Click(); }
    void mnuRunAdventure_Click();
    void mnuVerify_Click();
    // Opens the walkthroughs window on the open adventure (one window, kept with its results).
    void mnuWalkthroughs_Click();
    frmWalkthroughs* walkthroughsWindow() const;
    // "Explore Adventure…": the one explore window, over the open adventure.
    void mnuExplore_Click();
    frmExplore* exploreWindow() const;
    // Plays a walkthrough script in the story window (opened as Run opens it), the adventure
    // started afresh with the walkthroughs' seed, the opening's boxes answered by
    // `openingAnswers`; what it played.
    frmRun::ScriptPlay playInStoryWindow(const QStringList& script, const QStringList& openingAnswers);
    // "Find in Adventure...": the one find window, over the open adventure.
    void mnuFindInAdventure_Click();
    // Shows the kind of `table` in the grid and opens the editor of its row `rowid`, as a
    // double click on that row does.
    void openRecord(const QString& table, qint64 rowid);
    // "Used By...": the window listing what refers to the row `rowid` of `table` (a message,
    // location, object or vocabulary word); nothing for a table whose records nothing names.
    void showUsedBy(const QString& table, qint64 rowid) override;
    // The grid's context menu: the File menu's record commands (New, and Edit and Delete for
    // the row clicked) and "Used By..." for it.
    void grdMain_ContextMenu(const QPoint& at);
    void mnuUsedBy_Click();
    // "Flag Used By...": where a flag, asked for by number, is set and tested.
    void mnuFlagUsedBy_Click();
    void mnuDecompile_Click();
    // View > Map and the catalogue's Visual Map: the one map window, drawn afresh and in front.
    void mnuMap_Click();
    // The map window while it is open; nullptr otherwise.
    MapWindow* mapWindow() const;
    // Verify and Run follow whether an adventure is open.
    void enableAdventureCommands() override;
    QString openAdventureFile() const override { return m_adventure.isOpen() ? m_adventure.sAdventureFile : QString(); }
    frmRun* storyWindow() const;
    frmAbout* aboutBox() const;

    // The listing and verify tools.
    ToolWindows tools;

    // What the tests and the tools reach of the window's controls.
    // A menu item or toolbar button by its name ("mnuVerify", "run", ...); nullptr for none.
    QAction* action(const QString& name) const;
    QMenu* fileMenu() const { return mnuFile; }
    QTreeWidget* catalogTree() const { return tvwCatalog; }
    QButtonGroup* buttonBar() const { return twBBarGroup; }
    QLabel* headerCaption() const { return lblfront; }
    QWidget* logoPanel() const;
    QPushButton* newRecordButton() const { return cmdNewRecord; }
    // Made when first asked for.
    QTableView* grid() const;
    // The grid's rows in stored order, and as shown (sorted).
    RecordsetModel* gridModel() const { return m_gridModel; }
    QSortFilterProxyModel* gridSort() const { return m_gridSort; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void editorUnloaded(RecordEditor& editor) override;
    // Opens the editor of `kind` on the row of `rs` with the bookmark (a new row without one),
    // or brings the kind's open editor to the front.
    void openEditor(int kind, const QString& key, std::optional<qint64> bookmark, Recordset& rs);
    // Draws the open map again after the adventure changed.
    void redrawMap();
    // Undo (true) or Redo.
    void stepHistory(bool backwards);
    // After the history changed the records: the grid, the map and the open find and Used By
    // windows show them as they are now.
    void showChangedRecords();
    // The open Used By window lists the references again, or closes when its record is gone.
    void refreshUsedBy();
    // The one Used By window, showing `references` to `what`.
    void showReferences(const QString& what, const QList<UsedBy::Reference>& references, const QString& note = {});
    // Makes the story window (a closed one afresh) and brings it forward, as Run does
    // before it loads.
    void bringStoryWindowForward();
    // An open walkthroughs window of `file` lists its walkthroughs again.
    void refreshWalkthroughs(const QString& file);
    void connectRecordCommands();
    // The grid's context menu and its keys (frmMain2_Records.cpp).
    void buildGridMenu();
    // The record commands' captions name the kind shown ("New Location").
    void nameRecordCommands();
    // The grid's context menu takes them, each with its own access key.
    void nameGridCommands();
    void addGridKeys();
    void connectAdventureCommands();
    void openRecent(QAction* item, const QString& procedure);
    void buildMenus();
    // The steps of buildMenus, in the order they run: each menu with its commands connected.
    void buildFileMenu();
    void buildEditMenu();
    void buildViewMenu();
    void buildHelpMenu();
    // The tool bar's buttons and the New Record command beside them.
    void buildToolBar();
    void buildPanels();
    // The steps of buildPanels, in the order they run.
    void createButtonBar(QWidget* central);
    QToolButton* createBarArrow(Qt::ArrowType type, const char* name);
    // The nine kinds' buttons in twBBarGroup; returns the spacing between them.
    int createBarItems(QWidget* barItems);
    void connectBarArrows(QScrollBar* barSteps);
    void createHeader(QWidget* central);
    void createCatalogue(QWidget* central);
    void createGrid();
    void createGridView();
    void createLogoPanel(QWidget* central);
    void clearButtonBarSelection();
    // The shortcuts bar's arrows: each enabled while there is more to scroll its way.
    void updateBarArrows(const QScrollBar* items);
    // False where the kind shown takes no new record: the system messages, and the settings
    // once their row exists.
    bool takesNewRecord() const;
    // Offers no new record where the kind shown takes none.
    void limitNewRecords();
    // Makes the node the tree's current one without choosing it.
    void selectNode(QTreeWidgetItem* node);
    // Shows the open adventure: caption, the Locations header, grid and tree node.
    void showAdventure();
    bool askToQuit();
    // Says in the status bar that a command did its work.
    void showDone(const QString& text);
    bool adventureOpen() const;
    // The one place the grid is bound: rsGrid, the model and the sort state. A fresh binding
    // (a kind chosen) empties the grid and its sort first; a refresh (after a save or a delete)
    // keeps the columns and the sort. A kind without a table leaves the grid empty. Throws when
    // the table cannot be read.
    enum class GridBinding { Fresh, Refresh };
    void bindGrid(const RecordKind& kind, GridBinding binding);
    // The grid's sort and the header's indicator; column -1 for none.
    void setGridSort(int column, Qt::SortOrder order);

    // Controls.
    QMenu* mnuFile;
    QAction* mnuNewRecord;
    QAction* mnuEditRecord;
    QAction* mnuDelRecord;
    QAction* mnuPrint;
    QAction* mnuPrintPreview;
    QAction* mnuNewAdventure;
    QAction* mnuLoadAdventure;
    QAction* mnuRestoreBackup;
    QAction* mnuExportText;
    QAction* mnuReleaseWeb;
    QAction* mnuNewFromText;
    QAction* mnuDecompile;
    QAction* mnuImport;
    QAction* mnuVerify;
    QAction* mnuWalkthroughs;
    QAction* mnuExplore;
    QAction* mnuRunAdventure;
    QAction* mnuExit;
    QMenu* mnuEdit;
    QAction* mnuUndo;
    QAction* mnuRedo;
    QAction* mnuFoldersList;
    QAction* mnuButtonBar;
    QAction* mnuCut;
    QAction* mnuCopy;
    QAction* mnuPaste;
    QMenu* mnuView;
    QAction* mnuMap;
    QAction* mnuFindInAdventure;
    QAction* mnuFlagUsedBy;
    QMenu* mnuGrid = nullptr; // the grid's context menu
    QAction* mnuGridNewRecord = nullptr;
    QAction* mnuGridEditRecord = nullptr;
    QAction* mnuGridDelRecord = nullptr;
    QAction* mnuGridUsedBy = nullptr;
    QMenu* mnuHelp;
    QAction* mnuHelpMe;
    QAction* mnuTutorial;
    QAction* mnuAbout;
    QToolBar* tlbMain;
    QPushButton* cmdNewRecord;
    QFrame* twBBar;
    QButtonGroup* twBBarGroup;
    QToolButton* m_barUp;
    QToolButton* m_barDown;
    QLabel* lblback;
    QLabel* lblfront;
    QLabel* imgCat;
    QFrame* picTvw;
    QTreeWidget* tvwCatalog;
    QTableView* grdMain = nullptr;
    // Where the grid's view goes, kept while it is not made yet (a new child widget's place).
    QRect m_gridGeometry{0, 0, 100, 30};
    RecordsetModel* m_gridModel;
    QSortFilterProxyModel* m_gridSort;
    QFrame* picMain;
    QLabel* imgLogo;

    // The editors registered by ShowRecord, with the key and window each was registered under.
    struct EditorRegistration {
        QString key;
        QPointer<QWidget> window;
    };
    QHash<RecordEditor*, EditorRegistration> m_editors;
    // The tree's current node when the mouse was last pressed on it.
    QTreeWidgetItem* m_currentAtPress = nullptr;

    OpenAdventure m_adventure;
    AdventureDatabase m_db{m_adventure};
    QPointer<frmRun> m_run;
    QList<QPointer<frmRun>> m_retiredRuns;
    QPointer<frmAbout> m_about;
    QPointer<QWidget> m_verifier;
    QPointer<frmWalkthroughs> m_walkthroughs;
    QPointer<frmExplore> m_explore;
    QPointer<QWidget> m_finder;
    QPointer<QWidget> m_usedBy;
    // What the Used By window lists: a record's table and rowid, or a flag (table "").
    struct UsedByShown {
        QString table;
        qint64 rowid = 0;
        int flag = -1;
    } m_usedByShown;
    // The one listing-tool dialog while it is open.
    QPointer<QWidget> m_decompile;
    // The map window while it is open.
    QPointer<QWidget> m_map;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_running = false;
    bool m_quitting = false;
    // What noticeChangesBehind compares with: the file's count of others' changes when the
    // grid last read it, on which connection; and the connection whose file was said to be
    // replaced (said once).
    qint64 m_seenDataVersion = -1;
    const Connection* m_seenOn = nullptr;
    const Connection* m_replacedSaidFor = nullptr;
    bool m_noticing = false;
};
