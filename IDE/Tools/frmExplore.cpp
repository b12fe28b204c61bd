/*
 * Runs the explorer over the set adventure on a thread of its own and lists the report it returns,
 * a line per finding. A search starts from the controls' options, copied with the file so the
 * thread reads nothing of the window. The thread writes its progress into a Shared block under a
 * lock and posts at most one queued call at a time to show it; its finished signal brings the
 * report back. A stop, a close, another file and the window's end all wait for the thread before
 * it is deleted. List items carry an index into the report, which the commands resolve through
 * findingOf.
 */
#include "IDE/Tools/frmExplore.h"

#include "Engine/Ui/SaveAsWalkthrough.h"
#include "Engine/Ui/WindowPlace.h"
#include "Platform/Prompts.h"
#include "Platform/Widgets/EscapeCloses.h"
#include "Platform/Widgets/HelpWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMutexLocker>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

// Each list item keeps under this role the index of its finding in m_report.findings, not a copy;
// findingOf checks that index against the report held at the time.
constexpr int FindingRole = Qt::UserRole;
// How often the search's progress is handed to the window at most.
constexpr qint64 ProgressMs = 100;
// Converts the memory box, which counts MB, to the bytes Explore::Options holds, and the
// explorer's default back to MB.
constexpr std::int64_t MegaByte = 1024 * 1024;

// Only an ending, the goal reached or a dead end with at least one step can be played or stored;
// other kinds, and these three with an empty path, are only listed.
bool hasPath(const Explore::Finding& f)
{
    return (f.kind == Explore::Finding::Ending || f.kind == Explore::Finding::GoalReached
            || f.kind == Explore::Finding::DeadEnd)
        && !f.path.isEmpty();
}

// Only a NEVER finding that names a table opens an editor; its rowid goes with the table to
// openRecord.
bool opensRecord(const Explore::Finding& f)
{
    return f.kind == Explore::Finding::Never && !f.table.isEmpty();
}

// The name a stored path is offered: its line without the commands, as a sentence starts
// ("Goal message 5", "Dead end").
QString offeredName(const Explore::Finding& f)
{
    // Everything from the first " after " on is dropped; a line that starts with it, or has none,
    // is used whole.
    const qsizetype after = f.line.indexOf(QStringLiteral(" after "));
    QString name = after > 0 ? f.line.left(after) : f.line;
    // The first word, or the first two for a dead end, is recased and the rest kept as it stands:
    // "DEAD END after N" gives "DEAD END", which has no second space, so end is its size 8 and the
    // result is "Dead end"; "ENDING 2 after N" ends the word at 6 and gives "Ending 2".
    const qsizetype head = f.kind == Explore::Finding::DeadEnd ? name.indexOf(u' ', name.indexOf(u' ') + 1) : name.indexOf(u' ');
    const qsizetype end = head < 0 ? name.size() : head;
    return name.left(1) + name.mid(1, end - 1).toLower() + name.mid(end);
}

} // namespace

