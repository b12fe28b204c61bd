/*
 * Lists the walkthroughs stored in the open adventure, plays them back, and shows where today's
 * play differs from the approved text. Run All queues every listed id, and a zero-interval timer
 * drives tick. Each tick loads a walkthrough (startNext), plays its Replay for up to TickMs, and
 * files the result in m_results (finishCurrent) until finishRun counts them up. m_results is keyed
 * by walkthrough id and outlives refreshes; it feeds the Result column, the failure pane and which
 * commands are enabled. Approving writes through the store first, and only then changes the
 * outcome held in memory and judges it again.
 */
#include "IDE/Tools/frmWalkthroughs.h"

#include "Common/StepRunner.h"
#include "Platform/Prompts.h"
#include "Engine/Ui/AskName.h"
#include "Walkthrough/TurnDiff.h"
#include "Walkthrough/WalkthroughStore.h"
#include "Platform/Widgets/EscapeCloses.h"
#include "Platform/Widgets/HelpWindow.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTextBlock>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Columns of lstWalkthroughs in header order; each row keeps its walkthrough id on the NameColumn
// cell under IdRole.
enum Column { NameColumn, TurnsColumn, RecordedColumn, ResultColumn };
// IdRole and TurnRole are both Qt::UserRole; they don't meet, since one is only set on tree items
// and the other only on list items.
constexpr int IdRole = Qt::UserRole;
constexpr int TurnRole = Qt::UserRole;
// How long one tick of a run may play before the window handles its messages again.
constexpr qint64 TickMs = 15;
// The background of every line marked as changed, on either side of the diff.
const QColor MarkColour(255, 214, 214);

// Fits text into one cell or caption: line breaks become spaces, and text over 80 characters keeps
// its first 80 plus an ellipsis, so a 100-character name shows 80 characters and "…".
QString oneLine(QString text)
{
    // The CRLF pair goes first, so that it becomes one space rather than two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\n', u' ');
    text.replace(u'\r', u' ');
    if (text.size() > 80)
        text = text.left(80) + QStringLiteral("…");
    return text;
}

// Turn 0 has no command and is named as the opening; any other turn reads like "Turn 3 [take
// lamp]", with the command flattened by oneLine.
QString turnCaption(const Walkthrough::TurnOutcome& t)
{
    return t.turn == 0 ? QStringLiteral("Turn 0 (the opening)")
                       : QStringLiteral("Turn %1 [%2]").arg(t.turn).arg(oneLine(t.command));
}

// Shows a text's lines and marks those that differ from the other side.
void showSide(QPlainTextEdit* edit, const QStringList& lines, const QList<bool>& changed)
{
    edit->setPlainText(lines.join(u'\n'));
    QList<QTextEdit::ExtraSelection> marks;
    QTextBlock block = edit->document()->begin();
    // Lines and text blocks are walked in step; block.isValid ends the loop if the document has
    // fewer blocks than lines, and changed.value(i) is false for an index past its end.
    for (qsizetype i = 0; i < lines.size() && block.isValid(); ++i, block = block.next()) {
        if (!changed.value(i))
            continue;
        // The line's whole width, empty or not, and its text where a long line wraps.
        QTextEdit::ExtraSelection line;
        line.cursor = QTextCursor(block);
        line.format.setBackground(MarkColour);
        line.format.setProperty(QTextFormat::FullWidthSelection, true);
        QTextEdit::ExtraSelection text;
        text.cursor = QTextCursor(block);
        text.cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        text.format.setBackground(MarkColour);
        // Two marks per changed line, both on the same block; markedLines folds such neighbours
        // back into one line number.
        marks << line << text;
    }
    edit->setExtraSelections(marks);
}

} // namespace

// Builds both panes into a vertical splitter, centres the window on its screen, then wires the
// commands and sets which are enabled.
frmWalkthroughs::frmWalkthroughs(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("Walkthroughs"));
    HelpWindow::bindPage(*this, QStringLiteral("tools/walkthroughs.html"));
    setObjectName(QStringLiteral("frmWalkthroughs"));
    resize(900, 640);

    QWidget* top = buildListPane();
    QWidget* bottom = buildFailurePane();
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(top);
    split->addWidget(bottom);
    // With stretch 1 and 2, the failure pane takes two thirds of any extra height.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 2);
    auto* column = new QVBoxLayout(this);
    column->addWidget(split);

    // Moves the window's own centre onto the centre of the screen's available area; with no screen
    // the window stays where it was put.
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());

    // connectCommands must follow the pane builders, as it connects the widgets they create;
    // updateCommands then disables what needs a selection or a result.
    connectCommands();
    updateCommands();
}

