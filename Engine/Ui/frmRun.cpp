/*
 * Implements the authoring program's story window on top of StoryWindow: the Adventure menu, the
 * solution and flags windows, and recording and replaying walkthroughs. While recording, a
 * WalkthroughRecorder stands in as the prompts host. startAfresh restarts the adventure under a
 * fixed seed with the opening as turn 0, eventFilter brackets each Enter with beginTurn and
 * endTurn, and the story and chooser overrides feed the recorder. mnuStopRecording_Click replays
 * the recording in Record mode and ends the recording only after storing it. playScript types a
 * script the same way, answering boxes from its "?" lines through a LineAnswers host set up for
 * each turn.
 */
#include "Engine/Ui/frmRun.h"

#include "Platform/QtText.h"
#include "Engine/DesktopStore.h"

#include "Engine/Ui/frmDebug.h"
#include "Engine/Ui/frmPlaySolution.h"
#include "Engine/Ui/WalkthroughRecorder.h"
#include "Common/StepRunner.h"
#include "Engine/Ui/AskName.h"
#include "Walkthrough/AnswerNotation.h"
#include "Walkthrough/Replay.h"
#include "Walkthrough/WalkthroughStore.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

frmRun::frmRun(QWidget* parent) : StoryWindow(EngineSettings::ide(), parent)
{
    // 8775 by 6285 twips, centred.
    resize(8775 / 15, 6285 / 15);
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());

    mnu_adv = menuBar()->addMenu(QStringLiteral("&Adventure"));
    mnuLoadScrivo = mnu_adv->addAction(QStringLiteral("Load Tale&weave Adventure"));
    mnuSaveGame = mnu_adv->addAction(QStringLiteral("&Save Game"));
    mnuLoad = mnu_adv->addAction(QStringLiteral("&Load Saved Game"));
    mnuWrapText = mnu_adv->addAction(QStringLiteral("&Wrap Text"));
    mnuWrapText->setCheckable(true);
    mnuWrapText->setVisible(false);
    mnu_adv->addSeparator();
    mnuDebug = mnu_adv->addAction(QStringLiteral("&Debug Adventure"));
    cmdDebugNext = mnu_adv->addAction(QStringLiteral("&Debug Next Instruction"));
    cmdDebugNext->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    mnuShowFlags = mnu_adv->addAction(QStringLiteral("&Show Flags"));
    mnu_adv->addSeparator();
    mnuRecordWalkthrough = mnu_adv->addAction(QStringLiteral("&Record Walkthrough"));
    mnuStopRecording = mnu_adv->addAction(QStringLiteral("S&top Recording"));
    mnuWalkthroughs = mnu_adv->addAction(QStringLiteral("Wal&kthroughs…"));
    mnu_adv->addSeparator();
    mnuExit = mnu_adv->addAction(QStringLiteral("Exit"));
    mnuExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    addStoryMenus();

    // A menu command may end the session (the window closed while it waited); that ends here.
    connect(mnuLoadScrivo, &QAction::triggered, this,
            [this] { storyWork([this] { engine().mnuLoadScrivo_Click(); }); });
    connect(mnuSaveGame, &QAction::triggered, this, [this] { storyWork([this] { engine().mnuSaveGame_Click(); }); });
    connect(mnuLoad, &QAction::triggered, this, [this] { storyWork([this] { engine().mnuLoad_Click(); }); });
    // Wrap Text runs outside storyWork. Its check mark is read back from the engine rather than
    // toggled, so it matches whatever mnuWrapText_Click set.
    connect(mnuWrapText, &QAction::triggered, this, [this] {
        engine().mnuWrapText_Click();
        mnuWrapText->setChecked(engine().bWrapText);
    });
    connect(mnuDebug, &QAction::triggered, this, &frmRun::mnuDebug_Click);
    connect(cmdDebugNext, &QAction::triggered, this, &frmRun::cmdDebugNext_Click);
    connect(mnuShowFlags, &QAction::triggered, this, &frmRun::mnuShowFlags_Click);
    connect(mnuExit, &QAction::triggered, this, &QWidget::close);
    connect(mnuRecordWalkthrough, &QAction::triggered, this, &frmRun::mnuRecordWalkthrough_Click);
    connect(mnuStopRecording, &QAction::triggered, this, &frmRun::mnuStopRecording_Click);
    connect(mnuWalkthroughs, &QAction::triggered, this, &frmRun::walkthroughsRequested);
    // Refreshed each time the menu opens, because a turn, a recording or a script may have changed
    // the state since the last refresh.
    connect(mnu_adv, &QMenu::aboutToShow, this, &frmRun::enableRecordingCommands);

    m_caption = windowTitle();
    engine().Form_Load();
    enableRecordingCommands();
}