// Builds the controls and centres the window on its screen before WindowPlace may put back a kept
// place; the commands start as updateCommands sets them for no file, so Explore is off.
frmExplore::frmExplore(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmExplore"));
    setWindowTitle(QStringLiteral("Explore Adventure"));
    HelpWindow::bindPage(*this, QStringLiteral("tools/explorer.html"));
    resize(760, 520);
    setMinimumSize(420, 300);

    const auto button = [this](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    cmdExplore = button(QStringLiteral("&Explore"), "cmdExplore");
    cmdExplore->setDefault(true);
    cmdStop = button(QStringLiteral("&Stop"), "cmdStop");
    cmdPlayPath = button(QStringLiteral("&Play Path"), "cmdPlayPath");
    cmdPlayPath->setToolTip(QStringLiteral("Play the chosen path in the story window, its boxes answered as it says"));
    cmdSaveWalkthrough = button(QStringLiteral("Save as &Walkthrough…"), "cmdSaveWalkthrough");
    cmdSaveWalkthrough->setToolTip(QStringLiteral("Store the chosen path, or the goal's, as a walkthrough"));
    cmdClose = button(QStringLiteral("&Close"), "cmdClose");

    lstFindings = new QListWidget(this);
    lstFindings->setObjectName(QStringLiteral("lstFindings"));
    lstFindings->setAccessibleName(QStringLiteral("Findings"));
    lstFindings->setAccessibleDescription(
        QStringLiteral("What the search found, a line each; Enter or a double click opens a record or plays a path"));
    // Long findings wrap rather than being cut with an ellipsis, and the spacing keeps wrapped
    // lines of neighbouring items apart.
    lstFindings->setWordWrap(true);
    lstFindings->setTextElideMode(Qt::ElideNone);
    lstFindings->setAlternatingRowColors(true);
    lstFindings->setSpacing(2);
    // A tenth larger than the list's own font, so the findings read more easily than the controls
    // around them.
    QFont readable = lstFindings->font();
    readable.setPointSizeF(readable.pointSizeF() * 1.1);
    lstFindings->setFont(readable);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdExplore);
    buttons->addWidget(cmdStop);
    buttons->addSpacing(12);
    buttons->addWidget(cmdPlayPath);
    buttons->addWidget(cmdSaveWalkthrough);
    buttons->addStretch(1);
    buttons->addWidget(cmdClose);

    prgExplore = new QProgressBar(this);
    prgExplore->setObjectName(QStringLiteral("prgExplore"));
    prgExplore->setAccessibleName(QStringLiteral("Search progress"));
    // A range of 0 to 1 at 0 shows an empty bar; a running search sets 0 to 0, the busy indicator,
    // and an ended one fills it.
    prgExplore->setRange(0, 1);
    prgExplore->setValue(0);
    prgExplore->setTextVisible(false);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    // Plain text, so a failure reason or thread message put in the status is never read as markup.
    lblStatus->setTextFormat(Qt::PlainText);
    lblStatus->setWordWrap(true);
    lblStatus->setAccessibleName(QStringLiteral("Search status"));

    auto* middle = new QHBoxLayout;
    middle->addWidget(lstFindings, 1);
    middle->addLayout(buttons);
    auto* progress = new QHBoxLayout;
    progress->addWidget(prgExplore, 1);
    progress->addWidget(lblStatus, 2);
    // The options sit on top, the list and buttons take the spare height, and the bar and status
    // sit below.
    auto* column = new QVBoxLayout(this);
    column->addWidget(buildOptions());
    column->addLayout(middle, 1);
    column->addLayout(progress);

    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    // Put back when first shown, over the centred place, when the kept one still fits.
    m_place = new WindowPlace(this, QStringLiteral("Explore Window"));
    connectCommands();
    updateCommands();
}

