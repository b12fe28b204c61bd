/*
 * The IDE's main window. It builds the menus, a tool bar and a central area of hand-placed panels
 * (a shortcut bar of nine kinds, a header band, the catalogue tree, the record grid and a logo
 * panel), and Form_Resize recomputes their places in twips through MainLayout on every resize or
 * toggle. Choosing a kind in the tree or on the bar goes through tvwCatalog_NodeClick and LoadTree
 * to bindGrid, which opens a recordset on the kind's table behind a sort proxy and a grid view
 * made on first use. Tool windows are made when first asked for and reused or replaced once
 * closed. Opening an adventure reads it on a connection of its own and replaces the open one only
 * after its password passes.
 */
#include "IDE/frmMain2.h"

#include "Common/Format/AdventureFile.h"
#include "Common/StepRunner.h"
#include "Common/ClassicText.h"
#include "Engine/Ui/frmRun.h"
#include "IDE/DesignFont.h"
#include "IDE/Editors/EditorFactory.h"
#include "IDE/Icons.h"
#include "IDE/MainLayout.h"
#include "IDE/RecordEditor.h"
#include "IDE/RecordKinds.h"
#include "IDE/RecordsetModel.h"
#include "IDE/Tools/frmDecompile.h"
#include "IDE/Tools/frmExplore.h"
#include "IDE/Tools/frmImport.h"
#include "IDE/Tools/frmFind.h"
#include "IDE/Tools/frmVerify.h"
#include "IDE/Tools/frmVisualMap.h"
#include "IDE/Tools/frmWalkthroughs.h"
#include "IDE/frmAbout.h"
#include "IDE/frmPassword.h"
#include "Platform/ProgramEnd.h"
#include "Platform/Prompts.h"
#include "Platform/Widgets/EarlyFonts.h"
#include "Platform/Widgets/HelpWindow.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <utility>

namespace {

// Design coordinates are in twips. Integer division drops remainders, so a round trip can shrink a
// value: 100 twips give 6 pixels, which give back 90 twips.
constexpr int TwipsPerPixel = 15;

// Each of x, y, width and height is divided on its own. For example, (2190, 440, 480, 480) twips
// become (146, 29, 32, 32) pixels.
QRect toPixels(const QRect& twips)
{
    return {twips.x() / TwipsPerPixel, twips.y() / TwipsPerPixel, twips.width() / TwipsPerPixel,
            twips.height() / TwipsPerPixel};
}

// The result is exact only for values that came from whole pixels: 29 pixels give 435 twips, not
// the 440 they may have started from.
QRect toTwips(const QRect& px)
{
    return {px.x() * TwipsPerPixel, px.y() * TwipsPerPixel, px.width() * TwipsPerPixel, px.height() * TwipsPerPixel};
}

// Used as the frame of the catalogue tree and of the logo panel.
QFrame* sunkenPanel(QWidget* parent)
{
    auto* f = new QFrame(parent);
    f->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    f->setLineWidth(1);
    return f;
}

// An item of a menu, known by its name.
QAction* menuItem(QMenu* menu, const char* name, const char* caption, QKeySequence keys = {})
{
    // The object name is what action() looks the item up by; a shortcut left empty leaves the item
    // without one.
    QAction* a = menu->addAction(QString::fromUtf8(caption));
    a->setObjectName(QString::fromLatin1(name));
    a->setShortcut(keys);
    return a;
}

} // namespace

frmMain2::frmMain2(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Taleweave IDE - Release Candidate 1 (Aug 2000)"));
    // The window is 9945 by 6570 twips, which is 663 by 438 pixels, and it is centred on the
    // available area.
    resize(9945 / TwipsPerPixel, 6570 / TwipsPerPixel);
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    buildMenus();
    // The menus and tool bar are made without measuring a font, while fontconfig may still be
    // setting up; the panels are measured as they are made.
    EarlyFonts::await();
    buildPanels();
    // Where a command that ends without a box of its own says what it did.
    statusBar()->setObjectName(QStringLiteral("sbrMain"));
    connectRecordCommands();
    connectAdventureCommands();
    // Each record editor is made by Editors::makeEditor with this window as its parent.
    editorFactory = [this](int kind, EditorHost& host) { return Editors::makeEditor(kind, host, this); };
    // A new importer for every import; one verify window, reused with its log while open.
    tools.makeImporter = []() -> ImportWindow* { return new frmImport; };
    // The cast fails once the verify window is gone, and a new one is made. That new window can
    // open records in this main window.
    tools.makeVerifier = [this]() -> VerifyWindow* {
        if (auto* open = dynamic_cast<frmVerify*>(m_verifier.data()))
            return open;
        auto* made = new frmVerify;
        made->openRecord = [this](const QString& table, qint64 rowid) { openRecord(table, rowid); };
        return made;
    };
    tools.makeDecompileDialog = [](DecompileHost& host) -> QWidget* { return new frmDecompile(host); };
    tools.makeMap = [](MapHost& host, QWidget* parent) -> MapWindow* { return new frmVisualMap(host, parent); };
    // Form_Load comes last because it fills the tree and lays out panels that must already exist.
    Form_Load();
}

frmMain2::~frmMain2()
{
    // The tree goes with the window's children, after this part of the window.
    disconnect(tvwCatalog, nullptr, this, nullptr);
    // The editors outlive this part of the window (they go with its children): they must not
    // report to it any more.
    for (auto it = m_editors.keyBegin(); it != m_editors.keyEnd(); ++it)
        (*it)->setHost(nullptr);
    // The map goes only after every editor has been unhooked, so none reports to this window while
    // it is being torn down.
    m_editors.clear();
    // Story windows are made without a parent (see bringStoryWindowForward), so this one and any
    // retired while a turn was unwinding are deleted here by hand.
    delete m_run;
    for (const auto& r : m_retiredRuns)
        delete r;
    // The dialog has no owner window but reaches this one as its host.
    delete m_decompile;
}

bool frmMain2::adventureOpen() const
{
    // This checks only that the file name holds more than blanks, not that the connection is open;
    // several commands also check m_adventure.isOpen() for that.
    return !trimBlanks(m_adventure.sAdventureFile).isEmpty();
}

frmRun* frmMain2::storyWindow() const
{
    return m_run;
}

frmAbout* frmMain2::aboutBox() const
{
    return m_about;
}

QWidget* frmMain2::logoPanel() const
{
    return picMain;
}

QAction* frmMain2::action(const QString& name) const
{
    // With an empty name, findChild would return the first action of any name, so null is returned
    // instead.
    return name.isEmpty() ? nullptr : findChild<QAction*>(name);
}

void frmMain2::buildMenus()
{
    // The menus in the bar's order, then the tool bar below them.
    buildFileMenu();
    buildEditMenu();
    buildViewMenu();
    buildHelpMenu();
    buildToolBar();
}

