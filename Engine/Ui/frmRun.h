#pragma once
// Taleweave IDE's story window.

#include "Engine/Ui/StoryWindow.h"

#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class QAction;
class WalkthroughRecorder;
class QMenu;
class frmDebug;
class frmPlaySolution;

class frmRun : public StoryWindow {
    Q_OBJECT
public:
    explicit frmRun(QWidget* parent = nullptr);
    ~frmRun() override;

    void LoadScrivoGame(const QString& sFilename);

    QMenu* mnu_adv;
    QAction* mnuLoadScrivo;
    QAction* mnuSaveGame;
    QAction* mnuLoad;
    QAction* mnuWrapText;
    QAction* mnuDebug;
    QAction* cmdDebugNext;
    QAction* mnuShowFlags;
    QAction* mnuRecordWalkthrough;
    QAction* mnuStopRecording;
    QAction* mnuWalkthroughs;
    QAction* mnuExit;

    // Recording a walkthrough: the adventure starts again with a fixed seed, and every line
    // typed and box answered is kept until "Stop Recording" names and stores it.
    static constexpr quint32 RecordingSeed = 1;
    void mnuRecordWalkthrough_Click();
    void mnuStopRecording_Click();
    bool recording() const { return bool(m_recorder); }
    // While recording, asks under `title` whether to store the walkthrough before the
    // recording would be lost: Yes stores it as Stop Recording does (asking its name), No lets
    // it go. False when the recording is kept: Cancel, a cancelled name or a failed store.
    bool mayEndRecording(const QString& question, const QString& title);

    // Plays `file` afresh as a walkthrough starts it (the recording's fixed seed) and types the
    // lines of a walkthrough script in turn, the command echo held: a "?" line answers the
    // next box of this window that the line after it brings, where the answer fits the box
    // ("?yes", "?no" ...), without asking; other boxes are asked as in play. `openingAnswers`
    // ("?" lines) answer in the same way the boxes that the adventure's opening asks. It stops
    // where the story ends or the window closes; the random draws are the clock's again
    // afterwards.
    struct ScriptPlay {
        bool started = false; // false: a turn was running, or a recording was kept
        int typed = 0;        // the lines typed
        int lines = 0;        // the lines the script types
        int unused = 0;       // answers that no box took, the opening's among them
        bool complete() const { return started && typed == lines && unused == 0; }
    };
    ScriptPlay playScript(const QString& file, const QStringList& script, const QStringList& openingAnswers = {});

    // The debugging aids. Both windows are children of this one, so they go with it; they
    // outlive its closing until then.
    void mnuDebug_Click();
    void cmdDebugNext_Click();
    void mnuShowFlags_Click();
    // The flags window while it is loaded; the newest solution window, none before the first
    // "Debug Adventure".
    frmDebug* flagsWindow() const;
    QPointer<frmPlaySolution> frmSolution;

    // StoryHost
    void showFlagsWindow(const QString& report) override;
    void closeFlagsWindow() override;
    void storyAppended(const QString& added) override;
    void storyTruncated(qsizetype removed, QStringView whole) override;
    void showSavedGameChooser(const QStringList& names) override;
    // The caption the engine set; while recording the window's title says so after it.
    QString captionText() const override { return m_caption; }
    void setCaption(const QString& caption) override;

signals:
    // The author asked for the walkthroughs window; the IDE opens it.
    void walkthroughsRequested();
    // A walkthrough was stored in `file`.
    void walkthroughsChanged(const QString& file);
    // The walkthrough `name` was stored in `file` (recorded here, or saved from a solution).
    void walkthroughStored(const QString& file, const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // An undo is no typed line, so a replay could not follow it.
    bool undoAllowed() const override { return !recording(); }
    // Closing while recording asks whether to store the walkthrough first.
    void closeEvent(QCloseEvent* event) override;

private:
    // The menu items that make sense now.
    void enableRecordingCommands();
    // Clears the story and plays `file`'s opening with the random draws of `seed`, as a
    // replay's fresh engine starts it; `opening` runs once the story is cleared.
    void startAfresh(const QString& file, quint32 seed, const std::function<void()>& opening = {});
    void endRecording();
    void showCaption();

    QPointer<frmDebug> m_flags;
    std::unique_ptr<WalkthroughRecorder> m_recorder;
    QString m_caption;
    bool m_playingScript = false;
};
