#pragma once
// Taleweave IDE's story window.

#include "Engine/Ui/StoryWindow.h"

class QAction;
class QMenu;

class frmRun : public StoryWindow {
    Q_OBJECT
public:
    explicit frmRun(QWidget* parent = nullptr);

    void LoadScrivoGame(const QString& sFilename)
    {
        engine().sessionWork([&] { engine().LoadScrivoGame(sFilename); });
    }

    QMenu* mnu_adv;
    QAction* mnuLoadScrivo;
    QAction* mnuSaveGame;
    QAction* mnuLoad;
    QAction* mnuWrapText;
    QAction* mnuDebug;
    QAction* cmdDebugNext;
    QAction* mnuShowFlags;
    QAction* mnuExit;
};
