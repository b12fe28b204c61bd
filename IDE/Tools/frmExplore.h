#pragma once
// The explore window: plays every path of the open adventure in the background (the
// explorer, Authoring/Explorer.h) and lists what came of it, a line for each finding as the
// report prints them. The author sets the goal and the limit of states first; the search
// shows its progress, can be stopped, and stops (the window waiting for it) when the window
// closes or goes. A NEVER line double-clicked opens its record's editor; a path (an ending,
// the goal, a dead end) is played in the story window, or stored as a walkthrough.

#include "Authoring/Explorer.h"
#include "Engine/Ui/frmRun.h"
#include "Platform/Database/Connection.h"

#include <QMutex>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QThread;
class WindowPlace;

class frmExplore final : public QWidget {
    Q_OBJECT
public:
    explicit frmExplore(QWidget* parent = nullptr);
    // Stops a search that still runs and waits for it.
    ~frmExplore() override;

    // The adventure explored, through the main window's connection (which walkthroughs are
    // stored through). Another file than before stops a search and forgets the findings.
    void setAdventure(const ConnectionPtr& cn, const QString& file);
    const QString& adventureFile() const { return m_file; }

    // What the window asks of the main window: a record's editor by its table and rowid, and
    // a walkthrough script played in the story window, with the answers of the boxes that the
    // opening asks.
    std::function<void(const QString& table, qint64 rowid)> openRecord;
    std::function<frmRun::ScriptPlay(const QStringList& script, const QStringList& openingAnswers)> playPath;

    void cmdExplore_Click();
    void cmdStop_Click();
    void cmdPlayPath_Click();
    void cmdSaveWalkthrough_Click();
    void lstFindings_DblClick(QListWidgetItem* item);

    bool running() const { return m_thread != nullptr; }
    // The last search's report; an empty one before the first has ended.
    const Explore::Report& report() const { return m_report; }
    // The finding a list item shows; nullptr for none.
    const Explore::Finding* findingOf(const QListWidgetItem* item) const;
    // Picks the first listed finding of a kind; false when none is listed.
    bool selectFinding(Explore::Finding::Kind kind);
    // The options the controls give.
    Explore::Options options() const;
    // Changes the options of each search after the controls' (tests: its threads and how they
    // are started); empty: none.
    std::function<void(Explore::Options&)> tuneSearch;

    QComboBox* cboGoal;
    QSpinBox* txtGoalValue;
    QSpinBox* txtMaxStates;
    QSpinBox* txtMaxMemory; // in MB
    QPushButton* cmdExplore;
    QPushButton* cmdStop;
    QPushButton* cmdPlayPath;
    QPushButton* cmdSaveWalkthrough;
    QPushButton* cmdClose;
    QListWidget* lstFindings;
    QProgressBar* prgExplore;
    QLabel* lblStatus;

signals:
    // A search has ended, with its report listed.
    void searchFinished();
    // The walkthrough `name` was stored in `file`.
    void walkthroughSaved(const QString& file, const QString& name);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Of one search: what its thread hands the window.
    struct Shared {
        QMutex lock;
        Explore::Progress progress; // the newest, under the lock
        std::atomic<bool> posted{false};
        Explore::Report report;     // once the thread has ended
    };

    QWidget* buildOptions();
    void connectCommands();
    // Runs on the search's thread: keeps the newest progress and asks the window to show it,
    // once until it has.
    void reportProgress(const Explore::Progress& p);
    void showProgress();
    // The thread has ended (or is waited for): its report is listed.
    void searchEnded();
    // Stops a running search and waits until its thread has ended.
    void stopAndWait();
    void listReport();
    void updateCommands();
    // The path the commands act on: the selected finding's, else the goal's.
    const Explore::Finding* chosenPath() const;

    ConnectionPtr m_cn;
    QString m_file;
    QThread* m_thread = nullptr;
    std::shared_ptr<Shared> m_shared;
    std::atomic<bool> m_stop{false};
    Explore::Options m_searchedWith; // of the last search started
    Explore::Report m_report;
    WindowPlace* m_place = nullptr;
};
