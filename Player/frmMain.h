#pragma once
// The player's story window: the shared story window with the player's menu, Exit, about
// box, debug dump and proportional resize.

#include "Engine/Ui/StoryWindow.h"

#include <QPointer>

class QAction;
class QMenu;

namespace Player {

class frmAbout;

class frmMain : public StoryWindow {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    QMenu* mnu_adv;
    QAction* mnuLoadScrivo;
    QAction* mnuGap2;
    QAction* mnuLoad;
    QAction* mnuSaveGame;
    QAction* mnuGap1;
    QAction* mnuWrapText;
    QAction* mnuExit;
    QMenu* mnuHelp;
    QAction* mnuHowToPlay;
    QAction* mnuAbout;

    void Form_Resize();
    // The manual's page for players, in the program's help window.
    void mnuHowToPlay_Click();
    void mnuAbout_Click();
    void mnuExit_Click();
    void ShowDebugInfo();

    // Opens an adventure as "Load Tale&weave Adventure" does with the file chosen.
    void openAdventure(const QString& sFilename);
    // The about box opened from the Help menu, while it is open.
    frmAbout* aboutBox() const { return m_about; }

    // StoryHost: the player ends as Exit does, the story window closed first so that a
    // waiting action unwinds.
    void endProgram() override;

protected:
    // The window behind the controls takes the story's background, so the strips that whole
    // percentages leave at the edges do not show.
    void paintBackdrop(const QColor& colour) override;
    // The input line is placed again for text of another size.
    void fontsApplied() override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A window smaller than placed, or text larger than the input line was placed for: the
    // line and the prompt grow upward to hold it, and the story ends above them.
    void fitInputLineToText();

    QPointer<frmAbout> m_about;
};

} // namespace Player
