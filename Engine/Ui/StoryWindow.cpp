#include "Engine/Ui/StoryWindow.h"

#include "Common/Registry.h"
#include "Engine/Ui/WindowPlace.h"
#include "Common/StepRunner.h"
#include "Platform/QtText.h"
#include "Common/Format/FileReplacing.h"
#include "Engine/DesktopStore.h"
#include "Engine/SavedGameCommands.h"
#include "Engine/Transcript.h"
#include "Engine/Ui/frmLoadGame.h"
#include "Engine/Ui/frmStorySoFar.h"
#include "Platform/ProgramEnd.h"
#include "Platform/Speech.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QResizeEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace {

// The engine keeps CR LF line breaks; the text box shows plain lines.
QString shown(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

// The story box: a reader at the end of the story keeps the newest text in view while the
// box changes size (a plain text box keeps its top line instead).
class StoryBox final : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QScrollBar* bar = verticalScrollBar();
        const bool atEnd = bar->value() == bar->maximum();
        QPlainTextEdit::resizeEvent(event);
        if (atEnd)
            bar->setValue(bar->maximum());
    }
};

// Where the platform has no accessibility at all (offscreen), Qt passes no event on, and an
// installed update handler hears ours instead: that is how the announcements are checked
// without a screen reader.
void toUpdateHandler(QAccessibleEvent& event)
{
    const QAccessible::UpdateHandler handler = QAccessible::installUpdateHandler(nullptr);
    QAccessible::installUpdateHandler(handler);
    if (handler && event.accessibleInterface())
        handler(&event);
}

// Announces a change of the story box. While a screen reader is active the box's own text
// control reports every change of its document with just such an event, so ours is not sent
// again (it would be read twice).
void announce(QAccessibleEvent& event)
{
    if (!QAccessible::isActive())
        toUpdateHandler(event);
}

// Sends an event to screen readers, or to the update handler where there are none.
void sendAlways(QAccessibleEvent& event)
{
    if (QAccessible::isActive())
        QAccessible::updateAccessibility(&event);
    else
        toUpdateHandler(event);
}

// Each turn's new text, for screen readers. A screen reader reads out the text changes of the
// control that has the focus, and the player types in the command line, so the story box's
// own changes go unheard; a notification that appears is read out wherever it is (it is how
// desktop notices reach the player). This object shows one for each turn's new text. It
// stays out of the window's tree of controls, so the text is not found twice when the
// player reads the window.
class StoryNews final : public QObject {
public:
    using QObject::QObject;
    QString text;
};

class StoryNewsAccessible final : public QAccessibleObject {
public:
    explicit StoryNewsAccessible(StoryNews* news) : QAccessibleObject(news) {}
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(object()->parent()); }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.readOnly = true;
        return s;
    }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? static_cast<StoryNews*>(object())->text : QString();
    }
};

QAccessibleInterface* storyNewsFactory(const QString&, QObject* object)
{
    if (auto* news = dynamic_cast<StoryNews*>(object))
        return new StoryNewsAccessible(news);
    return nullptr;
}

} // namespace

StoryWindow::StoryWindow(const EngineSettings& settings, QWidget* parent)
    : QMainWindow(parent), m_engine(*this, settings), m_rng(quint32(QDateTime::currentMSecsSinceEpoch()))
{
    auto* central = new QWidget(this);
    txtLocation = new StoryBox(central);
    txtLocation->setReadOnly(true);
    txtLocation->setFrameShape(QFrame::NoFrame);
    txtLocation->setObjectName(QStringLiteral("txtLocation"));
    lblPrompt = new QLabel(QStringLiteral(">"), central);
    lblPrompt->setAutoFillBackground(true);
    QFont promptFont(QStringLiteral("MS Sans Serif"));
    promptFont.setPointSizeF(8.25);
    promptFont.setBold(true);
    lblPrompt->setFont(promptFont);
    txtInput = new QLineEdit(central);
    txtInput->setFrame(false);
    txtInput->setObjectName(QStringLiteral("txtInput"));
    QFont inputFont(QStringLiteral("Arial"));
    inputFont.setPointSizeF(8.25);
    txtInput->setFont(inputFont);
    txtInput->installEventFilter(this);

    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    line->addWidget(lblPrompt);
    line->addWidget(txtInput, 1);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(txtLocation, 1);
    column->addLayout(line);
    setCentralWidget(central);

    // White on blue until an adventure sets its own colours.
    setForeColour(AllText, Qt::white);
    setBackColour(AllText, QColor(0, 0, 192));
    setWindowTitle(Core::toQString(settings.windowCaption));

    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&storyNewsFactory);
        return true;
    }();
    (void)factoryInstalled;
    m_news = new StoryNews(this);
    m_news->setObjectName(QStringLiteral("storyNews"));
}

