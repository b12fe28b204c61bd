#include "IDE/Tools/frmVerify.h"

#include "Engine/Ui/WindowPlace.h"
#include "Authoring/FurtherChecks.h"
#include "Authoring/Spelling.h"
#include "Common/StepRunner.h"
#include "IDE/AdventureSpelling.h"
#include "IDE/Editors/FieldLabels.h"
#include "Platform/Widgets/EscapeCloses.h"
#include "Platform/Widgets/HelpWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
constexpr int kTwips = 15;
}

frmVerify::frmVerify(QWidget* parent) : QWidget(parent, Qt::Dialog)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmVerify"));
    setWindowTitle(QStringLiteral("Verify Adventure"));
    HelpWindow::bindPage(*this, QStringLiteral("tools/checks.html"));
    // The design's size to start with; long findings read better in a wider window, so it
    // can be resized, and keeps the size it was given for the next time.
    resize(6630 / kTwips, 6225 / kTwips);
    setMinimumSize(3000 / kTwips, 2400 / kTwips);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(120 / kTwips, 120 / kTwips, 120 / kTwips, 90 / kTwips);
    auto* frame = new QGroupBox(this);
    auto* inner = new QVBoxLayout(frame);
    inner->setContentsMargins(120 / kTwips, 95 / kTwips, 120 / kTwips, 120 / kTwips);
    txtLog = new QPlainTextEdit(frame);
    txtLog->setObjectName(QStringLiteral("txtLog"));
    txtLog->setReadOnly(true);
    txtLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtLog->setAccessibleName(QStringLiteral("Verify log"));
    inner->addWidget(txtLog);
    outer->addWidget(frame, 1);
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setMinimumSize(975 / kTwips, 375 / kTwips);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(120 / kTwips, 0, 0, 0);
    buttons->addWidget(cmdClose);
    buttons->addStretch();
    outer->addLayout(buttons);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    txtLog->viewport()->installEventFilter(this);
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    // Put back when first shown, over the centred place, when the kept one still fits.
    m_place = new WindowPlace(this, QStringLiteral("Verify Window"));
}

void frmVerify::closeEvent(QCloseEvent* event)
{
    // Kept however the window closes, also while a run is stopping.
    m_place->save();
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
    // A finding is in the list by the time its line is appended: the line about to be
    // written is the list's newest entry when the list has grown since the last line.
    QList<FurtherChecks::Finding> findings;
    qsizetype placed = 0;
    const qint32 further = FurtherChecks::verifyAll(
        *cn,
        {[&](const QString& text) {
             txtLog->moveCursor(QTextCursor::End);
             if (findings.size() > placed) {
                 const FurtherChecks::Finding& f = findings[placed++];
                 m_named.insert(txtLog->textCursor().blockNumber(), {f.table, f.rowid});
             }
             appendText(text);
         },
         [this] {
             QCoreApplication::processEvents();
             return !m_closed;
         }},
        &findings);
    // The spelling follows a run that ended, as tw-tool's check --spelling writes it.
    if (further >= 0 && !m_closed)
        appendSpelling(cn);
    QApplication::restoreOverrideCursor();
    m_running = false;
    if (m_closed)
        deleteLater();
}

void frmVerify::appendText(const QString& text)
{
    txtLog->moveCursor(QTextCursor::End);
    txtLog->insertPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    txtLog->verticalScrollBar()->setValue(txtLog->verticalScrollBar()->maximum());
}

void frmVerify::appendSpelling(const ConnectionPtr& cn)
{
    Spelling::Report report;
    // The editors' checker: what the author chose to ignore there is not listed here.
    if (!StepRunner::once(QStringLiteral("VerifyAdventure"), false, [&] {
            Spelling::Checker* checker = AdventureSpelling::instance().checker(cn);
            if (!checker)
                throw VbError::objectClosed();
            report = Spelling::check(*cn, *checker);
            return true;
        }))
        return;
    const QString section = Spelling::sectionText(report, &FieldLabels::name);
    // Line n of the section lands in block n counted from the log's last one: its first line
    // ends the line the log stands on. A finding's line begins with its table in brackets.
    txtLog->moveCursor(QTextCursor::End);
    const int first = txtLog->textCursor().blockNumber();
    const QStringList lines = section.split(QStringLiteral("\r\n"));
    qsizetype next = 0;
    for (int n = 0; n < lines.size() && next < report.findings.size(); ++n) {
        const Spelling::Finding& f = report.findings[next];
        if (lines[n].startsWith(u'[' + f.table + QStringLiteral("] - "))) {
            m_named.insert(first + n, {f.table, f.rowid});
            ++next;
        }
    }
    appendText(section);
}

bool frmVerify::txtLog_DblClick(int block)
{
    const auto it = m_named.constFind(block);
    if (it == m_named.cend() || !openRecord)
        return false;
    openRecord(it->table, it->rowid);
    return true;
}

bool frmVerify::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtLog->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (txtLog_DblClick(txtLog->cursorForPosition(mouse->position().toPoint()).blockNumber()))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frmVerify::keyPressEvent(QKeyEvent* event)
{
    if (!EscapeCloses::closeOnEscape(*this, event))
        QWidget::keyPressEvent(event);
}
