#pragma once
// A story window: the story text, the ">" prompt and the input line, hosting one story
// engine. The authoring program's frmRun and the player's frmMain build on it with their own
// menus and captions.

#include "Engine/StoryEngine.h"
#include "Platform/Prompts.h"

#include <QMainWindow>
#include <QPointer>
#include <QRandomGenerator>
#include <memory>

class QAction;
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

    // StoryHost
    void storyAppended(const QString& added) override;
    void storyReplaced(const QString& whole) override;
    void storyTruncated(qsizetype removed, const QString& whole) override;
    void scrollStoryToEnd() override;
    QString inputText() const override;
    void setInputText(const QString& text) override;
    void setInputEnabled(bool enabled) override;
    void focusInput() override;
    QString caption() const override { return windowTitle(); }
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
    void showSavedGameChooser() override;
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

    StoryEngine m_engine;
    QRandomGenerator m_rng;
    bool m_busy = false;
    bool m_closed = false;
    bool m_seedFixed = false;
    int m_storyWork = 0;
    std::unique_ptr<Transcript> m_transcript;
    QPointer<frmStorySoFar> m_storySoFar;
};