frmRun::~frmRun()
{
    // The recorder hands the prompts back before the window goes.
    endRecording();
}

void frmRun::LoadScrivoGame(const QString& sFilename)
{
    storyWork([&] { engine().LoadScrivoGame(Core::fromQString(sFilename)); });
    // Loading another adventure changes whether recording is possible, so the commands are
    // refreshed.
    enableRecordingCommands();
}

void frmRun::mnuDebug_Click()
{
    // An earlier solution window stays open; only the newest is replayed.
    frmSolution = new frmPlaySolution(this, this);
    // Each save sends both signals: walkthroughsChanged receives only the file, and
    // walkthroughStored receives the file and the name.
    connect(frmSolution, &frmPlaySolution::walkthroughSaved, this, &frmRun::walkthroughsChanged);
    connect(frmSolution, &frmPlaySolution::walkthroughSaved, this, &frmRun::walkthroughStored);
    frmSolution->show();
}

void frmRun::cmdDebugNext_Click()
{
    // Without a solution window, CTRL-T does nothing.
    if (!frmSolution)
        return;
    frmSolution->cmdNext_Click();
    // The command is only put in place: the player runs it with Enter.
    if (txtInput->isEnabled())
        txtInput->setFocus();
}

void frmRun::mnuShowFlags_Click()
{
    storyWork([this] { engine().ShowDebugInfo(true); });
}

frmDebug* frmRun::flagsWindow() const
{
    // A flags window that was closed but not yet deleted is not visible, so it counts as absent.
    return m_flags && m_flags->isVisible() ? m_flags.data() : nullptr;
}

void frmRun::showFlagsWindow(const QString& report)
{
    // A closed flags window is unloaded (perhaps not yet deleted): a new one takes its place.
    if (!flagsWindow()) {
        m_flags = new frmDebug(this);
        m_flags->show();
    }
    m_flags->setReport(report);
    // repaint paints at once instead of waiting for the event loop.
    m_flags->repaint();
}

void frmRun::closeFlagsWindow()
{
    if (m_flags)
        m_flags->close();
}

// ---------------------------------------------------------------- recording walkthroughs

void frmRun::enableRecordingCommands()
{
    const bool idle = !engine().turnRunning();
    const bool playing = !engine().sAdventureFile.isEmpty() && DesktopStore::connectionOf(engine());
    // Recording can start only between turns, with an adventure loaded from a connection, no
    // recording under way and no script playing. Stopping is allowed only between turns.
    mnuRecordWalkthrough->setEnabled(idle && playing && !recording() && !m_playingScript);
    mnuStopRecording->setEnabled(idle && recording());
    // Work outside a turn cannot be played again: no other adventure, no menu save or restore.
    for (QAction* a : {mnuLoadScrivo, mnuSaveGame, mnuLoad})
        a->setEnabled(!recording());
    updateUndoCommand();
}

void frmRun::endRecording()
{
    if (!m_recorder)
        return;
    // The recorder goes first, handing the prompts back. Then the seed is freed, command echo
    // returns and the caption loses its mark.
    m_recorder.reset();
    freeRandomSeed();
    holdCommandEcho(false);
    showCaption();
}