void frmMain2::buildFileMenu()
{
    mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    // The three record commands start with no caption and are hidden by Form_Load. mnuFile_Click
    // names them each time the menu opens.
    mnuNewRecord = menuItem(mnuFile, "mnuNewRecord", "", QKeySequence(Qt::CTRL | Qt::Key_N));
    mnuEditRecord = menuItem(mnuFile, "mnuEditRecord", "");
    mnuDelRecord = menuItem(mnuFile, "mnuDelRecord", "");
    mnuFile->addSeparator();
    mnuPrint = menuItem(mnuFile, "mnuPrint", "&Print", QKeySequence(Qt::CTRL | Qt::Key_P));
    mnuPrintPreview = menuItem(mnuFile, "mnuPrintPreview", "Print Preview");
    mnuFile->addSeparator();
    mnuNewAdventure = menuItem(mnuFile, "mnuNewAdventure", "New &Adventure");
    mnuLoadAdventure = menuItem(mnuFile, "mnuLoadAdventure", "&Load Adventure", QKeySequence(Qt::CTRL | Qt::Key_L));
    mnuRestoreBackup = menuItem(mnuFile, "mnuRestoreBackup", "Restore &Backup…");
    // These start disabled; enableAdventureCommands turns them on once an adventure is open.
    mnuRestoreBackup->setEnabled(false);
    mnuExportText = menuItem(mnuFile, "mnuExportText", "Exp&ort as Text…");
    mnuExportText->setEnabled(false);
    mnuReleaseWeb = menuItem(mnuFile, "mnuReleaseWeb", "Release &for Web…");
    mnuReleaseWeb->setEnabled(false);
    mnuNewFromText = menuItem(mnuFile, "mnuNewFromText", "New Adventure fro&m Text…");
    mnuFile->addSeparator();
    mnuDecompile = menuItem(mnuFile, "mnuDecompile", "&Decompile Spectrum Scrivo Game", QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuImport = menuItem(mnuFile, "mnuImport", "&Import Descrivo File", QKeySequence(Qt::CTRL | Qt::Key_I));
    mnuVerify = menuItem(mnuFile, "mnuVerify", "&Verify Adventure", QKeySequence(Qt::CTRL | Qt::Key_T));
    mnuVerify->setEnabled(false);
    mnuWalkthroughs = menuItem(mnuFile, "mnuWalkthroughs", "Wal&kthroughs…");
    mnuWalkthroughs->setEnabled(false);
    mnuRunAdventure = menuItem(mnuFile, "mnuRunAdventure", "&Run and Test Adventure", QKeySequence(Qt::CTRL | Qt::Key_R));
    mnuRunAdventure->setEnabled(false);
    mnuExplore = menuItem(mnuFile, "mnuExplore", "&Explore Adventure…");
    mnuExplore->setEnabled(false);
    mnuFile->addSeparator();
    // The recent-file items go above Exit; the first three are wired to their handlers below.
    m_recent.addItems(mnuFile);
    mnuExit = menuItem(mnuFile, "mnuExit", "Exit Taleweave");


    // The menu is refreshed as it opens, so its captions and Print Preview match the kind shown at
    // that moment.
    connect(mnuFile, &QMenu::aboutToShow, this, &frmMain2::mnuFile_Click);
    connect(mruItem(1), &QAction::triggered, this, &frmMain2::mnuMRU1_Click);
    connect(mruItem(2), &QAction::triggered, this, &frmMain2::mnuMRU2_Click);
    connect(mruItem(3), &QAction::triggered, this, &frmMain2::mnuMRU3_Click);
    connect(mnuDecompile, &QAction::triggered, this, &frmMain2::mnuDecompile_Click);
    connect(mnuVerify, &QAction::triggered, this, &frmMain2::mnuVerify_Click);
    connect(mnuWalkthroughs, &QAction::triggered, this, &frmMain2::mnuWalkthroughs_Click);
    connect(mnuExplore, &QAction::triggered, this, &frmMain2::mnuExplore_Click);
    connect(mnuRunAdventure, &QAction::triggered, this, &frmMain2::mnuRunAdventure_Click);
    connect(mnuExit, &QAction::triggered, this, &frmMain2::mnuExit_Click);
}

void frmMain2::buildEditMenu()
{
    mnuEdit = menuBar()->addMenu(QStringLiteral("&Edit"));
    // The main window's own: a story window's Ctrl+Z stays its Undo Turn, an editor's its
    // text box's undo.
    mnuUndo = menuItem(mnuEdit, "mnuUndo", "U&ndo", QKeySequence(Qt::CTRL | Qt::Key_Z));
    mnuRedo = menuItem(mnuEdit, "mnuRedo", "&Redo");
    // Redo answers both of its usual shortcuts.
    mnuRedo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    for (QAction* a : {mnuUndo, mnuRedo}) {
        // With a window-wide context, these keys fire only while the main window is active.
        a->setShortcutContext(Qt::WindowShortcut);
        a->setEnabled(false);
    }
    mnuEdit->addSeparator();
    mnuFoldersList = menuItem(mnuEdit, "mnuFoldersList", "Folders List", QKeySequence(Qt::CTRL | Qt::Key_F));
    mnuButtonBar = menuItem(mnuEdit, "mnuButtonBar", "Taleweave Bar");
    for (QAction* a : {mnuFoldersList, mnuButtonBar}) {
        // Both start checked, so the tree and the shortcut bar show at first; Form_Resize reads
        // these checks to lay the panels out.
        a->setCheckable(true);
        a->setChecked(true);
    }
    mnuEdit->addSeparator();
    mnuCut = menuItem(mnuEdit, "mnuCut", "Cu&t", QKeySequence(Qt::CTRL | Qt::Key_X));
    mnuCopy = menuItem(mnuEdit, "mnuCopy", "&Copy", QKeySequence(Qt::CTRL | Qt::Key_C));
    mnuPaste = menuItem(mnuEdit, "mnuPaste", "Pas&te", QKeySequence(Qt::CTRL | Qt::Key_V));
    mnuEdit->addSeparator();
    mnuFindInAdventure = menuItem(mnuEdit, "mnuFindInAdventure", "&Find in Adventure\u2026",
                              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    mnuFindInAdventure->setEnabled(false);
    mnuFlagUsedBy = menuItem(mnuEdit, "mnuFlagUsedBy", "Flag &Used By\u2026");
    mnuFlagUsedBy->setEnabled(false);


    connect(mnuUndo, &QAction::triggered, this, &frmMain2::mnuUndo_Click);
    connect(mnuRedo, &QAction::triggered, this, &frmMain2::mnuRedo_Click);
    // Whatever changed the history last, the menu names its step when it opens.
    connect(mnuEdit, &QMenu::aboutToShow, this, &frmMain2::updateUndoCommands);
    connect(mnuFindInAdventure, &QAction::triggered, this, &frmMain2::mnuFindInAdventure_Click);
    connect(mnuFlagUsedBy, &QAction::triggered, this, &frmMain2::mnuFlagUsedBy_Click);
    connect(mnuFoldersList, &QAction::triggered, this, &frmMain2::mnuFoldersList_Click);
    connect(mnuButtonBar, &QAction::triggered, this, &frmMain2::mnuButtonBar_Click);
}

void frmMain2::buildViewMenu()
{
    mnuView = menuBar()->addMenu(QStringLiteral("&View"));
    mnuView->setObjectName(QStringLiteral("mnuView"));
    mnuMap = menuItem(mnuView, "mnuMap", "&Map", QKeySequence(Qt::CTRL | Qt::Key_M));
    mnuMap->setEnabled(false);


    connect(mnuMap, &QAction::triggered, this, &frmMain2::mnuMap_Click);
}

void frmMain2::buildHelpMenu()
{
    mnuHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    mnuHelpMe = menuItem(mnuHelp, "mnuHelpMe", "Help on Taleweave", QKeySequence(Qt::Key_F1));
    mnuTutorial = menuItem(mnuHelp, "mnuTutorial", "Taleweave Tutorial", QKeySequence(Qt::CTRL | Qt::Key_F2));
    mnuAbout = menuItem(mnuHelp, "mnuAbout", "&About Taleweave", QKeySequence(Qt::CTRL | Qt::Key_F1));


    connect(mnuHelpMe, &QAction::triggered, this, &frmMain2::mnuHelpMe_Click);
    connect(mnuTutorial, &QAction::triggered, this, &frmMain2::mnuTutorial_Click);
    connect(mnuAbout, &QAction::triggered, this, &frmMain2::mnuAbout_Click);
}

void frmMain2::buildToolBar()
{
    tlbMain = addToolBar(QStringLiteral("tlbMain"));
    tlbMain->setObjectName(QStringLiteral("tlbMain"));
    tlbMain->setMovable(false);
    tlbMain->setIconSize(QSize(16, 16));
    // Each key serves as the icon's name, the action's object name and the value
    // tlbMain_ButtonClick dispatches on.
    const QList<QPair<QString, QString>> buttons = {
        {QStringLiteral("new"), QStringLiteral("Create a new adventure")},
        {QStringLiteral("open"), QStringLiteral("Open an existing adventure")},
        {QStringLiteral("decompile"), QStringLiteral("Decompile a spectrum snapshot")},
        {QStringLiteral("import"), QStringLiteral("Import Descrivo Output")},
        {QStringLiteral("run"), QStringLiteral("Run and test your adventure")},
        {QStringLiteral("verify"), QStringLiteral("Verify adventure logic")},
    };
    for (const auto& [key, tip] : buttons) {
        QAction* a = tlbMain->addAction(Icons::toolbar(key), QString());
        a->setToolTip(tip);
        a->setObjectName(key);
        // The key is copied into each lambda, so every button passes its own.
        connect(a, &QAction::triggered, this, [this, k = key] { tlbMain_ButtonClick(k); });
    }
    tlbMain->addSeparator();
    cmdNewRecord = new QPushButton(QStringLiteral("&New Record"), tlbMain);
    cmdNewRecord->setObjectName(QStringLiteral("cmdNewRecord"));
    tlbMain->addWidget(cmdNewRecord);
}

void frmMain2::buildPanels()
{
    auto* central = new QWidget(this);
    setCentralWidget(central);
    // In this order: where panels overlap, a later one lies above an earlier one.
    createButtonBar(central);
    createHeader(central);
    createCatalogue(central);
    // createGrid only makes the model and the sort proxy; the view waits until grid() is first
    // called.
    createGrid();
    createLogoPanel(central);
}

void frmMain2::createButtonBar(QWidget* central)
{
    twBBar = new QFrame(central);
    twBBar->setObjectName(QStringLiteral("twBBar"));
    twBBar->setFrameStyle(QFrame::StyledPanel);
    auto* barOuter = new QVBoxLayout(twBBar);
    barOuter->setContentsMargins(0, 0, 0, 0);
    barOuter->setSpacing(0);
    // The caption stands above the items and is never scrolled away or cut.
    auto* barCaption = new QLabel(QStringLiteral("Taleweave Shortcuts"), twBBar);
    barCaption->setObjectName(QStringLiteral("twBBarCaption"));
    barCaption->setAlignment(Qt::AlignCenter);
    barCaption->setWordWrap(true);
    barCaption->setContentsMargins(2, 2, 2, 2);
    QFont captionFont = barCaption->font();
    // The caption is drawn at 85% of the default size, as the bar's items are.
    captionFont.setPointSizeF(captionFont.pointSizeF() * 0.85);
    barCaption->setFont(captionFont);
    barOuter->addWidget(barCaption);
    // Nine large buttons do not fit a small window: the items scroll instead of being
    // squeezed, with an arrow button above and below them for the mouse (the wheel works too).
    m_barUp = createBarArrow(Qt::UpArrow, "twBBarUp");
    barOuter->addWidget(m_barUp);
    auto* barScroll = new QScrollArea(twBBar);
    barScroll->setObjectName(QStringLiteral("twBBarItems"));
    barScroll->setFrameShape(QFrame::NoFrame);
    barScroll->setWidgetResizable(true);
    // Both scroll bars stay off: the arrow buttons and the mouse wheel do the scrolling.
    barScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    barScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    barOuter->addWidget(barScroll, 1);
    m_barDown = createBarArrow(Qt::DownArrow, "twBBarDown");
    barOuter->addWidget(m_barDown);
    auto* barItems = new QWidget(barScroll);
    barScroll->setWidget(barItems);
    const int spacing = createBarItems(barItems);
    QScrollBar* barSteps = barScroll->verticalScrollBar();
    // One scroll step is one item's height plus the spacing between items, so each arrow click
    // moves by a whole item. For example, a 50-pixel button with 2 pixels of spacing gives a
    // 52-pixel step.
    barSteps->setSingleStep(twBBarGroup->button(1)->sizeHint().height() + spacing);
    connectBarArrows(barSteps);
    connect(twBBarGroup, &QButtonGroup::idClicked, this, &frmMain2::twBBar_ItemClick);
}

QToolButton* frmMain2::createBarArrow(Qt::ArrowType type, const char* name)
{
    auto* b = new QToolButton(twBBar);
    b->setObjectName(QString::fromLatin1(name));
    b->setArrowType(type);
    b->setAutoRaise(true);
    // Holding an arrow down repeats its click, so the items keep scrolling.
    b->setAutoRepeat(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    b->setFixedHeight(16);
    // The arrows start hidden; the scroll bar's rangeChanged shows them once the items overflow.
    b->hide();
    return b;
}

int frmMain2::createBarItems(QWidget* barItems)
{
    auto* barLayout = new QVBoxLayout(barItems);
    barLayout->setContentsMargins(2, 2, 2, 2);
    barLayout->setSpacing(2);
    // The group is exclusive, and its ids 1 to 9 are the record kinds, in the same order as the
    // tree's children.
    twBBarGroup = new QButtonGroup(this);
    for (int k = 1; k <= 9; ++k) {
        const RecordKind& kind = recordKind(k);
        auto* b = new QToolButton(barItems);
        b->setText(kind.buttonCaption);
        b->setToolTip(kind.tooltip);
        b->setIcon(QIcon(Icons::kind(k)));
        b->setIconSize(QSize(32, 32));
        QFont small = b->font();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        b->setFont(small);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setCheckable(true);
        b->setAutoRaise(true);
        // As wide as the bar, never wider: a wider item would be cut at both sides.
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        twBBarGroup->addButton(b, k);
        barLayout->addWidget(b);
    }
    // The stretch keeps the items at the top when the bar is taller than they are.
    barLayout->addStretch();
    return barLayout->spacing();
}

void frmMain2::connectBarArrows(QScrollBar* barSteps)
{
    connect(m_barUp, &QToolButton::clicked, barSteps,
            [barSteps] { barSteps->triggerAction(QAbstractSlider::SliderSingleStepSub); });
    connect(m_barDown, &QToolButton::clicked, barSteps,
            [barSteps] { barSteps->triggerAction(QAbstractSlider::SliderSingleStepAdd); });
    connect(barSteps, &QScrollBar::rangeChanged, this, [this, barSteps] {
        // Shown, the arrows take their own height from the items; hidden, they give it back.
        const int arrows = m_barUp->height() + m_barDown->height();
        // Shown arrows take height from the scroll area, so they stay only while the overflow is
        // more than their own height. For example, with arrows of 16 + 16 = 32 pixels, an overflow
        // of 20 pixels while they show means the items would fit without them, so they hide; while
        // hidden, any overflow above 0 shows them.
        const bool needed = m_barUp->isVisibleTo(twBBar) ? barSteps->maximum() > arrows : barSteps->maximum() > 0;
        m_barUp->setVisible(needed);
        m_barDown->setVisible(needed);
        updateBarArrows(barSteps);
    });
    // Each scroll also updates which arrow can still be pressed.
    connect(barSteps, &QScrollBar::valueChanged, this, [this, barSteps] { updateBarArrows(barSteps); });
}

void frmMain2::createHeader(QWidget* central)
{
    lblback = new QLabel(central);
    lblback->setObjectName(QStringLiteral("lblback"));
    lblback->setAutoFillBackground(true);
    // The dark band sits behind the title and the kind's icon.
    lblback->setBackgroundRole(QPalette::Dark);
    lblfront = new QLabel(QStringLiteral("Taleweave"), central);
    lblfront->setFont(designFont(15.75));
    QPalette hp = lblfront->palette();
    // The title is drawn in the Base colour so that it reads against the dark band.
    hp.setColor(QPalette::WindowText, palette().color(QPalette::Base));
    lblfront->setPalette(hp);
    // Sizing it now gives Form_Resize a width to lay out from.
    lblfront->adjustSize();
    imgCat = new QLabel(central);
}

void frmMain2::createCatalogue(QWidget* central)
{
    picTvw = sunkenPanel(central);
    tvwCatalog = new QTreeWidget(picTvw);
    tvwCatalog->setHeaderHidden(true);
    tvwCatalog->setFrameShape(QFrame::NoFrame);
    tvwCatalog->setObjectName(QStringLiteral("tvwCatalog"));
    // A node reached with the keyboard is chosen as a click chooses it. A click whose press made
    // its node current was handled then; its release does not choose the node again.
    connect(tvwCatalog, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) {
        if (node)
            tvwCatalog_NodeClick(node);
    });
    connect(tvwCatalog, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) {
        // The press stored the current node before the click could change it, and std::exchange
        // clears it so each press counts once. Clicking the node that is already current raises no
        // currentItemChanged, so the match here runs its choice. Clicking another node already ran
        // its choice through currentItemChanged, and the stored node no longer matches.
        if (node == std::exchange(m_currentAtPress, nullptr))
            tvwCatalog_NodeClick(node);
    });
    // The viewport gets the mouse presses before the tree acts on them, which is what lets
    // eventFilter note the current node first.
    tvwCatalog->viewport()->installEventFilter(this);
    auto* treeLayout = new QVBoxLayout(picTvw);
    treeLayout->setContentsMargins(1, 1, 0, 0);
    treeLayout->addWidget(tvwCatalog);
}

void frmMain2::createGrid()
{
    // The grid's view is hidden until a kind of record is shown: it is made when first asked
    // for (grid()), which keeps it out of the window's start. Its rows are kept from the start.
    m_gridModel = new RecordsetModel(this);
    m_gridSort = new QSortFilterProxyModel(this);
    m_gridSort->setSourceModel(m_gridModel);
    // The proxy sorts by each cell's Qt::UserRole data rather than its shown text.
    m_gridSort->setSortRole(Qt::UserRole);
}

QTableView* frmMain2::grid() const
{
    // The view is made on demand even from this const getter, so callers never get null.
    if (!grdMain)
        const_cast<frmMain2*>(this)->createGridView();
    return grdMain;
}

void frmMain2::createGridView()
{
    grdMain = new QTableView(centralWidget());
    grdMain->setObjectName(QStringLiteral("grdMain"));
    // As if made in its place among the panels: below the logo panel, after the tree for Tab.
    grdMain->hide();
    // Form_Resize keeps m_gridGeometry up to date even while no view exists, so the first view
    // lands where the layout puts it.
    grdMain->setGeometry(m_gridGeometry);
    grdMain->stackUnder(picMain);
    setTabOrder(tvwCatalog, grdMain);
    grdMain->setModel(m_gridSort);
    grdMain->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdMain->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdMain->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grdMain->horizontalHeader()->setSectionsClickable(true);
    grdMain->horizontalHeader()->setSortIndicatorShown(true);
    // The header's indicator is taken from the proxy, so a view made after a sort was set still
    // shows that sort.
    grdMain->horizontalHeader()->setSortIndicator(m_gridSort->sortColumn(), m_gridSort->sortOrder());
    connect(grdMain->horizontalHeader(), &QHeaderView::sectionClicked, this, &frmMain2::grdMain_ColumnHeaderClick);
    connect(grdMain, &QTableView::doubleClicked, this, &frmMain2::grdMain_DblClick);
    grdMain->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdMain, &QTableView::customContextMenuRequested, this, &frmMain2::grdMain_ContextMenu);
    addGridKeys();
}

