/*
 * Shows a modal, fixed-size prompt with a masked field and decides whether the typed text matches
 * a stored password. The caller hands the expected form to CheckPassword before running the
 * dialog. Return or Enter in the field is caught by eventFilter and passed on as code 13 to
 * txtPassword_KeyDown, which compares the text, sets the global bPasswordOK, and accepts or
 * rejects. keyPressEvent swallows Esc.
 */
#include "IDE/frmPassword.h"

#include "Common/Format/AdventurePassword.h"
#include "Common/ClassicText.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QVBoxLayout>

// Starts false and is written by txtPassword_KeyDown.
bool bPasswordOK = false;

frmPassword::frmPassword(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(QStringLiteral("Taleweave Protected Adventure"));
    setModal(true);
    // 3870 by 1185 twips.
    setFixedSize(3870 / 15, 1185 / 15);

    frmTaleweave = new QGroupBox(QStringLiteral("Taleweave Password "), this);
    lblPassword = new QLabel(QStringLiteral("Password:"), frmTaleweave);
    lblPassword->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtPassword = new QLineEdit(frmTaleweave);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    // A "*" for every character, not the style's bullet.
    txtPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    // Lets eventFilter see Return and Enter in the field before the line edit or the dialog's
    // default-button handling does.
    txtPassword->installEventFilter(this);

    auto* row = new QHBoxLayout(frmTaleweave);
    row->addWidget(lblPassword);
    row->addWidget(txtPassword, 1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 4, 6, 6);
    outer->addWidget(frmTaleweave);

    // screen() can be null before the window is placed, so centring is skipped then.
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void frmPassword::CheckPassword(const QString& sPassword)
{
    // Only stores the expected form; no comparison happens until Enter is pressed.
    m_expected = sPassword;
}

bool frmPassword::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtPassword && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            txtPassword_KeyDown(13);
            // Consuming the key means the line edit and the dialog never act on it as well.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmPassword::keyPressEvent(QKeyEvent* event)
{
    // Only Enter and the close box end the prompt: Esc would end it as a wrong password, and
    // with it the program.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmPassword::txtPassword_KeyDown(int keyCode)
{
    // 13 is the only code eventFilter passes, for both Return and Enter.
    if (keyCode != 13)
        return;
    // Case counts; blanks typed around the password do not.
    bPasswordOK = AdventurePassword::matches(m_expected, trimBlanks(txtPassword->text()));
    // accept() makes exec() return Accepted, and reject() makes it return Rejected.
    if (bPasswordOK)
        accept();
    else
        reject();
}
