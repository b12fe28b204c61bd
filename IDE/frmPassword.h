#pragma once
// The prompt for an adventure's own password.

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;

// The result of the last password prompt: true only when it was closed with Enter on the
// matching text.
extern bool bPasswordOK;

class frmPassword : public QDialog {
    Q_OBJECT
public:
    explicit frmPassword(QWidget* parent = nullptr);

    // The stored form of the password that the typed one must match.
    void CheckPassword(const QString& sPassword);

    QGroupBox* frmTaleweave;
    QLabel* lblPassword;
    QLineEdit* txtPassword;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void txtPassword_KeyDown(int keyCode);

    QString m_expected;
};