void frmMain2::createLogoPanel(QWidget* central)
{
    picMain = sunkenPanel(central);
    imgLogo = new QLabel(picMain);
    imgLogo->setPixmap(Icons::logo());
    imgLogo->adjustSize();
    // The logo takes clicks, and the panel's resizes place the logo again; eventFilter handles
    // both.
    imgLogo->installEventFilter(this);
    picMain->installEventFilter(this);
}

void frmMain2::Form_Load()
{
    StepRunner steps(QStringLiteral("Form_Load"));
    iNextMRU = 1;
    LoadTaleweaveSettings();
    steps.run([&] {
        // The root carries kind 0 and its children carry kinds 1 to 9 in Qt::UserRole. Child k - 1
        // is kind k, which twBBar_ItemClick and showAdventure rely on when they pick child(key -
        // 1).
        auto* root = new QTreeWidgetItem(tvwCatalog, QStringList{recordKind(0).nodeText});
        root->setIcon(0, QIcon(Icons::kind(0, 16)));
        root->setData(0, Qt::UserRole, 0);
        for (QAction* a : {mnuNewRecord, mnuEditRecord, mnuDelRecord})
            a->setVisible(false);
        for (int k = 1; k <= 9; ++k) {
            auto* node = new QTreeWidgetItem(root, QStringList{recordKind(k).nodeText});
            node->setIcon(0, QIcon(Icons::kind(k, 16)));
            node->setData(0, Qt::UserRole, k);
        }
        root->setExpanded(true);
        // Signals are blocked, so making the root current does not run a node choice while the
        // window loads.
        const QSignalBlocker quiet(tvwCatalog);
        tvwCatalog->setCurrentItem(root);
    });
    // The panels are placed once the tree and the menus' checks are in their first state.
    Form_Resize();
}

