#pragma once
// A story window: the story text, the ">" prompt and the input line, hosting one story
// engine. The authoring program's frmRun and the player's frmMain build on it with their own
// menus and captions.

#include "Core/StoryEngine.h"
#include "Engine/QtStoryHost.h"
#include "Platform/Prompts.h"

#include <QFont>
#include <QMainWindow>
#include <QPointer>
#include <QRandomGenerator>
#include <memory>

#include <array>

class QAction;
class WindowPlace;
class QLabel;
class QMenu;
class QLineEdit;
class QPlainTextEdit;
class Transcript;
class frmStorySoFar;

class StoryWindow : public QMainWindow, public StoryHost {
    Q_OBJECT
public:
    StoryWindow(const EngineSettings& settings, QWidget* parent = nullptr);
    ~StoryWindow() override;

    StoryEngine& engine() { return m_engine; }

    // Shows the window in front as the active one, its input line taking what is typed.
    void bringForward();

    QPlainTextEdit* txtLocation;
    QLabel* lblPrompt;
    QLineEdit* txtInput;

    // The player's menus of both story windows, after the adventure's own menu: transcripts
    // and saved games as files, undo, and what makes the story easier to read.
    QMenu* mnuFile = nullptr;
    QAction* mnuStartTranscript = nullptr;
    QAction* mnuStopTranscript = nullptr;
    QAction* mnuExportSavedGame = nullptr;
    QAction* mnuImportSavedGame = nullptr;
    QMenu* mnuEdit = nullptr;
    QAction* mnuUndoTurn = nullptr;
    QMenu* mnuView = nullptr;
    QAction* mnuStorySoFar = nullptr;
    QAction* mnuLargerText = nullptr;
    QAction* mnuSmallerText = nullptr;
    QAction* mnuNormalText = nullptr;
    QMenu* mnuColours = nullptr;
    QAction* mnuAuthorColours = nullptr;
    QAction* mnuLightColours = nullptr;
    QAction* mnuDarkColours = nullptr;
    QAction* mnuLeaveOutEcho = nullptr;
    QAction* mnuSpeakNewText = nullptr;

    // StoryHost
    void storyAppended(const QString& added) override;
    void storyReplaced(const QString& whole) override;
    void storyTruncated(qsizetype removed, QStringView whole) override;
    void scrollStoryToEnd() override;
    QString inputLineText() const override;
    void setInputText(const QString& text) override;
    void setInputEnabled(bool enabled) override;
    void focusInput() override;
    QString captionText() const override { return windowTitle(); }
    void setCaption(const QString& caption) override { setWindowTitle(caption); }
    void setTextFont(int parts, const QString& family, int pointSize) override;
    void setForeColour(int parts, const QColor& colour) override;
    void setBackColour(int parts, const QColor& colour) override;
    void setBusy(bool busy) override;
    void processEvents() override;
    void waitFor(int milliseconds) override;
    void waitForEvents() override;
    double random() override { return m_rng.generateDouble(); }
    void reseedRandom() override;
    // While a seed is fixed the generator gives what a headless host made with that seed
    // gives, and the engine's reseeding from the clock is passed over; freeing it reseeds.
    void fixRandomSeed(quint32 seed);
    void freeRandomSeed();
    bool randomSeedFixed() const { return m_seedFixed; }
    void showSavedGameChooser(const QStringList& names) override;
    void closeWindow() override { close(); }
    void endProgram() override;
    bool windowClosed() const override { return m_closed; }

