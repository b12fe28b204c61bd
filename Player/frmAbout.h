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
    QPushButton* cmdOK; // the about box's only way out, where Cancel stands in the start box

    // The box as the Help menu opens it, over a story that is already playing: there is
    // nothing to proceed to or cancel, so it shows OK, which only closes it.
    void showAsAbout();

    void cmdProceed_Click();
    void cmdCancel_Click();

    // Loads the story window (its load handler runs); the program's start owns the window.
    std::function<frmMain*()> loadStoryWindow;
};

} // namespace Player