void frmRun::setCaption(const QString& caption)
{
    m_caption = caption;
    showCaption();
}

void frmRun::showCaption()
{
    // Example: the caption "Cave" shows as "Cave  [Recording]".
    setWindowTitle(recording() ? m_caption + QStringLiteral("  [Recording]") : m_caption);
}

void frmRun::mnuRecordWalkthrough_Click()
{
    if (recording() || m_playingScript || engine().turnRunning() || engine().sAdventureFile.isEmpty())
        return;
    // The adventure starts again as the replay's fresh engine starts it: the opening is turn 0.
    m_recorder = std::make_unique<WalkthroughRecorder>(RecordingSeed);
    holdCommandEcho(true);
    showCaption();
    startAfresh(Core::toQString(engine().sAdventureFile), RecordingSeed, [this] { m_recorder->beginTurn(QString()); });
    // Checked again because the load runs inside storyWork, where messages run and a close can end
    // the recording.
    if (m_recorder)
        m_recorder->endTurn();
    setInputText(QString());
    enableRecordingCommands();
}

void frmRun::startAfresh(const QString& file, quint32 seed, const std::function<void()>& opening)
{
    StoryEngine& e = engine();
    // The seed is fixed before anything runs, so the restart draws the same random numbers as a
    // replay with that seed.
    fixRandomSeed(seed);
    if (e.bDebugWindow)
        closeFlagsWindow();
    e.ClearScreen();
    // The opening callback runs after ClearScreen and before Form_Load and the load, so everything
    // the restart prints falls inside it.
    if (opening)
        opening();
    e.Form_Load();
    storyWork([&] { e.LoadScrivoGame(Core::fromQString(file)); });
}

namespace {

// The answers of one typed line of a script. It stands in front of the prompts host for the
// line's turn: a box this window shows takes the next answer when that answer fits it, and is
// not shown; any other box goes on to the host it replaced.
class LineAnswers final : public Prompts::Host {
    // The helpers come first: the boxes below return what `forward` deduces.

    // The next answer, when the box is this window's and the answer fits it.
    template <typename Fits>
    std::optional<Walkthrough::BoxAnswer> take(Fits&& fits)
    {
        // Only boxes owned by this window take answers. A box of another window, or an answer that
        // does not fit the box, leaves the queue untouched, and answers left untaken count as
        // unused.
        if (m_queued.isEmpty() || Prompts::owner() != m_window || !fits(m_queued.first()))
            return std::nullopt;
        return m_queued.takeFirst();
    }
    template <typename F>
    auto forward(F&& ask)
    {
        if (m_previous)
            return ask(*m_previous);
        // With no host before this one, the fallback answers: it is what host() gives with none.
        Prompts::setHost(nullptr);
        auto answer = ask(Prompts::host());
        // This host is put back straight after the fallback answers, so later boxes of the same
        // turn still come here.
        Prompts::setHost(this);
        return answer;
    }

public:
    // setHost returns the host this one replaces. It is kept for forwarding and put back by the
    // destructor.
    LineAnswers(const QObject* window, const QStringList& lines) : m_window(window), m_previous(Prompts::setHost(this))
    {
        for (const QString& line : lines)
            if (const auto a = Walkthrough::parseAnswer(line))
                m_queued << *a;
        // Lines that parseAnswer cannot read are counted here. Example: three lines with one
        // unreadable give two queued answers and m_unreadable of 1.
        m_unreadable = int(lines.size() - m_queued.size());
    }
    ~LineAnswers() override
    {
        // The old host is restored only while this one is still current, so a host installed on
        // top later is left in place.
        if (&Prompts::host() == this)
            Prompts::setHost(m_previous);
    }
    LineAnswers(const LineAnswers&) = delete;
    LineAnswers& operator=(const LineAnswers&) = delete;

