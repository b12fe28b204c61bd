#pragma once
// The player's start box, also its about box. Its window keeps the name "frmAbout"; the class
// lives in the player's namespace, apart from the authoring program's about box.

#include <QDialog>

#include <functional>

class QFrame;
class QLabel;
class QPushButton;

namespace Player {

class frmMain;

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);

    QLabel* picLogo;
    QFrame* fraAbout;
    QLabel* lblIntro;
    QLabel* lblAuthor;
    QLabel* lblEmail;
    QLabel* lblWWW;
    QLabel* lblThanks;
    QLabel* lblVersion; // the version of this build, under the logo
    QPushButton* cmdProceed;
    QPushButton* cmdWWW;
    QPushButton* cmdCancel;

    void cmdProceed_Click();
    void cmdCancel_Click();

    // Loads the story window (its load handler runs); the program's start owns the window.
    std::function<frmMain*()> loadStoryWindow;
};

} // namespace Player