// Creates the walkthrough list, the command buttons, the progress bar and the status label, stores
// them in members, and returns the upper half.
QWidget* frmWalkthroughs::buildListPane()
{
    lstWalkthroughs = new QTreeWidget(this);
    lstWalkthroughs->setObjectName(QStringLiteral("lstWalkthroughs"));
    lstWalkthroughs->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Turns"), QStringLiteral("Recorded"),
                                      QStringLiteral("Result")});
    lstWalkthroughs->setRootIsDecorated(false);
    lstWalkthroughs->setUniformRowHeights(true);
    lstWalkthroughs->header()->setStretchLastSection(true);
    lstWalkthroughs->setColumnWidth(NameColumn, 260);
    lstWalkthroughs->setColumnWidth(TurnsColumn, 60);
    lstWalkthroughs->setColumnWidth(RecordedColumn, 140);
    lstWalkthroughs->headerItem()->setTextAlignment(TurnsColumn, Qt::AlignRight | Qt::AlignVCenter);

    // Each button gets the object name passed in, which is its member's name.
    const auto button = [this](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    cmdRunAll = button(QStringLiteral("&Run All"), "cmdRunAll");
    cmdStop = button(QStringLiteral("&Stop"), "cmdStop");
    cmdApprove = button(QStringLiteral("&Approve"), "cmdApprove");
    cmdApprove->setToolTip(QStringLiteral("Accept today's text of the turn shown"));
    cmdApproveAll = button(QStringLiteral("Approve A&ll"), "cmdApproveAll");
    cmdApproveAll->setToolTip(QStringLiteral("Accept today's text of every turn of the walkthrough"));
    cmdRename = button(QStringLiteral("Re&name…"), "cmdRename");
    cmdDelete = button(QStringLiteral("&Delete"), "cmdDelete");
    cmdClose = button(QStringLiteral("&Close"), "cmdClose");

    // The run controls come first, a 12-pixel gap, then the commands on the selected walkthrough,
    // with a stretch pushing Close to the bottom.
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {cmdRunAll, cmdStop})
        buttons->addWidget(b);
    buttons->addSpacing(12);
    for (QPushButton* b : {cmdApprove, cmdApproveAll, cmdRename, cmdDelete})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(cmdClose);

    prgRun = new QProgressBar(this);
    prgRun->setObjectName(QStringLiteral("prgRun"));
    // A 0..1 range at 0 shows an empty bar until Run All sets the real total.
    prgRun->setRange(0, 1);
    prgRun->setValue(0);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    // Plain text, because the status carries walkthrough names, which must not be read as rich
    // text.
    lblStatus->setTextFormat(Qt::PlainText);

    auto* top = new QWidget(this);
    auto* topRow = new QHBoxLayout;
    topRow->setContentsMargins(0, 0, 0, 0);
    topRow->addWidget(lstWalkthroughs, 1);
    topRow->addLayout(buttons);
    auto* topColumn = new QVBoxLayout(top);
    topColumn->setContentsMargins(0, 0, 0, 0);
    topColumn->addLayout(topRow, 1);
    auto* progressRow = new QHBoxLayout;
    progressRow->addWidget(prgRun, 1);
    progressRow->addWidget(lblStatus, 1);
    topColumn->addLayout(progressRow);
    return top;
}