    int unused() const { return int(m_queued.size()) + m_unreadable; }

    Prompts::Answer message(const Prompts::MessageBox& box) override
    {
        const QList<Prompts::Answer> answers = Prompts::buttonAnswers(box.buttons);
        if (const auto a = take([&](const Walkthrough::BoxAnswer& next) {
                // A Button answer fits when the box offers that button. A Cancel answer fits when
                // the box offers Cancel, which is then returned.
                return (next.kind == Walkthrough::BoxAnswer::Button && answers.contains(next.button))
                    || (next.kind == Walkthrough::BoxAnswer::Cancel && answers.contains(Prompts::Cancel));
            }))
            return a->kind == Walkthrough::BoxAnswer::Cancel ? Prompts::Cancel : a->button;
        return forward([&](Prompts::Host& h) { return h.message(box); });
    }
    std::optional<QString> input(const Prompts::InputBox& box) override
    {
        if (const auto a = take([](const Walkthrough::BoxAnswer& next) {
                return next.kind == Walkthrough::BoxAnswer::Text || next.kind == Walkthrough::BoxAnswer::Cancel;
            }))
            return a->kind == Walkthrough::BoxAnswer::Text ? std::optional<QString>(a->text) : std::nullopt;
        return forward([&](Prompts::Host& h) { return h.input(box); });
    }
    std::optional<QString> file(const Prompts::FileDialog& dialog) override
    {
        // Files, colours, fonts and dialogs never take queued answers and always go to the earlier
        // host.
        return forward([&](Prompts::Host& h) { return h.file(dialog); });
    }
    std::optional<QColor> colour(const QColor& initial, const QString& title) override
    {
        return forward([&](Prompts::Host& h) { return h.colour(initial, title); });
    }
    std::optional<QFont> font(const QFont& initial, const QString& title) override
    {
        return forward([&](Prompts::Host& h) { return h.font(initial, title); });
    }
    int exec(QDialog& dialog) override
    {
        return forward([&](Prompts::Host& h) { return h.exec(dialog); });
    }

private:
    const QObject* m_window;
    Prompts::Host* m_previous;
    QList<Walkthrough::BoxAnswer> m_queued;
    int m_unreadable = 0;
};

} // namespace

frmRun::ScriptPlay frmRun::playScript(const QString& file, const QStringList& script, const QStringList& openingAnswers)
{
    ScriptPlay play;
    // Typed lines are counted before any check, so play.lines is filled in even when the play does
    // not start.
    for (const QString& line : script)
        if (!line.startsWith(u'?'))
            ++play.lines;
    // A wait of the opening or of a turn lets messages run, and another play could start there.
    if (m_playingScript || engine().turnRunning() || file.isEmpty())
        return play;
    // Cancel, or a Yes whose store fails, stops the play. A No lets endRecording below drop the
    // recording without storing it.
    if (!mayEndRecording(QStringLiteral("A walkthrough is being recorded. Store it before the path is played?"),
                         QStringLiteral("Play Path")))
        return play;
    endRecording();
    play.started = true;
    m_playingScript = true;
    holdCommandEcho(true);
    {
        // The opening's answers serve only the restart; the scope removes this host before the
        // first line is typed.
        const LineAnswers given(this, openingAnswers);
        startAfresh(file, RecordingSeed);
        play.unused += given.unused();
    }
    QStringList answers;
    for (const QString& line : script) {
        // "?" lines gather until the next typed line and belong to that line's turn. For look, a
        // "?" line, then n, the "?" line answers a box of n's turn.
        if (line.startsWith(u'?')) {
            answers << line;
            continue;
        }
        StoryEngine& e = engine();
        // The script stops once the window or session is gone, the game is over or quitting, or no
        // adventure is loaded. Later lines are never typed.
        if (windowClosed() || e.sessionEnded() || e.bGameOver || e.bQuitting || e.sAdventureFile.isEmpty())
            break;
        setInputText(line);
        {
            const LineAnswers given(this, answers);
            // The line is put into the input and run through the engine's key handler inside
            // storyWork, as a typed line would be.
            storyWork([&] {
                int key = 13;
                e.txtInput_KeyPress(key);
            });
            play.unused += given.unused();
        }
        answers.clear();
        ++play.typed;
    }
    // "?" lines gathered after the last typed line never had a turn to answer, so they count as
    // unused.
    play.unused += int(answers.size());
    // Echo, seed and the playing flag are restored only here. The early returns above happen
    // before any of them is changed.
    holdCommandEcho(false);
    freeRandomSeed();
    m_playingScript = false;
    enableRecordingCommands();
    return play;
}

