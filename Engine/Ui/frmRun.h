#pragma once
// Taleweave IDE's story window.

#include "Engine/Ui/StoryWindow.h"

#include <QPointer>

class QAction;
class QMenu;
class frmDebug;
class frmPlaySolution;

class frmRun : public StoryWindow {
    Q_OBJECT
public:
    explicit frmRun(QWidget* parent = nullptr);

    void LoadScrivoGame(const QString& sFilename);

    QMenu* mnu_adv;
    QAction* mnuLoadScrivo;
    QAction* mnuSaveGame;
    QAction* mnuLoad;
    QAction* mnuWrapText;
    QAction* mnuDebug;
    QAction* cmdDebugNext;
    QAction* mnuShowFlags;
    QAction* mnuExit;

    // The debugging aids. Both windows are children of this one, so they go with it; they
    // outlive its closing until then.
    void mnuDebug_Click();
    void cmdDebugNext_Click();
    void mnuShowFlags_Click();
    // The flags window while it is loaded; the newest solution window, none before the first
    // "Debug Adventure".
    frmDebug* flagsWindow() const;
    QPointer<frmPlaySolution> frmSolution;

    // StoryHost
    void showFlagsWindow(const QString& report) override;
    void closeFlagsWindow() override;

private:
    QPointer<frmDebug> m_flags;
};