// Builds the lower half: the turns from the first failure on the left, the approved and today's
// texts side by side in a fixed font, and the problems box beneath them.
QWidget* frmWalkthroughs::buildFailurePane()
{
    lstTurns = new QListWidget(this);
    lstTurns->setObjectName(QStringLiteral("lstTurns"));
    lblTurn = new QLabel(this);
    lblTurn->setObjectName(QStringLiteral("lblTurn"));
    // Plain text, as the caption includes the typed command.
    lblTurn->setTextFormat(Qt::PlainText);
    QFont bold = lblTurn->font();
    bold.setBold(true);
    lblTurn->setFont(bold);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const auto textBox = [this, &fixed](const char* name) {
        auto* t = new QPlainTextEdit(this);
        t->setObjectName(QString::fromLatin1(name));
        t->setReadOnly(true);
        t->setFont(fixed);
        t->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        return t;
    };
    txtApproved = textBox("txtApproved");
    txtToday = textBox("txtToday");
    txtProblems = textBox("txtProblems");
    txtProblems->setMaximumHeight(70);
    txtProblems->setPlaceholderText(QStringLiteral("Boxes that did not go as recorded are named here."));

    auto* bottom = new QWidget(this);
    auto* grid = new QGridLayout(bottom);
    grid->setContentsMargins(0, 0, 0, 0);
    // lblTurn spans columns 1–2 of row 0; lstTurns spans rows 1–3 of column 0, beside the
    // headings, the two texts and the problems box.
    grid->addWidget(new QLabel(QStringLiteral("Turns from the first difference:"), this), 0, 0);
    grid->addWidget(lblTurn, 0, 1, 1, 2);
    grid->addWidget(lstTurns, 1, 0, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Approved"), this), 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Today"), this), 1, 2);
    grid->addWidget(txtApproved, 2, 1);
    grid->addWidget(txtToday, 2, 2);
    grid->addWidget(txtProblems, 3, 1, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 2);
    // Only row 2 stretches, so spare height goes to the two texts.
    grid->setRowStretch(2, 1);
    return bottom;
}

void frmWalkthroughs::connectCommands()
{
    // An interval of 0 fires again as soon as pending messages are handled, so ticks run back to
    // back while the window still answers between them.
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &frmWalkthroughs::tick);
    connect(cmdRunAll, &QPushButton::clicked, this, &frmWalkthroughs::cmdRunAll_Click);
    connect(cmdStop, &QPushButton::clicked, this, &frmWalkthroughs::cmdStop_Click);
    connect(cmdApprove, &QPushButton::clicked, this, &frmWalkthroughs::cmdApprove_Click);
    connect(cmdApproveAll, &QPushButton::clicked, this, &frmWalkthroughs::cmdApproveAll_Click);
    connect(cmdRename, &QPushButton::clicked, this, &frmWalkthroughs::cmdRename_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmWalkthroughs::cmdDelete_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    // showDetails takes no arguments; the item pointers of the signal are dropped.
    connect(lstWalkthroughs, &QTreeWidget::currentItemChanged, this, &frmWalkthroughs::showDetails);
    // A null item, as when the list is cleared, shows nothing; showDetails and showTurn block this
    // list's signals while they change its rows.
    connect(lstTurns, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (item)
            showTurn(item->data(TurnRole).toInt());
    });
}

frmWalkthroughs::~frmWalkthroughs() = default;

// Runs step under a StepRunner named after procedure; true only for Done, so callers leave their
// state untouched on any other outcome.
bool frmWalkthroughs::work(const QString& procedure, const std::function<void()>& step)
{
    return StepRunner(procedure).attempt(step) == StepRunner::Outcome::Done;
}

void frmWalkthroughs::setAdventure(const ConnectionPtr& cn, const QString& file)
{
    // Another file stops any run and forgets every result and the last run's ids; reopening the
    // same file keeps them and only lists again.
    if (file != m_file) {
        cmdStop_Click();
        m_results.clear();
        m_ran.clear();
        lblStatus->clear();
    }
    m_cn = cn;
    m_file = file;
    setWindowTitle(file.isEmpty() ? QStringLiteral("Walkthroughs") : QStringLiteral("Walkthroughs - ") + file);
    refresh();
}