    // Undo Turn, transcripts and the story so far (the menu commands of the same names).
    void mnuUndoTurn_Click();
    void mnuStartTranscript_Click();
    void mnuStopTranscript_Click();
    void mnuStorySoFar_Click();
    // The transcript being written; none when there is none.
    const Transcript* transcript() const;
    // The story-so-far window while it is open.
    frmStorySoFar* storySoFarWindow() const;
    // Reading comfort, kept per user and applied by every story window: the text some steps
    // larger or smaller than the adventure's font, the reader's own colours in place of the
    // adventure's, and the command echo left out.
    static constexpr int SmallestTextStep = -4, LargestTextStep = 10;
    enum class Colours { Adventure = 0, Light = 1, Dark = 2 };
    int textStep() const { return m_textStep; }
    void setTextStep(int step);
    Colours colours() const { return m_colours; }
    void setColours(Colours colours);
    void setLeaveOutEcho(bool leaveOut);
    // While held the echo is printed whatever the reader chose: a walkthrough being recorded
    // keeps the text a replay prints.
    void holdCommandEcho(bool hold);
    // The size of a font at a text step: the font's own size scaled by an eighth a step.
    static double steppedPointSize(double pointSize, int step);
    // Speak New Text: each turn's new text read aloud by the speech service. Turning it on
    // says so when there is no speech, and leaves it off; a service that cannot be reached or
    // does not answer in time is told once and turns it off for good. Nothing waits for it.
    void setSpeakNewText(bool speak);
    // The object that tells screen readers of each turn's new text (a notification).
    QObject* storyNews() const { return m_news; }

signals:
    void closedForGood();

protected:
    // Adds the menus above to the menu bar; each window calls it once its own menu is in place.
    void addStoryMenus();

    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    // Engine work started from this window: the boxes it shows belong to this window, so they
    // stand in front of it and not of whichever window was active; a session that ends in it
    // ends here.
    template <typename F>
    void storyWork(F&& work)
    {
        const Prompts::OwnerScope owner(this);
        const WorkScope working(*this);
        m_engine.sessionWork(std::forward<F>(work));
    }

    // Enables Undo Turn when there is a turn to undo and no work runs.
    void updateUndoCommand();
    // Whether this window lets a turn be undone now (not while a walkthrough records, say).
    virtual bool undoAllowed() const { return true; }
    // The window behind the controls, where a window shows one (the player's).
    virtual void paintBackdrop(const QColor& colour) { (void)colour; }
    // The text controls have new fonts (the adventure's or the reader's size).
    virtual void fontsApplied() {}

private:
    // Saved games as files: File → "Export Saved Game…" and "Import Saved Game…".
    void setUpSavedGameFiles();
    void mnuExportSavedGame_Click();
    void mnuImportSavedGame_Click();
    // The engine works while one lives: Undo Turn is off meanwhile, and when the outermost
    // ends, the transcript takes what was played.
    struct WorkScope {
        explicit WorkScope(StoryWindow& w) : window(w) { window.beginStoryWork(); }
        ~WorkScope() { window.endStoryWork(); }
        WorkScope(const WorkScope&) = delete;
        WorkScope& operator=(const WorkScope&) = delete;
        StoryWindow& window;
    };
    void beginStoryWork();
    void endStoryWork();
    void setUpUndo();
    void setUpTranscript();
    void setUpStorySoFar();
    void writeTranscript();
    void endTranscript();
    void enableTranscriptCommands();

    void paint(QWidget* w, QPalette::ColorRole role, const QColor& colour);

    // Reading comfort and screen readers (see setTextStep).
    void setUpReadingComfort();
    void setUpAccessibleNames();
    // The new text of the turn so far goes to screen readers and to speech as one piece.
    void passOnNewText();
    void speechFailed(QString why);
    void listenToSpeaker();
    void setUpWindowPlace();
    void applyFonts();
    void applyColours();
    // The three text controls in the order of the arrays below: story, input, prompt.
    QWidget* textPart(int index) const;
    // What the adventure set (or the window's own until it sets any); the reader's choices
    // are applied over them and never replace them.
    std::array<QFont, 3> m_authorFont;
    int m_authorFontsSet = 0; // the parts whose font is in m_authorFont
    std::array<QColor, 3> m_authorFore;
    std::array<QColor, 3> m_authorBack;
    int m_textStep = 0;
    WindowPlace* m_place = nullptr;
    bool m_echoHeld = false;
    Colours m_colours = Colours::Adventure;
    QObject* m_news = nullptr;
    QString m_newText; // appended since it was last passed on

    StoryEngine m_engine;
    QRandomGenerator m_rng;
    bool m_busy = false;
    bool m_closed = false;
    bool m_seedFixed = false;
    int m_storyWork = 0;
    std::unique_ptr<Transcript> m_transcript;
    QPointer<frmStorySoFar> m_storySoFar;
};