// ---------------------------------------------------------------- layout

void frmMain2::Form_Resize()
{
    QWidget* area = centralWidget();
    // Without a central area there is nothing to place.
    if (!area)
        return;
    // The design's coordinates start under its toolbar, whose lower edge covers the top of the
    // header band. Here the central area starts below the toolbar, so the band's top is the
    // area's top: the band meets the toolbar, and every other panel keeps its place below it.
    constexpr int bandTop = MainLayout().lblback.top();
    // These lambdas convert between pixels in the central area and design twips shifted by the
    // band's top. A widget at pixel y 10 maps to 150 + bandTop twips, and back.
    const auto toDesign = [](const QRect& px) { return toTwips(px).translated(0, bandTop); };
    const auto toArea = [](const QRect& twips) { return toPixels(twips.translated(0, -bandTop)); };
    MainLayout l;
    l.scaleWidth = area->width() * TwipsPerPixel;
    // The height gains bandTop because the design measures from above the band, while the area
    // starts at it.
    l.scaleHeight = area->height() * TwipsPerPixel + bandTop;
    l.buttonBarShown = mnuButtonBar->isChecked();
    l.treeShown = mnuFoldersList->isChecked();
    l.lblfrontWidth = lblfront->sizeHint().width() * TwipsPerPixel;
    // Only the horizontal place and width of the band come from its current geometry. Its top of
    // 360 and height of 555 twips, like the other fixed numbers here, are set design values that
    // apply() lays the rest out from.
    l.lblback = QRect(toDesign(lblback->geometry()).x(), 360, toDesign(lblback->geometry()).width(), 555);
    l.lblfront = QRect(toDesign(lblfront->geometry()).x(), 480, 0, 0);
    l.imgCat = QRect(toDesign(imgCat->geometry()).x(), 440, 480, 480);
    l.picTvw = QRect(toDesign(picTvw->geometry()).topLeft(), QSize(2190, toDesign(picTvw->geometry()).height()));
    // The grid's rectangle comes from m_gridGeometry, so the layout works whether or not the view
    // exists yet.
    l.grdMain = toDesign(m_gridGeometry);
    l.apply();

    twBBar->setVisible(l.buttonBarShown);
    picTvw->setVisible(l.treeShown);
    // The shortcut bar fills the area's left edge from top to bottom; its width comes from the
    // layout in twips divided by 15.
    twBBar->setGeometry(0, 0, l.buttonBarWidth / TwipsPerPixel, area->height());
    lblback->setGeometry(toArea(l.lblback));
    lblfront->move(toArea(l.lblfront).topLeft());
    lblfront->adjustSize();
    imgCat->setGeometry(toArea(l.imgCat));
    picTvw->setGeometry(toArea(l.picTvw));
    // The grid's place is stored even with no view, for createGridView to use later.
    m_gridGeometry = toArea(l.grdMain);
    if (grdMain)
        grdMain->setGeometry(m_gridGeometry);
    picMain->setGeometry(toArea(l.picMain));
    imgLogo->move(logoPosition(picMain->size(), imgLogo->size()));
    // The title and the kind's icon lie in the band, so they are raised above the dark label
    // placed under them.
    lblfront->raise();
    imgCat->raise();
}

