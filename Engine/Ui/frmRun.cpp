#include "Engine/Ui/frmRun.h"

#include "Engine/Ui/frmDebug.h"
#include "Engine/Ui/frmPlaySolution.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

frmRun::frmRun(QWidget* parent) : StoryWindow(EngineSettings::ide(), parent)
{
    // 8775 by 6285 twips, centred.
    resize(8775 / 15, 6285 / 15);
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());

    mnu_adv = menuBar()->addMenu(QStringLiteral("&Adventure"));
    mnuLoadScrivo = mnu_adv->addAction(QStringLiteral("Load Tale&weave Adventure"));
    mnuSaveGame = mnu_adv->addAction(QStringLiteral("&Save Game"));
    mnuLoad = mnu_adv->addAction(QStringLiteral("&Load Saved Game"));
    mnuWrapText = mnu_adv->addAction(QStringLiteral("&Wrap Text"));
    mnuWrapText->setCheckable(true);
    mnuWrapText->setVisible(false);
    mnu_adv->addSeparator();
    mnuDebug = mnu_adv->addAction(QStringLiteral("&Debug Adventure"));
    cmdDebugNext = mnu_adv->addAction(QStringLiteral("&Debug Next Instruction"));
    cmdDebugNext->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    mnuShowFlags = mnu_adv->addAction(QStringLiteral("&Show Flags"));
    mnu_adv->addSeparator();
    mnuExit = mnu_adv->addAction(QStringLiteral("Exit"));
    mnuExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));

    // A menu command may end the session (the window closed while it waited); that ends here.
    connect(mnuLoadScrivo, &QAction::triggered, this,
            [this] { storyWork([this] { engine().mnuLoadScrivo_Click(); }); });
    connect(mnuSaveGame, &QAction::triggered, this, [this] { storyWork([this] { engine().mnuSaveGame_Click(); }); });
    connect(mnuLoad, &QAction::triggered, this, [this] { storyWork([this] { engine().mnuLoad_Click(); }); });
    connect(mnuWrapText, &QAction::triggered, this, [this] {
        engine().mnuWrapText_Click();
        mnuWrapText->setChecked(engine().bWrapText);
    });
    connect(mnuDebug, &QAction::triggered, this, &frmRun::mnuDebug_Click);
    connect(cmdDebugNext, &QAction::triggered, this, &frmRun::cmdDebugNext_Click);
    connect(mnuShowFlags, &QAction::triggered, this, &frmRun::mnuShowFlags_Click);
    connect(mnuExit, &QAction::triggered, this, &QWidget::close);

    engine().Form_Load();
}

void frmRun::LoadScrivoGame(const QString& sFilename)
{
    storyWork([&] { engine().LoadScrivoGame(sFilename); });
}

void frmRun::mnuDebug_Click()
{
    // An earlier solution window stays open; only the newest is replayed.
    frmSolution = new frmPlaySolution(this, this);
    frmSolution->show();
}

void frmRun::cmdDebugNext_Click()
{
    if (!frmSolution)
        return;
    frmSolution->cmdNext_Click();
    // The command is only put in place: the player runs it with Enter.
    if (txtInput->isEnabled())
        txtInput->setFocus();
}

void frmRun::mnuShowFlags_Click()
{
    storyWork([this] { engine().ShowDebugInfo(true); });
}

frmDebug* frmRun::flagsWindow() const
{
    return m_flags && m_flags->isVisible() ? m_flags.data() : nullptr;
}

void frmRun::showFlagsWindow(const QString& report)
{
    // A closed flags window is unloaded (perhaps not yet deleted): a new one takes its place.
    if (!flagsWindow()) {
        m_flags = new frmDebug(this);
        m_flags->show();
    }
    m_flags->setReport(report);
    m_flags->repaint();
}

void frmRun::closeFlagsWindow()
{
    if (m_flags)
        m_flags->close();
}