StoryWindow::~StoryWindow()
{
    setBusy(false);
    // Both follow the engine's session text, which goes before this window's children do.
    delete m_storySoFar.data();
    m_transcript.reset();
}

void StoryWindow::addStoryMenus()
{
    QMenuBar* bar = menuBar();
    mnuFile = bar->addMenu(QStringLiteral("&File"));
    mnuStartTranscript = mnuFile->addAction(QStringLiteral("Start &Transcript…"));
    mnuStopTranscript = mnuFile->addAction(QStringLiteral("Sto&p Transcript"));
    mnuFile->addSeparator();
    mnuExportSavedGame = mnuFile->addAction(QStringLiteral("&Export Saved Game…"));
    mnuImportSavedGame = mnuFile->addAction(QStringLiteral("&Import Saved Game…"));

    mnuEdit = bar->addMenu(QStringLiteral("&Edit"));
    mnuUndoTurn = mnuEdit->addAction(QStringLiteral("&Undo Turn"));
    mnuUndoTurn->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));

    mnuView = bar->addMenu(QStringLiteral("&View"));
    mnuStorySoFar = mnuView->addAction(QStringLiteral("&Story So Far"));
    mnuView->addSeparator();
    mnuLargerText = mnuView->addAction(QStringLiteral("&Larger Text"));
    mnuLargerText->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    mnuSmallerText = mnuView->addAction(QStringLiteral("S&maller Text"));
    mnuSmallerText->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    mnuNormalText = mnuView->addAction(QStringLiteral("&Normal Text"));
    mnuNormalText->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    mnuView->addSeparator();
    mnuColours = mnuView->addMenu(QStringLiteral("&Colours"));
    auto* colours = new QActionGroup(mnuColours);
    mnuAuthorColours = mnuColours->addAction(QStringLiteral("The &Adventure's Colours"));
    mnuLightColours = mnuColours->addAction(QStringLiteral("&Light"));
    mnuDarkColours = mnuColours->addAction(QStringLiteral("&Dark"));
    for (QAction* a : {mnuAuthorColours, mnuLightColours, mnuDarkColours}) {
        a->setCheckable(true);
        colours->addAction(a);
    }
    mnuAuthorColours->setChecked(true);
    mnuLeaveOutEcho = mnuView->addAction(QStringLiteral("Leave Out the Command &Echo"));
    mnuLeaveOutEcho->setCheckable(true);
    mnuSpeakNewText = mnuView->addAction(QStringLiteral("Spea&k New Text"));
    mnuSpeakNewText->setCheckable(true);

    setUpSavedGameFiles();
    setUpUndo();
    setUpTranscript();
    setUpStorySoFar();
    setUpReadingComfort();
    setUpAccessibleNames();
    setUpWindowPlace();
}

// ---- Saved games as files ----

namespace {

// The saved game to export, picked from a list; none when cancelled.
std::optional<QString> pickSavedGame(const QStringList& names, QWidget* parent)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Export Saved Game"));
    auto* label = new QLabel(QStringLiteral("&Saved game to export:"), &dialog);
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("lstSavedGames"));
    list->setAccessibleName(QStringLiteral("Saved games"));
    list->addItems(names);
    list->setCurrentRow(0);
    label->setBuddy(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Export…"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    QObject::connect(list, &QListWidget::itemSelectionChanged, &dialog, [list, buttons] {
        buttons->button(QDialogButtonBox::Ok)->setEnabled(!list->selectedItems().isEmpty());
    });
    auto* column = new QVBoxLayout(&dialog);
    column->addWidget(label);
    column->addWidget(list, 1);
    column->addWidget(buttons);
    if (Prompts::host().exec(dialog) != QDialog::Accepted || list->selectedItems().isEmpty())
        return std::nullopt;
    return list->selectedItems().first()->text();
}

} // namespace