void frmMain2::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

void frmMain2::mnuFoldersList_Click()
{
    // The action has toggled its own check mark already.
    Form_Resize();
}

void frmMain2::mnuButtonBar_Click()
{
    Form_Resize();
}

bool frmMain2::eventFilter(QObject* watched, QEvent* event)
{
    // Presses and double clicks note the tree's current node before the tree handles them;
    // itemClicked compares against it.
    if (watched == tvwCatalog->viewport()
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick))
        m_currentAtPress = tvwCatalog->currentItem();
    if (watched == imgLogo && event->type() == QEvent::MouseButtonRelease)
        imgLogo_Click();
    if (watched == picMain && event->type() == QEvent::Resize)
        imgLogo->move(logoPosition(picMain->size(), imgLogo->size()));
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- catalogue and grid

void frmMain2::LoadTree(short CatalogIndex)
{
    StepRunner steps(QStringLiteral("LoadTree"));
    // Only kinds 1 to 8 load rows. Any other value clears the grid, and 9 also opens the map: 0
    // (the root) only clears, while 9 clears and then shows the map.
    if (CatalogIndex < 1 || CatalogIndex > 8) {
        // A cleared grid: nothing of the kind shown before stays for a command to act on.
        bindGrid(recordKind(0), GridBinding::Fresh);
        if (CatalogIndex == 9)
            mnuMap_Click();
        return;
    }
    steps.run([&] { bindGrid(recordKind(CatalogIndex), GridBinding::Fresh); });
}

void frmMain2::bindGrid(const RecordKind& kind, GridBinding binding)
{
    // A fresh binding empties the model, closes the old recordset and drops the sort to none
    // before the new table is read.
    if (binding == GridBinding::Fresh) {
        m_gridModel->clear();
        rsGrid.Close();
        setGridSort(-1, Qt::AscendingOrder);
    }
    // A kind with no table, such as the root, leaves the grid cleared.
    if (kind.table.isEmpty())
        return;
    const ConnectionPtr& cn = m_adventure.connection();
    if (!m_adventure.isOpen())
        throw VbError::objectClosed();
    QStringList columns;
    // Column choice: reopening the table already shown keeps exactly its current columns. A new
    // table with hidden columns reads its names through an empty SELECT ... LIMIT 0 and leaves the
    // hidden ones out. Otherwise no column list is passed.
    if (rsGrid.isOpen() && rsGrid.table() == kind.table) {
        for (int i = 0; i < rsGrid.fieldCount(); ++i)
            columns << rsGrid.fieldName(i);
    } else if (!kind.hiddenColumns.isEmpty()) {
        const Recordset shape =
            cn->OpenRecordset(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(Connection::quoted(kind.table)));
        for (int i = 0; i < shape.fieldCount(); ++i)
            if (!kind.hiddenColumns.contains(shape.fieldName(i)))
                columns << shape.fieldName(i);
    }
    // A recordset of its own: the editors' clones share the rows of the old one, and their
    // positions must not shift under them.
    rsGrid = cn->OpenTable(kind.table, {}, {}, columns);
    // These record the data version and which connection it came from, as of this read.
    m_seenDataVersion = cn->dataVersion();
    m_seenOn = cn.get();
    // The sort proxy and the header's indicator keep their column across the model's reset.
    m_gridModel->setRecordset(rsGrid, kind.captions);
    // This also makes the view if it does not exist yet.
    grid()->resizeColumnsToContents();
}