QWidget* frmExplore::buildOptions()
{
    auto* box = new QWidget(this);
    cboGoal = new QComboBox(box);
    cboGoal->setObjectName(QStringLiteral("cboGoal"));
    // Each item's data is its Explore::Goal::Kind, which options() and the enabling of the number
    // box read back.
    cboGoal->addItem(QStringLiteral("The best ending"), int(Explore::Goal::BestEnding));
    cboGoal->addItem(QStringLiteral("Message number"), int(Explore::Goal::Message));
    cboGoal->addItem(QStringLiteral("A score of at least"), int(Explore::Goal::Score));
    txtGoalValue = new QSpinBox(box);
    txtGoalValue->setObjectName(QStringLiteral("txtGoalValue"));
    txtGoalValue->setAccessibleName(QStringLiteral("Goal number"));
    txtGoalValue->setRange(0, std::numeric_limits<int>::max());
    // Off at first, because the first goal, the best ending, takes no number.
    txtGoalValue->setEnabled(false);
    txtMaxStates = new QSpinBox(box);
    txtMaxStates->setObjectName(QStringLiteral("txtMaxStates"));
    txtMaxStates->setRange(1, 2'000'000'000);
    txtMaxStates->setValue(int(Explore::Options().maxStates));
    txtMaxStates->setGroupSeparatorShown(true);
    txtMaxStates->setToolTip(QStringLiteral("The search stops when it has seen this many states"));
    // Wide enough for the largest count with its separators, plus 40 pixels of room for the spin
    // buttons.
    txtMaxStates->setMinimumWidth(txtMaxStates->fontMetrics().horizontalAdvance(QStringLiteral("2,000,000,000")) + 40);
    txtMaxMemory = new QSpinBox(box);
    txtMaxMemory->setObjectName(QStringLiteral("txtMaxMemory"));
    txtMaxMemory->setRange(1, std::numeric_limits<int>::max());
    // The explorer's default limit in bytes becomes whole MB, capped at the box's maximum before
    // the cast to int.
    txtMaxMemory->setValue(int(std::min<std::int64_t>(Explore::defaultMaxMemory() / MegaByte, txtMaxMemory->maximum())));
    txtMaxMemory->setGroupSeparatorShown(true);
    txtMaxMemory->setSuffix(QStringLiteral(" MB"));
    txtMaxMemory->setToolTip(QStringLiteral("The search stops when the states it keeps take this much memory"));
    txtMaxMemory->setMinimumWidth(txtMaxStates->minimumWidth());

    auto* goalRow = new QHBoxLayout;
    goalRow->addWidget(cboGoal);
    goalRow->addWidget(txtGoalValue);
    goalRow->addStretch(1);
    auto* goalLabel = new QLabel(QStringLiteral("&Goal:"), box);
    goalLabel->setBuddy(cboGoal);
    auto* limitLabel = new QLabel(QStringLiteral("&Limit of states:"), box);
    limitLabel->setBuddy(txtMaxStates);
    auto* limitRow = new QHBoxLayout;
    limitRow->addWidget(txtMaxStates);
    limitRow->addStretch(1);
    auto* memoryLabel = new QLabel(QStringLiteral("&Memory limit:"), box);
    memoryLabel->setBuddy(txtMaxMemory);
    auto* memoryRow = new QHBoxLayout;
    memoryRow->addWidget(txtMaxMemory);
    memoryRow->addStretch(1);
    auto* form = new QFormLayout(box);
    form->setContentsMargins(0, 0, 0, 0);
    form->addRow(goalLabel, goalRow);
    form->addRow(limitLabel, limitRow);
    form->addRow(memoryLabel, memoryRow);
    return box;
}

void frmExplore::connectCommands()
{
    connect(cmdExplore, &QPushButton::clicked, this, &frmExplore::cmdExplore_Click);
    connect(cmdStop, &QPushButton::clicked, this, &frmExplore::cmdStop_Click);
    connect(cmdPlayPath, &QPushButton::clicked, this, &frmExplore::cmdPlayPath_Click);
    connect(cmdSaveWalkthrough, &QPushButton::clicked, this, &frmExplore::cmdSaveWalkthrough_Click);
    // Close goes through close(), so closeEvent saves the place and stops the search just as the
    // title bar's close does.
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    connect(cboGoal, &QComboBox::currentIndexChanged, this, [this] {
        // Only the message and score goals take a number, and never while a search runs.
        txtGoalValue->setEnabled(!running() && cboGoal->currentData().toInt() != int(Explore::Goal::BestEnding));
    });
    connect(lstFindings, &QListWidget::itemActivated, this, &frmExplore::lstFindings_DblClick);
    // The commands follow the selection, since Play Path needs a selected path.
    connect(lstFindings, &QListWidget::currentItemChanged, this, &frmExplore::updateCommands);
}

frmExplore::~frmExplore()
{
    // Gone with the program while open: its place is kept as a close keeps it.
    if (isVisible())
        m_place->save();
    // Unlike stopAndWait, nothing is listed here: the thread is only stopped, waited for and
    // deleted, so its lambda, which uses this window, has ended before the window goes.
    if (!m_thread)
        return;
    m_stop = true;
    m_thread->wait();
    delete m_thread;
}

void frmExplore::setAdventure(const ConnectionPtr& cn, const QString& file)
{
    // Another file stops any running search, which lists its report, then clears the list, status
    // and bar; the same file keeps the findings and only takes the new connection and title.
    if (file != m_file) {
        stopAndWait();
        m_report = Explore::Report();
        lstFindings->clear();
        lblStatus->clear();
        prgExplore->setRange(0, 1);
        prgExplore->setValue(0);
    }
    m_cn = cn;
    m_file = file;
    setWindowTitle(file.isEmpty() ? QStringLiteral("Explore Adventure")
                                  : QStringLiteral("Explore Adventure - ") + QDir::toNativeSeparators(file));
    updateCommands();
}

Explore::Options frmExplore::options() const
{
    Explore::Options o;
    o.goal.kind = Explore::Goal::Kind(cboGoal->currentData().toInt());
    // The best ending takes no number, so 0 is sent whatever the box shows.
    o.goal.value = o.goal.kind == Explore::Goal::BestEnding ? 0 : txtGoalValue->value();
    o.maxStates = txtMaxStates->value();
    // Multiplied in 64 bits: 4096 MB is 4,294,967,296 bytes, more than an int holds.
    o.maxMemory = std::int64_t(txtMaxMemory->value()) * MegaByte;
    return o;
}

// ---------------------------------------------------------------- the search

void frmExplore::cmdExplore_Click()
{
    // Does nothing while a search runs or before an adventure is set.
    if (running() || m_file.isEmpty())
        return;
    m_report = Explore::Report();
    lstFindings->clear();
    // Cleared before the thread starts, since a stop or close of the last search left it set.
    m_stop = false;
    // Kept, so a walkthrough saved later gets the seed of the search that found its path, not of
    // the controls as they stand then.
    m_searchedWith = options();
    if (tuneSearch)
        tuneSearch(m_searchedWith);
    // A new block for each search, held by the window and by value in the thread's lambda, so it
    // lives as long as either needs it.
    auto shared = std::make_shared<Shared>();
    m_shared = shared;
    // The file and options are copied so the thread reads none of the window's members while the
    // author changes them.
    const QString file = m_file;
    const Explore::Options options = m_searchedWith;
    // The search's thread reaches the window only through queued calls, which go with the
    // window; the window waits for the thread before it goes.
    m_thread = QThread::create([this, shared, file, options] {
        QElapsedTimer since;
        since.start();
        shared->report = Explore::explore(
            file, options,
            [&](const Explore::Progress& p) {
                {
                    const QMutexLocker hold(&shared->lock);
                    shared->progress = p;
                }
                // The newest progress is always stored; a call to show it is posted only when 100
                // ms have passed and no call is waiting, and exchange sets posted so later rounds
                // return until showProgress clears it.
                if (since.elapsed() < ProgressMs || shared->posted.exchange(true))
                    return;
                // The clock restarts only when a call is posted, so rounds held back by the flag
                // do not push the next post further off.
                since.restart();
                // Queued with this window as context, so showProgress runs on the window's thread.
                QMetaObject::invokeMethod(this, [this] { showProgress(); }, Qt::QueuedConnection);
            },
            &m_stop);
    });
    m_thread->setObjectName(QStringLiteral("Explore"));
    // finished is emitted on the search's thread, so searchEnded reaches the window through a
    // queued call.
    connect(m_thread, &QThread::finished, this, &frmExplore::searchEnded);
    prgExplore->setRange(0, 0);
    lblStatus->setText(QStringLiteral("Exploring…"));
    updateCommands();
    // Started only after the connection is made, so even a search that ends at once reaches
    // searchEnded.
    m_thread->start(QThread::LowPriority);
}

void frmExplore::showProgress()
{
    // A queued call that arrives after the search has ended finds no block and does nothing.
    if (!m_shared)
        return;
    Explore::Progress p;
    {
        const QMutexLocker hold(&m_shared->lock);
        p = m_shared->progress;
        // Cleared under the lock, so the thread may post again for its next progress.
        m_shared->posted = false;
    }
    if (!running())
        return;
    // %L groups digits by the locale: 1234567 states show as 1,234,567 in English.
    lblStatus->setText(QStringLiteral("Exploring: %L1 states, depth %2, %L3 states a second")
                           .arg(p.states)
                           .arg(p.depth)
                           .arg(qRound64(p.statesPerSecond)));
}

void frmExplore::cmdStop_Click()
{
    if (!running())
        return;
    // Only asks: the thread sees the flag between rounds, and its finished signal then lists the
    // report as any end does.
    m_stop = true;
    lblStatus->setText(QStringLiteral("Stopping…"));
    // Off at once; updateCommands keeps it off for as long as the flag is set.
    cmdStop->setEnabled(false);
}

void frmExplore::stopAndWait()
{
    if (!m_thread)
        return;
    m_stop = true;
    // The search sees the flag between rounds of states; the window waits for that.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    m_thread->wait();
    QApplication::restoreOverrideCursor();
    // Listed here at once; the finished call queued earlier then finds no thread and returns.
    searchEnded();
}

void frmExplore::searchEnded()
{
    // Returns when stopAndWait has already dealt with this search and its queued finished call
    // comes afterwards.
    if (!m_thread)
        return;
    // finished is emitted just before the thread stops running; the wait makes sure it has
    // returned before it is deleted.
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    // Taken only now, after the wait, since the thread writes the report without the lock.
    m_report = std::move(m_shared->report);
    m_shared.reset();
    prgExplore->setRange(0, 1);
    prgExplore->setValue(1);
    listReport();
    updateCommands();
    // The Explore button was given up while it was off: the findings take the keys now.
    if (isActiveWindow() && lstFindings->count() > 0 && (!focusWidget() || qobject_cast<QPushButton*>(focusWidget())))
        lstFindings->setFocus();
    emit searchFinished();
}

void frmExplore::listReport()
{
    lstFindings->clear();
    const Explore::Report& r = m_report;
    // A report that failed lists nothing, empties the bar and shows the reason as the status.
    if (!r.ok()) {
        prgExplore->setValue(0);
        lblStatus->setText(QStringLiteral("The adventure could not be explored: %1").arg(r.reason));
        return;
    }
    for (qsizetype i = 0; i < r.findings.size(); ++i) {
        const Explore::Finding& f = r.findings[i];
        auto* item = new QListWidgetItem(f.line, lstFindings);
        item->setData(FindingRole, int(i));
        item->setData(Qt::AccessibleTextRole, f.line);
        if (opensRecord(f))
            item->setToolTip(QStringLiteral("Double-click to open its editor"));
        else if (hasPath(f))
            item->setToolTip(QStringLiteral("Double-click to play the path in the story window"));
        // The goal's line is bold whether it was reached or missed; a missed goal and a dead end
        // are also dark red.
        if (f.kind == Explore::Finding::GoalReached || f.kind == Explore::Finding::GoalMissed) {
            QFont bold = lstFindings->font();
            bold.setBold(true);
            item->setFont(bold);
        }
        if (f.kind == Explore::Finding::GoalMissed || f.kind == Explore::Finding::DeadEnd)
            item->setForeground(QColor(160, 0, 0));
    }
    // The goal reached is made current so Play Path acts on it at once; without one, the first
    // line is.
    if (!selectFinding(Explore::Finding::GoalReached) && lstFindings->count() > 0)
        lstFindings->setCurrentRow(0);
    // One decimal: 2.34 seconds shows as 2.3.
    const QString seconds = QString::number(r.seconds, 'f', 1);
    // What a cut-short search names as never reached, only the paths it played did not reach.
    const QString sofar = QStringLiteral(" The NEVER lines name what the paths explored so far did not reach.");
    QString status;
    // The first reason set decides: a stop by the author is named before the memory limit, that
    // before the limit of states, and only a search none of them stopped is called complete.
    if (r.stoppedByUser)
        status = QStringLiteral("Stopped at %L1 states, after %2 s.").arg(r.states).arg(seconds) + sofar;
    else if (r.stoppedByMemory)
        status = QStringLiteral("Stopped at the memory limit, at %L1 states, after %2 s.").arg(r.states).arg(seconds) + sofar;
    else if (r.stoppedByLimit)
        status = QStringLiteral("Stopped at the limit of %L1 states, after %2 s.").arg(r.states).arg(seconds) + sofar;
    else
        status = QStringLiteral("Complete in %1 s: every state the commands reach was played.").arg(seconds);
    // The report is the same on fewer threads; only the time it took says otherwise.
    if (!r.threadFailure.isEmpty())
        status += r.threads == 1
            ? QStringLiteral(" The search played on 1 thread only, as no more could play: %1.").arg(r.threadFailure)
            : QStringLiteral(" The search played on %1 threads only, as no more could play: %2.")
                  .arg(QString::number(r.threads), r.threadFailure);
    lblStatus->setText(status);
}

void frmExplore::closeEvent(QCloseEvent* event)
{
    // The place is saved first, then the search stopped and waited for, so no thread outlives a
    // closed window.
    m_place->save();
    stopAndWait();
    QWidget::closeEvent(event);
}

void frmExplore::keyPressEvent(QKeyEvent* event)
{
    if (EscapeCloses::closeOnEscape(*this, event))
        return;
    QWidget::keyPressEvent(event);
}

// ---------------------------------------------------------------- the findings

const Explore::Finding* frmExplore::findingOf(const QListWidgetItem* item) const
{
    if (!item)
        return nullptr;
    const int i = item->data(FindingRole).toInt();
    // An index outside the report, as from an item listed before the report changed, gives nullptr
    // rather than a stray finding.
    return i >= 0 && i < m_report.findings.size() ? &m_report.findings[i] : nullptr;
}

bool frmExplore::selectFinding(Explore::Finding::Kind kind)
{
    for (int row = 0; row < lstFindings->count(); ++row) {
        const Explore::Finding* f = findingOf(lstFindings->item(row));
        if (f && f->kind == kind) {
            lstFindings->setCurrentRow(row);
            return true;
        }
    }
    return false;
}

const Explore::Finding* frmExplore::chosenPath() const
{
    // The selected finding wins when it has a path; otherwise the first goal reached that has one,
    // so saving works with nothing playable selected.
    if (const Explore::Finding* f = findingOf(lstFindings->currentItem()); f && hasPath(*f))
        return f;
    for (const Explore::Finding& f : m_report.findings)
        if (f.kind == Explore::Finding::GoalReached && hasPath(f))
            return &f;
    return nullptr;
}

void frmExplore::lstFindings_DblClick(QListWidgetItem* item)
{
    const Explore::Finding* f = findingOf(item);
    if (!f)
        return;
    // A NEVER line opens its record when the main window gave openRecord; a path is made current
    // first, since cmdPlayPath_Click plays the current item.
    if (opensRecord(*f)) {
        if (openRecord)
            openRecord(f->table, f->rowid);
    } else if (hasPath(*f)) {
        lstFindings->setCurrentItem(item);
        cmdPlayPath_Click();
    }
}

void frmExplore::cmdPlayPath_Click()
{
    const Explore::Finding* f = findingOf(lstFindings->currentItem());
    // Nothing happens while a search runs, without a playable current finding, or when the main
    // window gave no playPath.
    if (running() || !f || !hasPath(*f) || !playPath)
        return;
    // Copied: the list may be read again while the story window plays.
    const Explore::Path path = f->path;
    // The script and the answers to the opening's boxes both come from the copied path.
    const frmRun::ScriptPlay played = playPath(Explore::scriptOf(path), Explore::openingAnswersOf(path));
    // The outcome is read in order: played whole; not begun because the story window was busy;
    // fewer commands typed than the path has, so the story ended early; otherwise every command
    // went in but some expected box never came.
    if (played.complete())
        lblStatus->setText(played.lines == 1 ? QStringLiteral("The path was played in the story window: 1 command.")
                                             : QStringLiteral("The path was played in the story window: %1 commands.")
                                                   .arg(played.lines));
    else if (!played.started)
        lblStatus->setText(QStringLiteral("The path was not played: the story window is busy."));
    else if (played.typed < played.lines)
        lblStatus->setText(QStringLiteral("The story window played %1 of the path's %2 commands: the story ended there.")
                               .arg(played.typed)
                               .arg(played.lines));
    else
        lblStatus->setText(QStringLiteral("The path was played, but not every box it answers came: the story went "
                                          "otherwise than explored."));
}

void frmExplore::cmdSaveWalkthrough_Click()
{
    const QString title = QStringLiteral("Save as Walkthrough");
    // Acts on chosenPath, so the goal's path is stored when nothing playable is selected.
    const Explore::Finding* f = chosenPath();
    if (running() || !f)
        return;
    // A closed connection or an unset file leaves nothing to store the walkthrough in.
    if (!m_cn || !m_cn->isOpen() || m_file.isEmpty()) {
        Prompts::msgBox(QStringLiteral("No adventure is open: there is nothing to save the walkthrough in."),
                        Prompts::Buttons::OkOnly, Prompts::Icon::Exclamation, title);
        return;
    }
    // Read once and used for both the save and the signal, so both name the same file.
    const QString file = m_file;
    const std::optional<QString> name = Walkthrough::saveAsWalkthrough(
        *m_cn, file,
        {Explore::scriptOf(f->path), m_searchedWith.seed, title, QStringLiteral("cmdSaveWalkthrough_Click"),
         QStringLiteral("path"), offeredName(*f), Explore::openingAnswersOf(f->path)},
        [](bool busy) {
            // Turns the busy cursor on and off as saveAsWalkthrough reports that it is working.
            if (busy)
                QApplication::setOverrideCursor(Qt::BusyCursor);
            else
                QApplication::restoreOverrideCursor();
        });
    // No name back means nothing was stored; the status is left as it was.
    if (!name)
        return;
    lblStatus->setText(QStringLiteral("Walkthrough \"%1\" stored.").arg(*name));
    emit walkthroughSaved(file, *name);
}

void frmExplore::updateCommands()
{
    // Called after each change of search, file or selection, so the buttons match running() and
    // the current findings.
    const bool busy = running();
    const Explore::Finding* current = findingOf(lstFindings->currentItem());
    cmdExplore->setEnabled(!busy && !m_file.isEmpty());
    // Once pressed, Stop stays off until the search ends.
    cmdStop->setEnabled(busy && !m_stop);
    cboGoal->setEnabled(!busy);
    txtGoalValue->setEnabled(!busy && cboGoal->currentData().toInt() != int(Explore::Goal::BestEnding));
    txtMaxStates->setEnabled(!busy);
    txtMaxMemory->setEnabled(!busy);
    // Play needs a selected path and a playPath; Save needs only some chosen path, the selected
    // one or the goal's, and a connection.
    cmdPlayPath->setEnabled(!busy && current && hasPath(*current) && playPath);
    cmdSaveWalkthrough->setEnabled(!busy && chosenPath() && m_cn);
}
