#include "IDE/Tools/frmVerify.h"

#include "Listing/AdventureVerifier.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>

namespace {
constexpr int kTwips = 15;
}

frmVerify::frmVerify(QWidget* parent) : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Verify Adventure"));
    setFixedSize(6630 / kTwips, 6225 / kTwips);
    auto* frame = new QGroupBox(this);
    frame->setGeometry(120 / kTwips, 120 / kTwips, 6375 / kTwips, 5535 / kTwips);
    txtLog = new QPlainTextEdit(frame);
    txtLog->setReadOnly(true);
    txtLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtLog->setGeometry(120 / kTwips, 215 / kTwips, 6135 / kTwips, 5175 / kTwips);
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setGeometry(240 / kTwips, 5760 / kTwips, 975 / kTwips, 375 / kTwips);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
}

void frmVerify::closeEvent(QCloseEvent* event)
{
    if (m_running) {
        // The run yields inside itself: it sees the flag, stops, and deletes the window then.
        m_closed = true;
        hide();
        event->ignore();
        return;
    }
    event->accept();
}

void frmVerify::VerifyAdventure(ConnectionPtr& cn, const QString& sDBname)
{
    // A second command while a run yields would interleave two logs: the first run goes on.
    if (m_running)
        return;
    m_running = true;
    QCoreApplication::processEvents();
    if (m_closed || sDBname.isEmpty() || !cn) {
        m_running = false;
        m_closed = false;
        close();
        return;
    }
    QApplication::setOverrideCursor(Qt::BusyCursor);
    AdventureVerify::verify(*cn, {[this](const QString& text) {
                                      txtLog->moveCursor(QTextCursor::End);
                                      txtLog->insertPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
                                      txtLog->verticalScrollBar()->setValue(txtLog->verticalScrollBar()->maximum());
                                  },
                                  [this] {
                                      QCoreApplication::processEvents();
                                      return !m_closed;
                                  }});
    QApplication::restoreOverrideCursor();
    m_running = false;
    if (m_closed)
        deleteLater();
}