void frmMain2::setGridSort(int column, Qt::SortOrder order)
{
    // The stored column and order are what grdMain_ColumnHeaderClick compares a click against.
    m_sortColumn = column;
    m_sortOrder = order;
    // A column of -1 returns the proxy to the model's own row order.
    m_gridSort->sort(column, order);
    // The header clicked has flipped its own indicator already; it shows this sort instead.
    grid()->horizontalHeader()->setSortIndicator(column, order);
}

void frmMain2::updateBarArrows(const QScrollBar* items)
{
    // Each arrow is disabled at its end of the scroll range.
    m_barUp->setEnabled(items->value() > items->minimum());
    m_barDown->setEnabled(items->value() < items->maximum());
}

void frmMain2::selectNode(QTreeWidgetItem* node)
{
    // The caller runs the node's choice itself, once.
    const QSignalBlocker quiet(tvwCatalog);
    tvwCatalog->setCurrentItem(node);
}

void frmMain2::clearButtonBarSelection()
{
    // An exclusive group will not let its checked button be unchecked, so exclusivity is off while
    // every button is cleared.
    twBBarGroup->setExclusive(false);
    for (QAbstractButton* b : twBBarGroup->buttons())
        b->setChecked(false);
    twBBarGroup->setExclusive(true);
}

void frmMain2::tvwCatalog_NodeClick(QTreeWidgetItem* Node)
{
    StepRunner steps(QStringLiteral("tvwCatalog_NodeClick"));
    // With no adventure open, tree choices do nothing.
    if (!adventureOpen() || !Node)
        return;
    // The choice follows the tree's current item, not the node passed in.
    QTreeWidgetItem* selected = tvwCatalog->currentItem();
    if (!selected)
        return;
    const qint32 kind = selected->data(0, Qt::UserRole).toInt();
    // Any change of kind shows the grid; for kind 0 it is hidden again just below.
    if (kind != lCurrentCatalog) {
        grid()->show();
        cmdNewRecord->setEnabled(true);
    }
    // Kind 0 leaves the header's title and icon as they were.
    if (kind > 0) {
        imgCat->setPixmap(Icons::kind(kind));
        LoadTree(short(kind));
        lblfront->setText(selected->text(0));
    }
    lCurrentCatalog = kind;
    if (kind == 0) {
        clearButtonBarSelection();
        picMain->show();
        if (grdMain)
            grdMain->hide();
        cmdNewRecord->setEnabled(false);
    } else {
        // Checking the matching bar button keeps the bar in step with the tree; in the exclusive
        // group this unchecks the previous button.
        if (QAbstractButton* b = twBBarGroup->button(kind))
            b->setChecked(true);
        picMain->hide();
        cmdNewRecord->setEnabled(true);
    }
    // Record commands show for every kind but the root; the map then drops Delete, and
    // limitNewRecords may drop New and Delete as well.
    for (QAction* a : {mnuNewRecord, mnuEditRecord, mnuDelRecord})
        a->setVisible(lCurrentCatalog != 0);
    // The visual map has no rows: nothing to delete.
    if (kind == 9)
        mnuDelRecord->setVisible(false);
    limitNewRecords();
    Form_Resize();
}

bool frmMain2::takesNewRecord() const
{
    // The system messages are a fixed set, and an adventure has one settings row.
    return !(lCurrentCatalog == 6 || (lCurrentCatalog == 8 && m_gridModel->rowCount() >= 1));
}

void frmMain2::limitNewRecords()
{
    if (!takesNewRecord()) {
        cmdNewRecord->setEnabled(false);
        mnuNewRecord->setVisible(false);
        mnuDelRecord->setVisible(false);
    }
}

void frmMain2::twBBar_ItemClick(int key)
{
    StepRunner steps(QStringLiteral("twBBar_ItemClick"));
    // With no adventure open, a click on the bar leaves no button checked.
    if (!adventureOpen()) {
        clearButtonBarSelection();
        return;
    }
    if (key < 1 || key > 9)
        return;
    imgCat->setPixmap(Icons::kind(key));
    lblfront->setText(recordKind(key).buttonCaption);
    LoadTree(short(key));
    // A visible logo panel means the root was shown, so the view switches to the grid.
    if (picMain->isVisible()) {
        picMain->hide();
        grid()->show();
        cmdNewRecord->setEnabled(true);
    }
    QTreeWidgetItem* root = tvwCatalog->topLevelItem(0);
    // The tree is moved to the matching node with its signals blocked, and then the node's choice
    // is run once by hand.
    if (root && root->child(key - 1)) {
        selectNode(root->child(key - 1));
        tvwCatalog_NodeClick(root->child(key - 1));
    }
}

void frmMain2::grdMain_ColumnHeaderClick(int column)
{
    StepRunner(QStringLiteral("grdMain_ColumnHeaderClick")).run([&] {
        // A click on the column already sorted ascending turns it descending; any other click
        // sorts ascending. Clicking one column three times gives ascending, then descending, then
        // ascending.
        setGridSort(column, (column == m_sortColumn && m_sortOrder == Qt::AscendingOrder) ? Qt::DescendingOrder
                                                                                           : Qt::AscendingOrder);
    });
}

void frmMain2::mnuFile_Click()
{
    StepRunner(QStringLiteral("mnuFile_Click")).run([&] {
        nameRecordCommands();
        // Print Preview is offered only while a kind is shown.
        mnuPrintPreview->setEnabled(lCurrentCatalog != 0);
    });
}

// ---------------------------------------------------------------- commands

void frmMain2::tlbMain_ButtonClick(const QString& key)
{
    // The toolbar's buttons are never disabled: they run their commands whatever the menu says.
    if (key == QLatin1String("decompile"))
        mnuDecompile_Click();
    else if (key == QLatin1String("run"))
        mnuRunAdventure_Click();
    else if (key == QLatin1String("verify"))
        mnuVerify_Click();
    else if (key == QLatin1String("new"))
        mnuNewAdventure->trigger();
    else if (key == QLatin1String("open"))
        mnuLoadAdventure->trigger();
    else if (key == QLatin1String("import"))
        mnuImport->trigger();
}

void frmMain2::showDone(const QString& text)
{
    statusBar()->showMessage(text);
}

bool frmMain2::askToQuit()
{
    // Typed work in the editors, then a recording, would be lost: their questions stand for
    // the general one.
    bool asked = false;
    // When an editor put its own question, asked is set, and the general question is skipped
    // below.
    if (!settleEditorsToQuit(asked))
        return false;
    // With a walkthrough being recorded and no turn running, the recording's own question alone
    // decides whether to quit.
    if (m_run && m_run->recording() && !m_run->engine().turnRunning())
        return m_run->mayEndRecording(
            QStringLiteral("A walkthrough is being recorded. Store it before Taleweave IDE quits?"), QStringLiteral("Quit"));
    if (asked)
        return true;
    return Prompts::msgBox(QStringLiteral("Are you sure you wish to quit?"), Prompts::Buttons::YesNo,
                           Prompts::Icon::Question, QStringLiteral("Quit"), 2)
           == Prompts::Yes;
}