void frmRun::mnuStopRecording_Click()
{
    if (!recording() || engine().turnRunning())
        return;
    const ConnectionPtr cn = DesktopStore::connectionOf(engine());
    const QString file = Core::toQString(engine().sAdventureFile);
    // With no connection or no adventure there is nowhere to store, so the recording is dropped
    // unstored.
    if (!cn || file.isEmpty()) {
        endRecording();
        enableRecordingCommands();
        return;
    }
    // A cancelled name goes on recording: nothing recorded is lost.
    const std::optional<QString> asked = Walkthrough::askName(
        *cn, {QStringLiteral("Name of the walkthrough:"), QStringLiteral("Stop Recording"), QStringLiteral("mnuStopRecording_Click")});
    if (!asked)
        return;
    const QString name = *asked;

    Walkthrough::Walkthrough shown;
    shown.name = name;
    shown.seed = m_recorder->seed();
    shown.turns = m_recorder->turns();

    // The approved texts are the replay's, so the walkthrough passes as stored. Until it is
    // stored the recording goes on, so a failure loses nothing: Stop Recording can be tried again.
    Walkthrough::Replay replay(file, shown, Walkthrough::Replay::Mode::Record);
    setBusy(true);
    const Walkthrough::RunResult& result = replay.runToEnd();
    setBusy(false);
    // On a replay error the recorder stays in place, and Stop Recording can be tried again.
    if (!result.error.isEmpty()) {
        Prompts::msgBox(QStringLiteral("The walkthrough could not be played again, so it was not stored; "
                                       "the recording goes on.\n%1").arg(result.error),
                        Prompts::Buttons::OkOnly, Prompts::Icon::Critical, QStringLiteral("Stop Recording"));
        return;
    }
    Walkthrough::Walkthrough w = replay.played();
    QStringList notes = replay.warnings();
    int differs = -1;
    for (const Walkthrough::TurnOutcome& t : result.turns) {
        if (!t.problems.isEmpty()) {
            notes << QStringLiteral("Turn %1 and after could not be played again: %2").arg(t.turn).arg(t.problems.join(u' '));
            // The first turn with problems cuts the stored walkthrough to the turns before it.
            // Problems at turn 4 keep turns 0 to 3.
            w.turns.resize(t.turn);
            break;
        }
        // differs holds the first turn whose replayed text differs from the text the window
        // showed. Turns beyond the recording are not compared.
        if (differs < 0 && t.turn < shown.turns.size() && t.actual != shown.turns[t.turn].approved)
            differs = t.turn;
    }
    w.name = name;
    w.recorded = w.approved = QDateTime::currentDateTimeUtc();
    // If the store fails, the function returns with the recording still going.
    if (StepRunner(QStringLiteral("mnuStopRecording_Click")).attempt([&] { Walkthrough::Store::add(*cn, w); })
        != StepRunner::Outcome::Done)
        return;
    // The recording ends only once the walkthrough is stored.
    endRecording();
    enableRecordingCommands();
    emit walkthroughsChanged(file);
    emit walkthroughStored(file, name);
    // Prepended so that the difference note is read before the replay's warnings.
    if (differs >= 0)
        notes.prepend(QStringLiteral("The replay printed other text than this window showed, first at turn %1 "
                                     "(a timed wait, perhaps); the replay's text is approved.")
                          .arg(differs));
    if (!notes.isEmpty())
        Prompts::msgBox(QStringLiteral("The walkthrough \"%1\" was stored.\n\n%2").arg(name, notes.join(u'\n')),
                        Prompts::Buttons::OkOnly, Prompts::Icon::Information, QStringLiteral("Stop Recording"));
}

