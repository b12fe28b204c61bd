#include "Player/frmMain.h"

#include "Platform/QtText.h"
#include "Engine/DesktopStore.h"

#include "Common/StepRunner.h"
#include "Player/Resize.h"
#include "Player/frmAbout.h"
#include "Platform/ProgramEnd.h"
#include "Platform/Widgets/HelpWindow.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

namespace Player {

namespace {

QRect twips(int left, int top, int width, int height)
{
    const auto px = [](int t) { return (t + 7) / 15; };
    return QRect(px(left), px(top), px(width), px(height));
}

} // namespace

frmMain::frmMain(QWidget* parent) : StoryWindow(EngineSettings::player(), parent)
{
    setObjectName(QStringLiteral("frmMain"));
    lblPrompt->setObjectName(QStringLiteral("lblPrompt"));

    // The controls stand where they are placed, and the resizer scales them: no layout.
    QWidget* central = centralWidget();
    delete central->layout();
    txtLocation->setGeometry(twips(0, 0, 8775, 6015));
    lblPrompt->setGeometry(twips(0, 6000, 105, 285));
    txtInput->setGeometry(twips(100, 6000, 8670, 285));
    // The story text is drawn over by the input line where they meet.
    txtInput->raise();
    central->setAutoFillBackground(true);
    paintBackdrop(txtLocation->palette().color(QPalette::Base));

    mnu_adv = menuBar()->addMenu(QStringLiteral("&Adventure"));
    mnuLoadScrivo = mnu_adv->addAction(QStringLiteral("Load Tale&weave Adventure"));
    mnuGap2 = mnu_adv->addSeparator();
    mnuLoad = mnu_adv->addAction(QStringLiteral("&Load Saved Game"));
    mnuLoad->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    mnuSaveGame = mnu_adv->addAction(QStringLiteral("&Save Game"));
    mnuSaveGame->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuGap1 = mnu_adv->addSeparator();
    mnuWrapText = mnu_adv->addAction(QStringLiteral("&Wrap Text"));
    mnuWrapText->setCheckable(true);
    mnuWrapText->setVisible(false);
    mnuExit = mnu_adv->addAction(QStringLiteral("Exit"));
    mnuExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    addStoryMenus();
    mnuHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    mnuHowToPlay = mnuHelp->addAction(QStringLiteral("How to Play"));
    mnuHowToPlay->setShortcut(QKeySequence(Qt::Key_F1));
    mnuAbout = mnuHelp->addAction(QStringLiteral("&About Taleweave"));
    mnuAbout->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));

    connect(mnuLoadScrivo, &QAction::triggered, this,
            [this] { storyWork([this] { engine().mnuLoadScrivo_Click(); }); });
    connect(mnuLoad, &QAction::triggered, this, [this] { storyWork([this] { engine().mnuLoad_Click(); }); });
    connect(mnuSaveGame, &QAction::triggered, this, [this] { storyWork([this] { engine().mnuSaveGame_Click(); }); });
    connect(mnuWrapText, &QAction::triggered, this, [this] {
        engine().mnuWrapText_Click();
        mnuWrapText->setChecked(engine().bWrapText);
    });
    connect(mnuExit, &QAction::triggered, this, &frmMain::mnuExit_Click);
    connect(mnuHowToPlay, &QAction::triggered, this, &frmMain::mnuHowToPlay_Click);
    connect(mnuAbout, &QAction::triggered, this, &frmMain::mnuAbout_Click);

    // The menu's shortcuts come before the text boxes' own (Ctrl+A selects all in them).
    txtInput->installEventFilter(this);
    txtLocation->installEventFilter(this);

    // 8760 by 6285 twips outside; inside, room for the controls as placed.
    central->resize(txtLocation->width(), txtInput->geometry().bottom() + 1);
    resize(central->width(), central->height() + menuBar()->sizeHint().height());
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());

    engine().Form_Load();
}

frmMain::~frmMain()
{
    if (m_about)
        delete m_about.data();
}

void frmMain::resizeEvent(QResizeEvent* event)
{
    StoryWindow::resizeEvent(event);
    Form_Resize();
}

void frmMain::Form_Resize()
{
    StepRunner::once(QStringLiteral("Form_Resize"), [&] {
        Resize::WidgetWindow window(this, centralWidget());
        Resize::Resizer::instance().ResizeForm(window);
    });
    fitInputLineToText();
}

void frmMain::fontsApplied()
{
    // A window not yet shown is placed when it is; before that the resizer must not take its
    // record of the controls.
    if (isVisible())
        Form_Resize();
}

void frmMain::fitInputLineToText()
{
    const QRect input = txtInput->geometry(), prompt = lblPrompt->geometry(), story = txtLocation->geometry();
    // The line and the prompt are never smaller than placed, so that a small window keeps
    // the line whole and the prompt shown; at the adventure's own text size that is enough,
    // and the controls of a window at its own size or larger stand as the resizer put them.
    const QSize placed = twips(0, 6000, 105, 285).size();
    int height = qMax(input.height(), placed.height());
    int promptWidth = qMax(prompt.width(), placed.width());
    if (textStep() > 0) {
        height = qMax(height, txtInput->fontMetrics().height() + 2);
        promptWidth = qMax(promptWidth, lblPrompt->fontMetrics().horizontalAdvance(lblPrompt->text()) + 2);
    }
    if (height == input.height() && promptWidth == prompt.width())
        return;
    // The bottom of the line stays where the resizer put it.
    const int top = qMax(story.top(), input.bottom() + 1 - height);
    const int h = input.bottom() + 1 - top;
    lblPrompt->setGeometry(prompt.left(), top, promptWidth, h);
    const int left = qMax(input.left(), prompt.left() + promptWidth);
    txtInput->setGeometry(left, top, qMax(0, input.right() + 1 - left), h);
    // As placed, the story reaches one pixel under the input line, which is drawn over it.
    txtLocation->setGeometry(story.left(), story.top(), story.width(), qMax(0, top + 1 - story.top()));
}

void frmMain::mnuHowToPlay_Click()
{
    // The help window says itself when the manual cannot be shown.
    HelpWindow::showPage(QStringLiteral("play.html"), this);
}

void frmMain::mnuAbout_Click()
{
    StepRunner::once(QStringLiteral("mnuAbout_Click"), [&] {
        if (!m_about) {
            m_about = new frmAbout;
            m_about->setAttribute(Qt::WA_DeleteOnClose);
        }
        m_about->show();
        m_about->raise();
        m_about->activateWindow();
        m_about->cmdProceed->setEnabled(false);
        m_about->cmdCancel->setEnabled(false);
    });
}

void frmMain::mnuExit_Click()
{
    StepRunner::once(QStringLiteral("mnuExit_Click"), [&] { endProgram(); });
}

void frmMain::endProgram()
{
    // Closing first ends a wait that runs meanwhile, so the action stops instead of going on
    // in a window that has gone.
    close();
    StoryWindow::endProgram();
}

void frmMain::paintBackdrop(const QColor& colour)
{
    QPalette p = centralWidget()->palette();
    p.setColor(QPalette::Window, colour);
    centralWidget()->setPalette(p);
}

void frmMain::ShowDebugInfo()
{
    engine().ShowDebugInfo(false);
}

void frmMain::openAdventure(const QString& sFilename)
{
    storyWork([&] { engine().openAdventure(Core::fromQString(sFilename)); });
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == txtInput || watched == txtLocation) && event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->keyCombination() == QKeyCombination(Qt::CTRL, Qt::Key_A)) {
            event->ignore();
            return true;
        }
    }
    return StoryWindow::eventFilter(watched, event);
}

} // namespace Player