void StoryWindow::setUpSavedGameFiles()
{
    // Not while a turn runs (a wait lets the menus work): the import writes to the story.
    connect(mnuFile, &QMenu::aboutToShow, this, [this] {
        const ConnectionPtr cn = DesktopStore::connectionOf(m_engine);
        const bool idle = !m_engine.turnRunning() && cn && cn->isOpen();
        mnuExportSavedGame->setEnabled(idle);
        mnuImportSavedGame->setEnabled(idle);
    });
    connect(mnuExportSavedGame, &QAction::triggered, this, &StoryWindow::mnuExportSavedGame_Click);
    connect(mnuImportSavedGame, &QAction::triggered, this, &StoryWindow::mnuImportSavedGame_Click);
}

void StoryWindow::mnuExportSavedGame_Click()
{
    if (m_engine.turnRunning())
        return;
    storyWork([this] {
        const QString title = QStringLiteral("Export Saved Game");
        const ConnectionPtr cn = DesktopStore::connectionOf(m_engine);
        if (!cn || !cn->isOpen()) {
            Prompts::msgBox(QStringLiteral("Please load an adventure before exporting a saved game."),
                            Prompts::Buttons::OkOnly, Prompts::Icon::Information, title);
            return;
        }
        QStringList names;
        if (!StepRunner(QStringLiteral("ExportSavedGame")).run([&] {
                for (const Core::Text& saved : m_engine.store().savedNames())
                    names << Core::toQString(saved);
            }))
            return;
        if (names.isEmpty()) {
            Prompts::msgBox(QStringLiteral("There is no saved game to export."), Prompts::Buttons::OkOnly,
                            Prompts::Icon::Information, title);
            return;
        }
        if (const std::optional<QString> name = pickSavedGame(names, this))
            SavedGameCommands::exportSavedGame(m_engine, *name);
    });
}

void StoryWindow::mnuImportSavedGame_Click()
{
    if (m_engine.turnRunning())
        return;
    storyWork([this] { SavedGameCommands::importSavedGame(m_engine); });
}

void StoryWindow::storyAppended(const QString& added)
{
    QTextCursor c(txtLocation->document());
    c.movePosition(QTextCursor::End);
    const int at = c.position();
    const QString text = shown(added);
    c.insertText(text);
    // A screen reader hears the new text as it comes, where it went.
    QAccessibleTextInsertEvent inserted(txtLocation, at, text);
    announce(inserted);
    m_newText += text;
    if (m_storyWork == 0) {
        passOnNewText();
        scrollStoryToEnd();
    }
}

void StoryWindow::storyReplaced(const QString& whole)
{
    txtLocation->setPlainText(shown(whole));
}

void StoryWindow::storyTruncated(qsizetype removed, QStringView whole)
{
    // Only line breaks are cut from the end, and the text left ends in something else: the
    // box drops its trailing breaks instead of laying out the whole story again each turn.
    if (whole.isEmpty() || whole.back() == u'\r' || whole.back() == u'\n') {
        StoryHost::storyTruncated(removed, whole);
        return;
    }
    QTextDocument* doc = txtLocation->document();
    QTextCursor c(doc);
    c.movePosition(QTextCursor::End);
    while (c.position() > 0 && doc->characterAt(c.position() - 1) == QChar::ParagraphSeparator)
        c.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor);
    c.removeSelectedText();
}

void StoryWindow::scrollStoryToEnd()
{
    txtLocation->moveCursor(QTextCursor::End);
    txtLocation->ensureCursorVisible();
}

QString StoryWindow::inputLineText() const
{
    return txtInput->text();
}

void StoryWindow::setInputText(const QString& text)
{
    txtInput->setText(text);
    txtInput->setCursorPosition(0);
}

void StoryWindow::bringForward()
{
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
    if (txtInput->isEnabled())
        txtInput->setFocus();
}

void StoryWindow::setInputEnabled(bool enabled)
{
    txtInput->setEnabled(enabled);
}