void frmMain2::mnuExit_Click()
{
    StepRunner(QStringLiteral("mnuExit_Click")).run([&] {
        if (!askToQuit())
            return;
        // Settings are saved before the program ends. m_quitting lets the close event that follows
        // pass without asking again.
        SaveTaleweaveSettings();
        m_quitting = true;
        ProgramEnd::endProgram();
    });
}

void frmMain2::closeEvent(QCloseEvent* event)
{
    // A quit already agreed to through Exit closes without a second question.
    if (m_quitting) {
        event->accept();
        return;
    }
    if (!askToQuit()) {
        event->ignore();
        return;
    }
    // Closing the window by its frame follows the same path as Exit: ask, save, then end.
    SaveTaleweaveSettings();
    m_quitting = true;
    event->accept();
    ProgramEnd::endProgram();
}

void frmMain2::mnuHelpMe_Click()
{
    HelpWindow::showPage(QStringLiteral("index.html"), this);
}

void frmMain2::mnuTutorial_Click()
{
    HelpWindow::showPage(QStringLiteral("tutorial.html"), this);
}

void frmMain2::mnuAbout_Click()
{
    StepRunner(QStringLiteral("mnuAbout_Click")).run([&] {
        // The box is made once with this window as parent, and reused afterwards.
        if (!m_about)
            m_about = new frmAbout(this);
        // Opened from here, Proceed is disabled, and the relabelled Cancel only closes the box
        // instead of ending the program (see frmAbout::cmdCancel_Click).
        m_about->cmdProceed->setEnabled(false);
        m_about->cmdCancel->setText(QStringLiteral("&OK"));
        m_about->show();
        m_about->raise();
    });
}

void frmMain2::mnuRunAdventure_Click()
{
    // Letting messages run below could start this command again before it is done.
    if (m_running || m_adventure.sAdventureFile.isEmpty())
        return;
    // The flag is set for the length of the command, so a second call arriving while the command
    // lets events run returns at once.
    m_running = true;
    StepRunner(QStringLiteral("mnuRunAdventure_Click")).run([&] {
        bringStoryWindowForward();
        // A story window in the middle of a turn only comes forward: loading under a running
        // turn would pull the world from under it.
        if (m_run && !m_run->engine().turnRunning())
            m_run->LoadScrivoGame(m_adventure.sAdventureFile);
    });
    m_running = false;
}

frmRun::ScriptPlay frmMain2::playInStoryWindow(const QStringList& script, const QStringList& openingAnswers)
{
    // When busy or with no adventure open, the default ScriptPlay is returned and nothing is
    // played.
    frmRun::ScriptPlay played;
    if (m_running || !adventureOpen())
        return played;
    m_running = true;
    StepRunner(QStringLiteral("playInStoryWindow")).run([&] {
        bringStoryWindowForward();
        if (m_run)
            played = m_run->playScript(m_adventure.sAdventureFile, script, openingAnswers);
    });
    m_running = false;
    return played;
}

void frmMain2::bringStoryWindowForward()
{
    // A hidden story window is replaced, not reused.
    if (m_run && !m_run->isVisible()) {
        // A closed story window starts afresh; one whose turn is still unwinding is kept
        // until it has.
        if (m_run->engine().turnRunning())
            m_retiredRuns << m_run;
        else
            delete m_run;
        m_run = nullptr;
    }
    if (!m_run) {
        // The story window has no parent, which is why the destructor deletes it. Its signals are
        // wired once, when it is made.
        m_run = new frmRun;
        connect(m_run, &frmRun::walkthroughsRequested, this, &frmMain2::mnuWalkthroughs_Click);
        connect(m_run, &frmRun::walkthroughsChanged, this, &frmMain2::refreshWalkthroughs);
        connect(m_run, &frmRun::walkthroughStored, this, [this](const QString& file, const QString& name) {
            showDone(QStringLiteral("Walkthrough \"%1\" saved in %2.").arg(name, QDir::toNativeSeparators(file)));
        });
    }
    // In front and active before the load: the load's boxes belong to it, and what the user
    // types next goes to its input line.
    m_run->bringForward();
    // Events are let through, so the window is shown and active before any load; this is also why
    // the m_running flag guards the callers.
    QCoreApplication::processEvents();
}

void frmMain2::refreshWalkthroughs(const QString& file)
{
    // Only a walkthroughs window showing that same file reads its list again.
    if (m_walkthroughs && m_walkthroughs->adventureFile() == file)
        m_walkthroughs->refresh();
}

void frmMain2::mnuVerify_Click()
{
    StepRunner(QStringLiteral("mnuVerify_Click")).run([&] {
        // A missing factory, or one that makes nothing, leaves the command doing nothing.
        if (!tools.makeVerifier)
            return;
        VerifyWindow* verifier = tools.makeVerifier();
        if (!verifier)
            return;
        // The window is kept so that makeVerifier can hand the same one back next time.
        m_verifier = verifier->window();
        m_verifier->show();
        // The check runs after the window is shown, on the open adventure's connection and file.
        verifier->VerifyAdventure(m_adventure.connection(), m_adventure.sAdventureFile);
    });
}

void frmMain2::mnuWalkthroughs_Click()
{
    // Both a file name and an open connection are needed.
    if (!adventureOpen() || !m_adventure.isOpen())
        return;
    StepRunner(QStringLiteral("mnuWalkthroughs_Click")).run([&] {
        // The window is made once and kept. setAdventure is called on every opening, which forgets
        // earlier results when the file has changed.
        if (!m_walkthroughs)
            m_walkthroughs = new frmWalkthroughs(this);
        m_walkthroughs->setAdventure(m_adventure.connection(), m_adventure.sAdventureFile);
        // A minimised window is restored rather than only shown.
        if (m_walkthroughs->isMinimized())
            m_walkthroughs->showNormal();
        else
            m_walkthroughs->show();
        m_walkthroughs->raise();
        m_walkthroughs->activateWindow();
    });
}

frmWalkthroughs* frmMain2::walkthroughsWindow() const
{
    return m_walkthroughs;
}

void frmMain2::mnuExplore_Click()
{
    if (!adventureOpen() || !m_adventure.isOpen())
        return;
    StepRunner(QStringLiteral("mnuExplore_Click")).run([&] {
        if (!m_explore) {
            m_explore = new frmExplore(this);
            m_explore->openRecord = [this](const QString& table, qint64 rowid) { openRecord(table, rowid); };
            // A path chosen in the explorer is played in the story window through
            // playInStoryWindow, with that command's guards.
            m_explore->playPath = [this](const QStringList& script, const QStringList& openingAnswers) {
                return playInStoryWindow(script, openingAnswers);
            };
            // A walkthrough saved from the explorer also refreshes the walkthroughs window, when
            // it shows the same file.
            connect(m_explore, &frmExplore::walkthroughSaved, this, [this](const QString& file, const QString& name) {
                refreshWalkthroughs(file);
                showDone(QStringLiteral("Walkthrough \"%1\" saved in %2.").arg(name, QDir::toNativeSeparators(file)));
            });
        }
        m_explore->setAdventure(m_adventure.connection(), m_adventure.sAdventureFile);
        if (m_explore->isMinimized())
            m_explore->showNormal();
        else
            m_explore->show();
        m_explore->raise();
        m_explore->activateWindow();
    });
}