void frmWalkthroughs::refresh()
{
    const qint64 keep = selectedId();
    QList<Walkthrough::Summary> all;
    // With no connection, a closed one, or a failed read, the list comes out empty; clear() drops
    // anything a failed read left half-filled.
    if (m_cn && m_cn->isOpen() && !work(QStringLiteral("frmWalkthroughs.refresh"), [&] { all = Walkthrough::Store::list(*m_cn); }))
        all.clear();
    // Signals stay blocked while rows are rebuilt, so showDetails runs once at the end rather than
    // on each change of current item.
    const QSignalBlocker quiet(lstWalkthroughs);
    lstWalkthroughs->clear();
    for (const Walkthrough::Summary& s : all) {
        auto* item = new QTreeWidgetItem(lstWalkthroughs);
        item->setData(NameColumn, IdRole, s.id);
        item->setText(NameColumn, oneLine(s.name));
        // The cell shows one flattened line; the tooltip holds up to 1000 characters of the name
        // as stored.
        item->setToolTip(NameColumn, s.name.left(1000));
        item->setText(TurnsColumn, QString::number(s.typedTurns));
        item->setTextAlignment(TurnsColumn, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(RecordedColumn, s.recorded.toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm")));
        // Fills the Result column from m_results, so results already known survive the rebuild.
        updateRow(s.id);
    }
    // When the kept id is no longer listed, the first row is chosen; an empty list leaves no
    // selection.
    if (!selectWalkthrough(keep) && lstWalkthroughs->topLevelItemCount() > 0)
        lstWalkthroughs->setCurrentItem(lstWalkthroughs->topLevelItem(0));
    showDetails();
}

// Text for the Result column, such as "failed at turn 3"; an id with no entry and a NotRun entry
// both read "not run".
QString frmWalkthroughs::resultText(qint64 id) const
{
    const auto it = m_results.constFind(id);
    if (it == m_results.constEnd())
        return QStringLiteral("not run");
    switch (it->state) {
    case Outcome::Passed: return QStringLiteral("passed");
    case Outcome::Failed: return QStringLiteral("failed at turn %1").arg(it->run.firstFailure());
    case Outcome::Broken: return QStringLiteral("could not be run");
    case Outcome::NotRun: break;
    }
    return QStringLiteral("not run");
}

// Finds the row by a linear scan and sets its result text and colour: green for passed, red for
// failed or broken, the palette's text colour otherwise. An id with no row is ignored.
void frmWalkthroughs::updateRow(qint64 id)
{
    for (int i = 0; i < lstWalkthroughs->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lstWalkthroughs->topLevelItem(i);
        if (item->data(NameColumn, IdRole).toLongLong() != id)
            continue;
        const auto it = m_results.constFind(id);
        const Outcome::State state = it == m_results.constEnd() ? Outcome::NotRun : it->state;
        item->setText(ResultColumn, resultText(id));
        // it is dereferenced only when the state is Broken, which is only possible when the id was
        // found.
        item->setToolTip(ResultColumn, state == Outcome::Broken ? it->error.left(1000) : QString());
        QColor colour = palette().color(QPalette::Text);
        if (state == Outcome::Passed)
            colour = QColor(0, 128, 0);
        else if (state == Outcome::Failed || state == Outcome::Broken)
            colour = QColor(192, 0, 0);
        item->setForeground(ResultColumn, colour);
        return;
    }
}

bool frmWalkthroughs::selectWalkthrough(qint64 id)
{
    for (int i = 0; i < lstWalkthroughs->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lstWalkthroughs->topLevelItem(i);
        if (item->data(NameColumn, IdRole).toLongLong() == id) {
            // Outside refresh this fires currentItemChanged and so showDetails; refresh blocks
            // that signal and calls showDetails itself.
            lstWalkthroughs->setCurrentItem(item);
            return true;
        }
    }
    return false;
}

qint64 frmWalkthroughs::selectedId() const
{
    const QTreeWidgetItem* item = lstWalkthroughs->currentItem();
    // 0 stands for no selection; the commands on a walkthrough test for it.
    return item ? item->data(NameColumn, IdRole).toLongLong() : 0;
}

frmWalkthroughs::Outcome* frmWalkthroughs::selectedOutcome()
{
    const auto it = m_results.find(selectedId());
    // The pointer points into m_results and holds only until that hash is next changed.
    return it == m_results.end() ? nullptr : &*it;
}

// ---------------------------------------------------------------- running

void frmWalkthroughs::cmdRunAll_Click()
{
    // Needs no run already going, a connection and an open file.
    if (running() || !m_cn || m_file.isEmpty())
        return;
    // Lists again first, so the queue matches what the store holds now.
    refresh();
    m_queue.clear();
    int total = 0;
    for (int i = 0; i < lstWalkthroughs->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = lstWalkthroughs->topLevelItem(i);
        const qint64 id = item->data(NameColumn, IdRole).toLongLong();
        m_queue << id;
        // Earlier results are dropped, so each row reads "not run" until its turn comes.
        m_results.remove(id);
        updateRow(id);
        // The bar counts typed turns plus one for turn 0: walkthroughs of 4 and 6 turns give a
        // total of 12. tick caps the value at the maximum, and finishRun fills the bar at the end.
        total += item->text(TurnsColumn).toInt() + 1;
    }
    // With no rows, nothing starts and the timer stays off.
    if (m_queue.isEmpty())
        return;
    m_next = 0;
    m_turnsDone = 0;
    m_ran.clear();
    prgRun->setRange(0, qMax(1, total));
    prgRun->setValue(0);
    showDetails();
    m_timer.start();
    updateCommands();
}

// Does nothing when no run is going, so setAdventure and closeEvent can call it at any time.
void frmWalkthroughs::cmdStop_Click()
{
    if (!running())
        return;
    m_timer.stop();
    // The walkthrough cut short has no result; those not reached keep none either.
    m_replay.reset();
    m_queue.clear();
    // Emptying m_ran keeps a cut-short run out of the summary and of later recounts.
    m_ran.clear();
    lblStatus->setText(QStringLiteral("Stopped."));
    updateCommands();
    // runFinished is emitted here as in finishRun, so listeners hear of a run's end both when it
    // is stopped and when it completes.
    emit runFinished();
}

// Does as much as fits in TickMs: each pass starts the next walkthrough, files one that has ended,
// or plays one step. At least one pass always runs; when the queue is used up, finishRun stops the
// timer.
void frmWalkthroughs::tick()
{
    QElapsedTimer clock;
    clock.start();
    do {
        if (!m_replay) {
            if (!startNext()) {
                finishRun();
                return;
            }
            // In a do-while, continue still tests the clock, so the time limit holds after a start
            // or a finish too.
            continue;
        }
        if (m_replay->atEnd()) {
            finishCurrent();
            continue;
        }
        m_replay->step();
        prgRun->setValue(qMin(prgRun->maximum(), ++m_turnsDone));
    } while (clock.elapsed() < TickMs);
}

// Takes ids from m_queue at m_next until one loads; each one that doesn't is filed as Broken and
// skipped. False once the queue is exhausted.
bool frmWalkthroughs::startNext()
{
    while (m_next < m_queue.size()) {
        const qint64 id = m_queue[m_next++];
        std::optional<Walkthrough::Walkthrough> w;
        QString error;
        // A file that cannot be read asks in the error box; damaged steps are this walkthrough's result.
        work(QStringLiteral("frmWalkthroughs.startNext"), [&] {
            Walkthrough::Store::Loaded loaded = Walkthrough::Store::load(*m_cn, id);
            if (loaded.ok())
                w = std::move(loaded.walkthrough);
            else
                error = loaded.reason;
        });
        // w stays empty both when the store gives a reason and when work failed; the latter leaves
        // error empty and gets the general message.
        if (!w) {
            Outcome& o = m_results[id];
            o.state = Outcome::Broken;
            o.error = error.isEmpty() ? QStringLiteral("The walkthrough could not be read.") : error;
            updateRow(id);
            continue;
        }
        lblStatus->setText(QStringLiteral("Running %1…").arg(oneLine(w->name)));
        m_current = id;
        // The replay owns the walkthrough from here; m_current names where finishCurrent files its
        // result.
        m_replay = std::make_unique<Walkthrough::Replay>(m_file, std::move(*w));
        return true;
    }
    return false;
}

// Files the replay's result under m_current: an error in the run makes it Broken, otherwise judge
// picks Passed or Failed. The replay is reset so the next pass of tick starts the next
// walkthrough.
void frmWalkthroughs::finishCurrent()
{
    Outcome& o = m_results[m_current];
    o.run = m_replay->result();
    o.unasked = m_replay->unasked();
    o.error = o.run.error;
    if (!o.error.isEmpty())
        o.state = Outcome::Broken;
    else
        judge(o);
    m_replay.reset();
    updateRow(m_current);
    if (selectedId() == m_current)
        showDetails();
}

void frmWalkthroughs::finishRun()
{
    m_timer.stop();
    prgRun->setValue(prgRun->maximum());
    // m_ran keeps the ids of the whole run, which showSummary counts again after approvals and
    // deletions.
    m_ran = m_queue;
    showSummary();
    m_queue.clear();
    updateCommands();
    showDetails();
    emit runFinished();
}

// Counts the last run's ids, with anything not Passed counting as failed, including Broken and ids
// without a result. Of 5 with 3 passed it reads "3 passed, 2 failed."; with none failing, "All 3
// passed.".
void frmWalkthroughs::showSummary()
{
    if (m_ran.isEmpty()) {
        lblStatus->clear();
        return;
    }
    int passed = 0, failed = 0;
    for (const qint64 id : std::as_const(m_ran)) {
        const auto it = m_results.constFind(id);
        if (it != m_results.constEnd() && it->state == Outcome::Passed)
            ++passed;
        else
            ++failed;
    }
    lblStatus->setText(failed ? QStringLiteral("%1 passed, %2 failed.").arg(passed).arg(failed)
                              : QStringLiteral("All %1 passed.").arg(passed));
}

void frmWalkthroughs::judge(Outcome& o)
{
    // Decides only between Passed and Failed; Broken is set where the error is known.
    o.state = o.run.passed() ? Outcome::Passed : Outcome::Failed;
}

// The places of recorded answers that no box asked for on this turn, in the order unasked holds
// them.
QList<qsizetype> frmWalkthroughs::unaskedOf(const Outcome& o, int turn)
{
    QList<qsizetype> places;
    for (const auto& [at, place] : o.unasked) {
        if (at == turn)
            places << place;
    }
    return places;
}

// Each recorded answer that no box asked for is one of the turn's problems; a turn whose
// problems are all of that kind only lost boxes, and today's play of it can be taken as it is.
bool frmWalkthroughs::approvable(const Outcome& o, const Walkthrough::TurnOutcome& t)
{
    // A text difference alone makes the turn approvable. Without one, every problem must be an
    // unasked answer: 2 problems with 2 unasked places qualify, but 2 problems with 1 do not.
    if (t.approved != t.actual)
        return true;
    return !t.problems.isEmpty() && t.problems.size() == unaskedOf(o, t.turn).size();
}

// Takes today's text into the outcome held in memory. The turn's problems and unasked entries are
// cleared only when they all match, so a turn with any other kind of problem still fails after its
// text is taken.
void frmWalkthroughs::takeToday(Outcome& o, Walkthrough::TurnOutcome& t)
{
    t.approved = t.actual;
    const QList<qsizetype> gone = unaskedOf(o, t.turn);
    if (gone.isEmpty() || gone.size() != t.problems.size())
        return;
    t.problems.clear();
    // Every unasked entry of this turn goes, so unaskedOf now returns none for it.
    o.unasked.removeIf([&t](const std::pair<int, qsizetype>& u) { return u.first == t.turn; });
}

// ---------------------------------------------------------------- the failure view

void frmWalkthroughs::clearTurn()
{
    // -1 means no turn is shown, which keeps Approve disabled.
    m_shownTurn = -1;
    lblTurn->clear();
    for (QPlainTextEdit* t : {txtApproved, txtToday, txtProblems}) {
        t->clear();
        t->setExtraSelections({});
    }
}

// Rebuilds the lower pane: empty during a run or with no result, the error for Broken, and for
// Failed a row for each turn from the first failure on, with the first red row shown.
void frmWalkthroughs::showDetails()
{
    const QSignalBlocker quiet(lstTurns);
    lstTurns->clear();
    clearTurn();
    const Outcome* o = selectedOutcome();
    if (!o || running()) {
        updateCommands();
        return;
    }
    if (o->state == Outcome::Broken) {
        txtProblems->setPlainText(o->error);
    } else if (o->state == Outcome::Failed) {
        const int first = o->run.firstFailure();
        int firstRow = -1;
        for (const Walkthrough::TurnOutcome& t : o->run.turns) {
            // Turns before firstFailure are not listed; turns that pass after it are listed in the
            // normal colour.
            if (t.turn < first)
                continue;
            QString caption = turnCaption(t);
            // "boxes differ" wins when the text differs as well, so a turn with both shows only
            // that.
            if (!t.problems.isEmpty())
                caption += QStringLiteral(" - boxes differ");
            else if (t.approved != t.actual)
                caption += QStringLiteral(" - text differs");
            auto* item = new QListWidgetItem(caption, lstTurns);
            item->setData(TurnRole, t.turn);
            if (!t.passed()) {
                item->setForeground(QColor(192, 0, 0));
                if (firstRow < 0)
                    firstRow = lstTurns->count() - 1;
            }
        }
        if (firstRow >= 0) {
            lstTurns->setCurrentRow(firstRow);
            // showTurn is called directly because this list's signals stay blocked for the whole
            // method.
            showTurn(lstTurns->item(firstRow)->data(TurnRole).toInt());
        }
    }
    updateCommands();
}

// Shows one turn of a Failed outcome; false when the selection has no Failed outcome, the turn
// comes before the first failure, or no such turn was recorded.
bool frmWalkthroughs::showTurn(int turn)
{
    const Outcome* o = selectedOutcome();
    if (!o || o->state != Outcome::Failed || turn < o->run.firstFailure())
        return false;
    for (const Walkthrough::TurnOutcome& t : o->run.turns) {
        if (t.turn != turn)
            continue;
        m_shownTurn = turn;
        QString state;
        // A turn with differing text gets no suffix; the marked lines show the difference.
        if (t.passed())
            state = QStringLiteral(": the same as approved");
        else if (t.approved == t.actual)
            state = QStringLiteral(": the same text, but a box did not go as recorded");
        lblTurn->setText(turnCaption(t) + state);
        // Each side comes back as lines with a changed flag per line, which showSide marks.
        const Walkthrough::LineDiff diff = Walkthrough::diffLines(t.approved, t.actual);
        showSide(txtApproved, diff.approved, diff.approvedChanged);
        showSide(txtToday, diff.actual, diff.actualChanged);
        txtProblems->setPlainText(t.problems.join(u'\n'));
        // Keeps the list's row in step when the turn was chosen from elsewhere; the blocker stops
        // the list's handler from calling showTurn again.
        for (int row = 0; row < lstTurns->count(); ++row) {
            if (lstTurns->item(row)->data(TurnRole).toInt() == turn && lstTurns->currentRow() != row) {
                const QSignalBlocker quiet(lstTurns);
                lstTurns->setCurrentRow(row);
            }
        }
        // Approve depends on m_shownTurn, which has just changed.
        updateCommands();
        return true;
    }
    return false;
}

// The marked block numbers, each once: showSide puts two marks on every changed block, so marks on
// blocks 2, 2, 5, 5 give 2, 5.
QList<int> frmWalkthroughs::markedLines(const QPlainTextEdit* side) const
{
    QList<int> lines;
    for (const QTextEdit::ExtraSelection& mark : side->extraSelections()) {
        const int line = mark.cursor.block().blockNumber();
        if (lines.isEmpty() || lines.last() != line)
            lines << line;
    }
    return lines;
}

// Sets each command from the current state: nothing that changes walkthroughs during a run;
// Approve for a shown turn that approvable accepts; Approve All when any turn of a Failed outcome
// is approvable.
void frmWalkthroughs::updateCommands()
{
    const bool busy = running();
    const bool any = lstWalkthroughs->topLevelItemCount() > 0;
    const qint64 id = selectedId();
    const auto it = m_results.constFind(id);
    // it is dereferenced below only when failed is true, which means it was found.
    const bool failed = !busy && it != m_results.constEnd() && it->state == Outcome::Failed;
    bool turnApprovable = false, anyApprovable = false;
    if (failed) {
        for (const Walkthrough::TurnOutcome& t : it->run.turns) {
            const bool a = approvable(*it, t);
            anyApprovable = anyApprovable || a;
            if (t.turn == m_shownTurn)
                turnApprovable = a;
        }
    }
    cmdRunAll->setEnabled(!busy && any && m_cn);
    cmdStop->setEnabled(busy);
    cmdApprove->setEnabled(turnApprovable);
    // Approving takes texts and lets go of boxes that no longer come; a box that comes where
    // none was recorded needs a new recording.
    cmdApproveAll->setEnabled(anyApprovable);
    cmdRename->setEnabled(!busy && id != 0);
    cmdDelete->setEnabled(!busy && id != 0);
}

// ---------------------------------------------------------------- approving, renaming, deleting

void frmWalkthroughs::cmdApprove_Click()
{
    Outcome* o = selectedOutcome();
    const qint64 id = selectedId();
    if (running() || !o || o->state != Outcome::Failed || m_shownTurn < 0)
        return;
    const int turn = m_shownTurn;
    for (Walkthrough::TurnOutcome& t : o->run.turns) {
        if (t.turn != turn)
            continue;
        if (!approvable(*o, t))
            return;
        const QList<qsizetype> gone = unaskedOf(*o, turn);
        // The places are dropped only when every problem is unasked, the same rule as takeToday;
        // otherwise the recorded answers stay.
        const QList<qsizetype> drop = gone.size() == t.problems.size() ? gone : QList<qsizetype>();
        if (!work(QStringLiteral("cmdApprove_Click"),
                  [&] { Walkthrough::Store::approveTurn(*m_cn, id, turn, t.actual, drop); }))
            return;
        takeToday(*o, t);
        break;
    }
    // A walkthrough with another turn still failing remains Failed.
    judge(*o);
    updateRow(id);
    showSummary();
    showDetails();
}

void frmWalkthroughs::cmdApproveAll_Click()
{
    Outcome* o = selectedOutcome();
    const qint64 id = selectedId();
    // Checking the button's state refuses the call when no turn is approvable.
    if (running() || !o || o->state != Outcome::Failed || !cmdApproveAll->isEnabled())
        return;
    const QString name = lstWalkthroughs->currentItem()->text(NameColumn);
    if (Prompts::msgBox(QStringLiteral("Accept today's text for every turn of the walkthrough \"%1\"?").arg(name),
                        Prompts::Buttons::YesNo, Prompts::Icon::Question, QStringLiteral("Approve All"), 2)
        != Prompts::Yes)
        return;
    QStringList texts;
    QList<std::pair<int, qsizetype>> drop;
    // One text per turn in run order, including turns that already pass; (turn, place) pairs are
    // dropped only from turns whose problems are all unasked.
    for (const Walkthrough::TurnOutcome& t : std::as_const(o->run.turns)) {
        texts << t.actual;
        const QList<qsizetype> gone = unaskedOf(*o, t.turn);
        if (!gone.isEmpty() && gone.size() == t.problems.size()) {
            for (const qsizetype place : gone)
                drop.append({t.turn, place});
        }
    }
    if (!work(QStringLiteral("cmdApproveAll_Click"), [&] { Walkthrough::Store::approveAll(*m_cn, id, texts, drop); }))
        return;
    for (Walkthrough::TurnOutcome& t : o->run.turns)
        takeToday(*o, t);
    judge(*o);
    updateRow(id);
    showSummary();
    showDetails();
}

// Reads the list again for the full stored name, since the cell holds a flattened cut, then asks
// for a new one and renames through the store.
void frmWalkthroughs::cmdRename_Click()
{
    const qint64 id = selectedId();
    if (running() || id == 0 || !m_cn)
        return;
    QString name;
    // If this read fails, the list is empty and the name offered is empty.
    for (const Walkthrough::Summary& s : [&] {
             QList<Walkthrough::Summary> all;
             work(QStringLiteral("cmdRename_Click"), [&] { all = Walkthrough::Store::list(*m_cn); });
             return all;
         }()) {
        if (s.id == id)
            name = s.name;
    }
    const QString old = name;
    const std::optional<QString> asked = Walkthrough::askName(
        *m_cn, {QStringLiteral("New name of the walkthrough \"%1\":").arg(oneLine(old)), QStringLiteral("Rename Walkthrough"),
                QStringLiteral("cmdRename_Click"), name, id});
    // Cancelling, or giving back the same name, changes nothing.
    if (!asked || *asked == old)
        return;
    name = *asked;
    if (!work(QStringLiteral("cmdRename_Click"), [&] { Walkthrough::Store::rename(*m_cn, id, name); }))
        return;
    // The list is rebuilt to show the new name; the selection stays on the same id.
    refresh();
}

void frmWalkthroughs::cmdDelete_Click()
{
    const qint64 id = selectedId();
    if (running() || id == 0 || !m_cn)
        return;
    // The prompt names the walkthrough as the cell shows it, in one line.
    const QString name = lstWalkthroughs->currentItem()->text(NameColumn);
    if (Prompts::msgBox(QStringLiteral("Delete the walkthrough \"%1\"?").arg(name), Prompts::Buttons::YesNo,
                        Prompts::Icon::Question, QStringLiteral("Delete Walkthrough"), 2)
        != Prompts::Yes)
        return;
    if (!work(QStringLiteral("cmdDelete_Click"), [&] { Walkthrough::Store::remove(*m_cn, id); }))
        return;
    m_results.remove(id);
    // If it was part of the last run, the summary is counted again without it.
    if (m_ran.removeAll(id) && !running())
        showSummary();
    // The deleted row is gone, so refresh moves the selection to the first row.
    refresh();
}

void frmWalkthroughs::closeEvent(QCloseEvent* event)
{
    // Stops any run first, so the timer doesn't go on playing behind a closed window and listeners
    // get runFinished.
    cmdStop_Click();
    QWidget::closeEvent(event);
}

void frmWalkthroughs::keyPressEvent(QKeyEvent* event)
{
    // Keys that EscapeCloses::closeOnEscape doesn't take go on to QWidget's handling.
    if (!EscapeCloses::closeOnEscape(*this, event))
        QWidget::keyPressEvent(event);
}
