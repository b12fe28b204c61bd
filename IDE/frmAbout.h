#pragma once
// The about box.

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);

    QLabel* picLogo;
    QFrame* fraAbout;
    QLabel* lblIntro;
    QLabel* Label1;     // the mail address
    QLabel* lblWebSite;
    QLabel* lblVersion; // the version of this build
    QPushButton* cmdProceed;
    QPushButton* cmdWWW;
    QPushButton* cmdCancel;

    void cmdCancel_Click();
    void cmdProceed_Click();
    void cmdWWW_Click();
    void lblWebSite_Click() { cmdWWW_Click(); }
    void lblEmail_Click();

    // Shows the main window when "&Proceed" finds none open; set by the program's start.
    std::function<void()> showMainWindow;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