frmExplore* frmMain2::exploreWindow() const
{
    return m_explore;
}

void frmMain2::mnuFindInAdventure_Click()
{
    StepRunner(QStringLiteral("mnuFindInAdventure_Click")).run([&] {
        if (!adventureOpen())
            return;
        // The cast gives null once the find window is gone, and a new one is made and wired.
        auto* finder = qobject_cast<frmFind*>(m_finder.data());
        if (!finder) {
            finder = new frmFind(this);
            finder->openRecord = [this](const QString& table, qint64 rowid) { openRecord(table, rowid); };
            // A Replace first makes a backup, given the Replace reason.
            finder->backUpFirst = [this] { return backUpFirst(QStringLiteral("Replace"), Backups::Reason::Replace); };
            // After a replace, the grid reloads the kind shown when that is 1 to 8, and kind 1
            // otherwise: with the root or the map showing, kind 1 is loaded.
            finder->replaced = [this] { LoadTree(short(lCurrentCatalog >= 1 && lCurrentCatalog <= 8 ? lCurrentCatalog : 1)); };
            finder->recordChange = [this](const QString& label, const std::function<void()>& work) {
                recordChange(label, work);
            };
            m_finder = finder;
        }
        // The connection is handed over on every opening, so the window always searches the
        // adventure open now.
        finder->setAdventure(m_adventure.connection());
        finder->show();
        finder->raise();
        finder->activateWindow();
        finder->txtFind->setFocus();
    });
}

void frmMain2::mnuDecompile_Click()
{
    StepRunner(QStringLiteral("mnuDecompile_Click")).run([&] {
        // A closed dialog is on its way out; the command opens a fresh one then.
        if (m_decompile && !m_decompile->isVisible())
            m_decompile = nullptr;
        if (!m_decompile) {
            if (!tools.makeDecompileDialog)
                return;
            // The dialog reaches this window as its host but has no owner window; the destructor
            // deletes it.
            m_decompile = tools.makeDecompileDialog(*this);
            if (!m_decompile)
                return;
        }
        m_decompile->show();
        m_decompile->raise();
        m_decompile->activateWindow();
    });
}

MapWindow* frmMain2::mapWindow() const
{
    // The cast gives null once the map is gone.
    return dynamic_cast<MapWindow*>(m_map.data());
}

void frmMain2::mnuMap_Click()
{
    StepRunner(QStringLiteral("mnuMap_Click")).run([&] {
        if (!adventureOpen() || !m_adventure.isOpen())
            return;
        // A closed map is on its way out; the command opens a fresh one then.
        if (m_map && !m_map->isVisible())
            m_map = nullptr;
        MapWindow* map = mapWindow();
        if (!map) {
            if (!tools.makeMap)
                return;
            // The map is made with this window as its parent.
            map = tools.makeMap(*this, this);
            if (!map)
                return;
            m_map = map->window();
        }
        // The map is shown from the current connection every time the command runs.
        map->showMap(m_adventure.connection());
    });
}

void frmMain2::redrawMap()
{
    // Redrawing happens only while a map window exists.
    if (MapWindow* map = mapWindow())
        StepRunner(QStringLiteral("redrawMap")).run([&] { map->redraw(); });
}

void frmMain2::enableAdventureCommands()
{
    // Every adventure command follows whether a file is open.
    const bool open = adventureOpen();
    mnuVerify->setEnabled(open);
    mnuWalkthroughs->setEnabled(open);
    mnuExplore->setEnabled(open);
    mnuRunAdventure->setEnabled(open);
    mnuRestoreBackup->setEnabled(open);
    mnuMap->setEnabled(open);
    mnuExportText->setEnabled(open);
    mnuReleaseWeb->setEnabled(open);
    mnuFindInAdventure->setEnabled(open);
    mnuFlagUsedBy->setEnabled(open);
    // Undo and Redo are brought up to date along with the rest.
    updateUndoCommands();
}

// ---------------------------------------------------------------- opening adventures

bool frmMain2::LoadAdventureDatabase()
{
    StepRunner steps(QStringLiteral("LoadAdventureDatabase"));
    const QString path = m_adventure.sAdventureFile;
    // The new file opens on a connection of its own; only when it is open and its password
    // given does it replace the adventure that is open now.
    ConnectionPtr cn;
    QString password;
    // Opening the file and reading its password are one attempt; any failure in either ends the
    // load.
    if (steps.attempt([&] {
            cn = AdventureFile::open(path);
            // The first Sys row by rowid holds the password; with no row, the adventure has none.
            Recordset rs = cn->OpenRecordset(QStringLiteral("SELECT sys_password FROM Sys ORDER BY rowid LIMIT 1"));
            if (!rs.isEOF())
                password = rs.value(0).toString();
        })
        != StepRunner::Outcome::Done) {
        // On failure, the new connection, if it was made, is closed, and the open adventure stays
        // in place.
        if (cn)
            cn->Close();
        m_adventure.keepNamingOpenOne();
        return false;
    }
    if (!password.isEmpty()) {
        // The flag is cleared first; the password box sets it when the right password is typed.
        bPasswordOK = false;
        frmPassword prompt(this);
        prompt.CheckPassword(password);
        Prompts::host().exec(prompt);
        if (!bPasswordOK) {
            Prompts::msgBox(QStringLiteral("Invalid Password"), Prompts::Buttons::OkOnly, Prompts::Icon::Exclamation,
                            QStringLiteral("Invalid Password"));
            cn->Close();
            m_adventure.keepNamingOpenOne();
            // A wrong password ends the program, not only this load.
            ProgramEnd::endProgram();
            return false;
        }
    }

    // The new connection replaces the open adventure only here, after every check has passed.
    m_adventure.open(cn, path);
    showAdventure();
    return true;
}

void frmMain2::showAdventure()
{
    // The title names the file, and the first kind is shown: the grid replaces the logo, and the
    // tree's first child is chosen silently, then run once.
    setWindowTitle(QStringLiteral("Taleweave IDE - ") + m_adventure.sAdventureFile);
    imgCat->setPixmap(Icons::kind(1));
    lblfront->setText(recordKind(1).nodeText);
    LoadTree(1);
    if (picMain->isVisible()) {
        picMain->hide();
        grid()->show();
        cmdNewRecord->setEnabled(true);
    }
    if (QTreeWidgetItem* root = tvwCatalog->topLevelItem(0); root && root->child(0)) {
        selectNode(root->child(0));
        tvwCatalog_NodeClick(root->child(0));
    }
}