bool frmRun::eventFilter(QObject* watched, QEvent* event)
{
    // A line typed while recording is a turn, unless the engine would not take it.
    if (m_recorder && watched == txtInput && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Y counts only while the game is over. The recorder is closed before the key reaches the
        // story window, so the restarted game's turns are not kept.
        if (key == Qt::Key_Y && engine().bGameOver && !m_recorder->closed()) {
            // "Another go" starts the adventure again, which a replay does not: the walkthrough
            // ends with the game.
            m_recorder->close();
            const bool used = StoryWindow::eventFilter(watched, event);
            Prompts::msgBox(QStringLiteral("The adventure started again, so the walkthrough ends where the game ended. "
                                           "Use Stop Recording to store it."),
                            Prompts::Buttons::OkOnly, Prompts::Icon::Information, QStringLiteral("Record Walkthrough"));
            return used;
        }
        // Only an Enter between turns, with the session alive and the recorder open, starts a kept
        // turn. Any other key goes on unrecorded.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !engine().turnRunning() && !engine().sessionEnded()
            && !m_recorder->closed()) {
            // The input text is read before the story window handles the key and takes the line.
            m_recorder->beginTurn(txtInput->text());
            const bool used = StoryWindow::eventFilter(watched, event);
            // Checked again because handling the key runs the turn, and the recording can end
            // during it.
            if (m_recorder)
                m_recorder->endTurn();
            return used;
        }
    }
    return StoryWindow::eventFilter(watched, event);
}

bool frmRun::mayEndRecording(const QString& question, const QString& title)
{
    // With no recording, or with a turn running, it answers true without asking.
    if (!m_recorder || engine().turnRunning())
        return true;
    const Prompts::Answer a = Prompts::msgBox(question, Prompts::Buttons::YesNoCancel, Prompts::Icon::Question, title);
    if (a == Prompts::Cancel)
        return false;
    if (a == Prompts::Yes) {
        // Yes tries to store the recording through the usual Stop Recording path.
        mnuStopRecording_Click();
        // A cancelled name or a failed store keeps the recording.
        if (m_recorder)
            return false;
    }
    // A No answers true without storing, so the caller's endRecording drops the recording.
    return true;
}

void frmRun::closeEvent(QCloseEvent* event)
{
    if (!mayEndRecording(QStringLiteral("A walkthrough is being recorded. Store it before the window closes?"),
                         QStringLiteral("Record Walkthrough"))) {
        event->ignore();
        return;
    }
    StoryWindow::closeEvent(event);
    // The base class may refuse the close. The recording ends only when the close is accepted.
    if (event->isAccepted())
        endRecording();
}

void frmRun::storyAppended(const QString& added)
{
    StoryWindow::storyAppended(added);
    // The base window shows the text first, and the recorder gets the same text after it.
    if (m_recorder)
        m_recorder->storyAppended(added);
}

void frmRun::storyTruncated(qsizetype removed, QStringView whole)
{
    StoryWindow::storyTruncated(removed, whole);
    if (m_recorder)
        m_recorder->storyTruncated(removed);
}

void frmRun::showSavedGameChooser(const QStringList& names)
{
    StoryWindow::showSavedGameChooser(names);
    // The base shows the chooser first, and the recorder notes it after, so it reads the answer
    // once the turn goes on.
    if (m_recorder)
        m_recorder->chooserShown();
}