void StoryWindow::focusInput()
{
    txtInput->setFocus();
}

void StoryWindow::setTextFont(int parts, const QString& family, int pointSize)
{
    QFont f(family);
    f.setPointSize(qMax(1, pointSize));
    for (int i = 0; i < 3; ++i)
        if (parts & (1 << i))
            m_authorFont[size_t(i)] = f;
    m_authorFontsSet |= parts & AllText;
    applyFonts();
}

void StoryWindow::paint(QWidget* w, QPalette::ColorRole role, const QColor& colour)
{
    QPalette p = w->palette();
    p.setColor(role, colour);
    w->setPalette(p);
}

void StoryWindow::setForeColour(int parts, const QColor& colour)
{
    for (int i = 0; i < 3; ++i)
        if (parts & (1 << i))
            m_authorFore[size_t(i)] = colour;
    applyColours();
}

void StoryWindow::setBackColour(int parts, const QColor& colour)
{
    for (int i = 0; i < 3; ++i)
        if (parts & (1 << i))
            m_authorBack[size_t(i)] = colour;
    applyColours();
}

void StoryWindow::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}

void StoryWindow::processEvents()
{
    QCoreApplication::processEvents();
}

void StoryWindow::waitFor(int milliseconds)
{
    // What the turn has printed so far is heard before the pause, not after it.
    passOnNewText();
    if (milliseconds <= 0 || m_closed) {
        processEvents();
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    connect(this, &StoryWindow::closedForGood, &loop, &QEventLoop::quit);
    loop.exec();
}

void StoryWindow::waitForEvents()
{
    passOnNewText();
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void StoryWindow::reseedRandom()
{
    if (!m_seedFixed)
        m_rng.seed(quint32(QDateTime::currentMSecsSinceEpoch()));
}

void StoryWindow::fixRandomSeed(quint32 seed)
{
    m_seedFixed = true;
    m_rng.seed(seed);
}

void StoryWindow::freeRandomSeed()
{
    m_seedFixed = false;
    reseedRandom();
}

void StoryWindow::showSavedGameChooser(const QStringList& names)
{
    // Shown not modally; with no saved position it answers at once and is not shown.
    frmLoadGame::open(names, this, DesktopStore::notesOf(m_engine, names));
}

void StoryWindow::endProgram()
{
    ProgramEnd::endProgram();
}

bool StoryWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Ctrl+Z is Undo Turn, in the input line too: the line's own undo of typing never runs.
    if ((watched == txtInput || watched == txtLocation)
        && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)
        && static_cast<QKeyEvent*>(event)->keyCombination() == QKeyCombination(Qt::CTRL, Qt::Key_Z)) {
        if (event->type() == QEvent::ShortcutOverride)
            event->ignore();
        return true;
    }
    if (watched == txtInput && event->type() == QEvent::KeyPress) {
        const Prompts::OwnerScope owner(this);
        const WorkScope working(*this);
        const int key = static_cast<QKeyEvent*>(event)->key();
        int code = 0;
        switch (key) {
        case Qt::Key_Up: code = 38; break;
        case Qt::Key_Down: code = 40; break;
        case Qt::Key_N: code = 78; break;
        case Qt::Key_Y: code = 89; break;
        default: break;
        }
        if (code && m_engine.txtInput_KeyDown(code))
            return true;
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            int ascii = 13;
            m_engine.txtInput_KeyPress(ascii);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void StoryWindow::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    if (event->isAccepted()) {
        if (m_place)
            m_place->save();
        m_closed = true;
        endTranscript();
        emit closedForGood();
    }
}

// ---------------------------------------------------------------- work in progress

void StoryWindow::beginStoryWork()
{
    ++m_storyWork;
    updateUndoCommand();
}

void StoryWindow::endStoryWork()
{
    if (--m_storyWork > 0)
        return;
    // Text printed outside a turn (a saved game's report, say) comes into view as a turn's
    // does at its prompt.
    if (!m_newText.isEmpty())
        scrollStoryToEnd();
    passOnNewText();
    writeTranscript();
    updateUndoCommand();
}

// ---------------------------------------------------------------- Undo Turn

void StoryWindow::setUpUndo()
{
    m_engine.keepTurns(TurnHistory::Depth);
    txtLocation->installEventFilter(this);
    connect(mnuUndoTurn, &QAction::triggered, this, &StoryWindow::mnuUndoTurn_Click);
    // A menu opened during a wait shows the command as it stands.
    connect(mnuEdit, &QMenu::aboutToShow, this, &StoryWindow::updateUndoCommand);
    updateUndoCommand();
}

void StoryWindow::updateUndoCommand()
{
    if (mnuUndoTurn)
        mnuUndoTurn->setEnabled(m_storyWork == 0 && !m_closed && undoAllowed() && m_engine.canUndoTurn());
}

void StoryWindow::mnuUndoTurn_Click()
{
    if (m_storyWork > 0 || m_closed || !undoAllowed())
        return;
    // A half-typed command is the player's, not the turn's: it stays as typed, cursor and all.
    const QString typed = txtInput->text();
    const int cursor = txtInput->cursorPosition();
    storyWork([&] {
        if (m_engine.undoTurn() && !m_closed) {
            txtInput->setText(typed);
            txtInput->setCursorPosition(cursor);
        }
    });
    if (txtInput->isEnabled())
        txtInput->setFocus();
}

// ---------------------------------------------------------------- transcripts

void StoryWindow::setUpTranscript()
{
    connect(mnuStartTranscript, &QAction::triggered, this, &StoryWindow::mnuStartTranscript_Click);
    connect(mnuStopTranscript, &QAction::triggered, this, &StoryWindow::mnuStopTranscript_Click);
    enableTranscriptCommands();
}

const Transcript* StoryWindow::transcript() const
{
    return m_transcript && m_transcript->isActive() ? m_transcript.get() : nullptr;
}

void StoryWindow::enableTranscriptCommands()
{
    const bool writing = transcript() != nullptr;
    mnuStartTranscript->setEnabled(!writing);
    mnuStopTranscript->setEnabled(writing);
}

void StoryWindow::mnuStartTranscript_Click()
{
    if (transcript())
        return;
    const Prompts::OwnerScope owner(this);
    const std::optional<QString> chosen = Prompts::host().file(
        {Prompts::FileDialog::Save, QStringLiteral("Start Transcript"), QStringLiteral("Text files (*.txt)"), QString()});
    // A transcript empties its file at once, before any turn is played.
    const ConnectionPtr cn = DesktopStore::connectionOf(m_engine);
    if (!chosen || chosen->isEmpty()
        || !FileReplacing::mayWriteOver(*chosen, cn ? cn->path() : QString(), QStringLiteral("Start Transcript")))
        return;
    auto started = std::make_unique<Transcript>();
    if (!started->start(*chosen, m_engine.sessionText())) {
        Prompts::msgBox(QStringLiteral("The transcript could not be started, because the file %1 could not be opened: %2")
                            .arg(QDir::toNativeSeparators(*chosen), started->errorString()),
                        Prompts::Buttons::OkOnly, Prompts::Icon::Exclamation, QStringLiteral("Start Transcript"));
        return;
    }
    m_transcript = std::move(started);
    enableTranscriptCommands();
}

void StoryWindow::mnuStopTranscript_Click()
{
    endTranscript();
}

void StoryWindow::writeTranscript()
{
    if (!transcript() || m_transcript->writeTurn())
        return;
    const QString file = QDir::toNativeSeparators(m_transcript->fileName());
    const QString why = m_transcript->errorString();
    m_transcript.reset();
    enableTranscriptCommands();
    const Prompts::OwnerScope owner(this);
    Prompts::msgBox(QStringLiteral("The transcript could not be written to %1, so it has stopped; play goes on: %2")
                        .arg(file, why),
                    Prompts::Buttons::OkOnly, Prompts::Icon::Exclamation, QStringLiteral("Transcript"));
}

void StoryWindow::endTranscript()
{
    if (!transcript())
        return;
    const bool ok = m_transcript->stop();
    const QString file = QDir::toNativeSeparators(m_transcript->fileName());
    const QString why = m_transcript->errorString();
    m_transcript.reset();
    if (mnuStartTranscript)
        enableTranscriptCommands();
    if (!ok) {
        const Prompts::OwnerScope owner(this);
        Prompts::msgBox(QStringLiteral("The end of the transcript could not be written to %1: %2").arg(file, why),
                        Prompts::Buttons::OkOnly, Prompts::Icon::Exclamation, QStringLiteral("Transcript"));
    }
}

// ---------------------------------------------------------------- the story so far

void StoryWindow::setUpStorySoFar()
{
    connect(mnuStorySoFar, &QAction::triggered, this, &StoryWindow::mnuStorySoFar_Click);
}

frmStorySoFar* StoryWindow::storySoFarWindow() const
{
    return m_storySoFar.data();
}

void StoryWindow::mnuStorySoFar_Click()
{
    if (!m_storySoFar) {
        m_storySoFar = new frmStorySoFar(m_engine.sessionText(), this);
        m_storySoFar->move(geometry().center() - m_storySoFar->rect().center());
        // The reader's text size reaches the story so far too.
        m_storySoFar->txtStory->setFont(txtLocation->font());
    }
    m_storySoFar->show();
    m_storySoFar->raise();
    m_storySoFar->activateWindow();
    m_storySoFar->txtFind->setFocus();
}

// ---------------------------------------------------------------- reading comfort

namespace {

QString readingKey()
{
    return TaleweaveKey + QStringLiteral("\\Reading");
}

// A number kept in the reader's settings, or `fallback` when there is none.
int readingNumber(const QString& name, int fallback)
{
    const QVariant v = GetRegValue(HKEY_CURRENT_USER, readingKey(), name);
    return v.typeId() == QMetaType::Int ? v.toInt() : fallback;
}

void keepReadingNumber(const QString& procedure, const QString& name, int value)
{
    StepRunner::once(procedure, [&] { SetRegValue(HKEY_CURRENT_USER, readingKey(), name, value); });
}

// The reader's own colours: dark text on white, or light text on near black.
struct ColourPair {
    QColor fore, back;
};
ColourPair readerColours(StoryWindow::Colours colours)
{
    if (colours == StoryWindow::Colours::Dark)
        return {QColor(0xE8, 0xE8, 0xE8), QColor(0x1C, 0x1C, 0x1C)};
    return {QColor(0x10, 0x10, 0x10), QColor(0xFF, 0xFF, 0xFF)};
}

} // namespace

QWidget* StoryWindow::textPart(int index) const
{
    switch (index) {
    case 0: return txtLocation;
    case 1: return txtInput;
    default: return lblPrompt;
    }
}

void StoryWindow::setUpReadingComfort()
{
    // The fonts the window starts with stand for the adventure's until it sets its own.
    for (int i = 0; i < 3; ++i)
        if (!(m_authorFontsSet & (1 << i)))
            m_authorFont[size_t(i)] = textPart(i)->font();
    m_authorFontsSet = AllText;

    connect(mnuLargerText, &QAction::triggered, this, [this] { setTextStep(m_textStep + 1); });
    connect(mnuSmallerText, &QAction::triggered, this, [this] { setTextStep(m_textStep - 1); });
    connect(mnuNormalText, &QAction::triggered, this, [this] { setTextStep(0); });
    connect(mnuAuthorColours, &QAction::triggered, this, [this] { setColours(Colours::Adventure); });
    connect(mnuLightColours, &QAction::triggered, this, [this] { setColours(Colours::Light); });
    connect(mnuDarkColours, &QAction::triggered, this, [this] { setColours(Colours::Dark); });
    connect(mnuLeaveOutEcho, &QAction::toggled, this, &StoryWindow::setLeaveOutEcho);
    connect(mnuSpeakNewText, &QAction::toggled, this, &StoryWindow::setSpeakNewText);

    // What this reader chose last time, in any story window.
    m_textStep = qBound(SmallestTextStep, readingNumber(QStringLiteral("Text Step"), 0), LargestTextStep);
    const int colours = readingNumber(QStringLiteral("Colours"), 0);
    m_colours = colours == 1 ? Colours::Light : colours == 2 ? Colours::Dark : Colours::Adventure;
    const bool leaveOut = readingNumber(QStringLiteral("Leave Out Echo"), 0) != 0;
    applyFonts();
    applyColours();
    {
        const QSignalBlocker quiet(mnuLeaveOutEcho);
        mnuLeaveOutEcho->setChecked(leaveOut);
    }
    {
        // Speech is tried when there is text to speak: a window opens without a box.
        const QSignalBlocker quiet(mnuSpeakNewText);
        mnuSpeakNewText->setChecked(readingNumber(QStringLiteral("Speak New Text"), 0) != 0
                                    && Speech::speaker().available());
    }
    m_engine.setCommandEcho(!leaveOut || m_echoHeld);
}

double StoryWindow::steppedPointSize(double pointSize, int step)
{
    const double scaled = pointSize * std::pow(1.125, qBound(SmallestTextStep, step, LargestTextStep));
    // Quarter points, and never below one point.
    return qMax(1.0, std::round(scaled * 4) / 4);
}

void StoryWindow::setTextStep(int step)
{
    const int bounded = qBound(SmallestTextStep, step, LargestTextStep);
    if (bounded != m_textStep) {
        m_textStep = bounded;
        applyFonts();
        keepReadingNumber(QStringLiteral("setTextStep"), QStringLiteral("Text Step"), m_textStep);
    }
}

void StoryWindow::applyFonts()
{
    // A reader at the end of the story keeps the newest text in view as the text grows or
    // shrinks (the box keeps its top line otherwise).
    QScrollBar* bar = txtLocation->verticalScrollBar();
    QTextCursor end(txtLocation->document());
    end.movePosition(QTextCursor::End);
    const bool atEnd = txtLocation->viewport()->rect().intersects(txtLocation->cursorRect(end));
    for (int i = 0; i < 3; ++i) {
        if (!(m_authorFontsSet & (1 << i)))
            continue;
        QFont f = m_authorFont[size_t(i)];
        if (f.pointSizeF() > 0)
            f.setPointSizeF(steppedPointSize(f.pointSizeF(), m_textStep));
        else if (f.pixelSize() > 0)
            f.setPixelSize(qMax(1, int(std::lround(f.pixelSize() * std::pow(1.125, m_textStep)))));
        textPart(i)->setFont(f);
    }
    if (atEnd) {
        // The box lays out its wrapped lines again once events run: the end is found then.
        bar->setValue(bar->maximum());
        QTimer::singleShot(0, txtLocation, [bar] { bar->setValue(bar->maximum()); });
    }
    if (m_storySoFar)
        m_storySoFar->txtStory->setFont(txtLocation->font());
    if (mnuLargerText) {
        mnuLargerText->setEnabled(m_textStep < LargestTextStep);
        mnuSmallerText->setEnabled(m_textStep > SmallestTextStep);
    }
    fontsApplied();
}

void StoryWindow::setColours(Colours colours)
{
    if (colours != m_colours) {
        m_colours = colours;
        applyColours();
        keepReadingNumber(QStringLiteral("setColours"), QStringLiteral("Colours"), int(m_colours));
    }
}

void StoryWindow::applyColours()
{
    const bool own = m_colours != Colours::Adventure;
    const ColourPair reader = readerColours(m_colours);
    static constexpr QPalette::ColorRole foreRole[3] = {QPalette::Text, QPalette::Text, QPalette::WindowText};
    static constexpr QPalette::ColorRole backRole[3] = {QPalette::Base, QPalette::Base, QPalette::Window};
    for (int i = 0; i < 3; ++i) {
        const QColor fore = own ? reader.fore : m_authorFore[size_t(i)];
        const QColor back = own ? reader.back : m_authorBack[size_t(i)];
        // Until the window has set both, a colour not yet given is left as it is.
        if (fore.isValid())
            paint(textPart(i), foreRole[i], fore);
        if (back.isValid())
            paint(textPart(i), backRole[i], back);
    }
    const QColor backdrop = own ? reader.back : m_authorBack[0];
    if (backdrop.isValid())
        paintBackdrop(backdrop);
    if (mnuColours) {
        QAction* checked = m_colours == Colours::Light ? mnuLightColours
                           : m_colours == Colours::Dark ? mnuDarkColours
                                                        : mnuAuthorColours;
        checked->setChecked(true);
    }
}

void StoryWindow::setLeaveOutEcho(bool leaveOut)
{
    m_engine.setCommandEcho(!leaveOut || m_echoHeld);
    if (mnuLeaveOutEcho && mnuLeaveOutEcho->isChecked() != leaveOut) {
        const QSignalBlocker quiet(mnuLeaveOutEcho);
        mnuLeaveOutEcho->setChecked(leaveOut);
    }
    keepReadingNumber(QStringLiteral("setLeaveOutEcho"), QStringLiteral("Leave Out Echo"), leaveOut ? 1 : 0);
}

void StoryWindow::holdCommandEcho(bool hold)
{
    m_echoHeld = hold;
    m_engine.setCommandEcho(hold || !mnuLeaveOutEcho || !mnuLeaveOutEcho->isChecked());
}

// ---------------------------------------------------------------- screen readers

void StoryWindow::setUpAccessibleNames()
{
    txtLocation->setAccessibleName(QStringLiteral("Story"));
    txtLocation->setAccessibleDescription(QStringLiteral("What the adventure has told you so far"));
    lblPrompt->setAccessibleName(QStringLiteral("Prompt"));
    txtInput->setAccessibleName(QStringLiteral("Command"));
    txtInput->setAccessibleDescription(QStringLiteral("Type what to do and press Enter"));
}

void StoryWindow::passOnNewText()
{
    const QString text = std::exchange(m_newText, QString()).trimmed();
    if (text.isEmpty())
        return;
    static_cast<StoryNews*>(m_news)->text = text;
    QAccessibleEvent shown(m_news, QAccessible::ObjectShow);
    sendAlways(shown);
    if (mnuSpeakNewText && mnuSpeakNewText->isChecked()) {
        listenToSpeaker();
        Speech::speaker().say(text);
    }
}

void StoryWindow::listenToSpeaker()
{
    // The speaker answers later; a test may have put another in place since the last time.
    connect(&Speech::speaker(), &Speech::Speaker::failed, this, &StoryWindow::speechFailed, Qt::UniqueConnection);
}

void StoryWindow::setSpeakNewText(bool speak)
{
    if (speak) {
        if (!Speech::speaker().available()) {
            {
                const QSignalBlocker quiet(mnuSpeakNewText);
                mnuSpeakNewText->setChecked(false);
            }
            const Prompts::OwnerScope owner(this);
            Prompts::msgBox(QStringLiteral("Speech is not available: this copy of Taleweave was built without "
                                           "speech-dispatcher."),
                            Prompts::Buttons::OkOnly, Prompts::Icon::Information, QStringLiteral("Speak New Text"));
            return;
        }
        listenToSpeaker();
        Speech::speaker().open();
        // A service that cannot be reached has turned it off again by now, or does so later.
        if (!mnuSpeakNewText->isChecked())
            return;
    }
    if (mnuSpeakNewText->isChecked() != speak) {
        const QSignalBlocker quiet(mnuSpeakNewText);
        mnuSpeakNewText->setChecked(speak);
    }
    keepReadingNumber(QStringLiteral("setSpeakNewText"), QStringLiteral("Speak New Text"), speak ? 1 : 0);
}

void StoryWindow::speechFailed(QString why)
{
    // Told once, by each window that was speaking.
    if (!mnuSpeakNewText || !mnuSpeakNewText->isChecked())
        return;
    while (why.endsWith(u'.'))
        why.chop(1);
    // Off for good, as the box says: a service that hangs would otherwise be met again at
    // every start.
    {
        const QSignalBlocker quiet(mnuSpeakNewText);
        mnuSpeakNewText->setChecked(false);
    }
    keepReadingNumber(QStringLiteral("speechFailed"), QStringLiteral("Speak New Text"), 0);
    const Prompts::OwnerScope owner(this);
    Prompts::msgBox(QStringLiteral("New text cannot be spoken, because no speech service could be reached (%1). "
                                   "Speak New Text is turned off.")
                        .arg(why),
                    Prompts::Buttons::OkOnly, Prompts::Icon::Exclamation, QStringLiteral("Speak New Text"));
}

// ---------------------------------------------------------------- window size and place

void StoryWindow::setUpWindowPlace()
{
    m_place = new WindowPlace(this, Core::toQString(m_engine.settings().windowPlaceKey));
}
