#include "Engine/Ui/frmRun.h"

#include <QAction>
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
    connect(mnuLoadScrivo, &QAction::triggered, this, [this] { engine().mnuLoadScrivo_Click(); });
    connect(mnuSaveGame, &QAction::triggered, this, [this] { engine().sessionWork([this] { engine().mnuSaveGame_Click(); }); });
    connect(mnuLoad, &QAction::triggered, this, [this] { engine().sessionWork([this] { engine().mnuLoad_Click(); }); });
    connect(mnuWrapText, &QAction::triggered, this, [this] {
        engine().mnuWrapText_Click();
        mnuWrapText->setChecked(engine().bWrapText);
    });
    connect(mnuExit, &QAction::triggered, this, &QWidget::close);

    engine().Form_Load();
}
