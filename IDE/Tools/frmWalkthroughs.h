#pragma once
// The walkthroughs window: the open adventure's walkthroughs with the last result of each,
// "Run All" replaying them a few turns at a time so the IDE stays live, and for a failed one
// its first differing turn and every later one, approved text beside today's with the
// differing lines marked. Results are kept while the window lives (the main window keeps it).

#include "Platform/Database/Connection.h"
#include "Walkthrough/Replay.h"

#include <QHash>
#include <QList>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <utility>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;

class frmWalkthroughs final : public QWidget {
    Q_OBJECT
public:
    explicit frmWalkthroughs(QWidget* parent = nullptr);
    ~frmWalkthroughs() override;

    // The adventure whose walkthroughs are shown, through the main window's connection.
    // Another file than before forgets the results.
    void setAdventure(const ConnectionPtr& cn, const QString& file);
    const QString& adventureFile() const { return m_file; }
    // Reads the list again (a walkthrough added, renamed or removed).
    void refresh();

    void cmdRunAll_Click();
    void cmdStop_Click();
    void cmdApprove_Click();
    void cmdApproveAll_Click();
    void cmdRename_Click();
    void cmdDelete_Click();

    bool running() const { return m_timer.isActive(); }
    // What the list says of a walkthrough: "passed", "failed at turn N", "not run".
    QString resultText(qint64 id) const;
    // Picks a walkthrough in the list; false when it is not there.
    bool selectWalkthrough(qint64 id);
    qint64 selectedId() const;
    // The turn shown side by side; -1 for none.
    int shownTurn() const { return m_shownTurn; }
    // Shows one turn of the selected walkthrough's last run; false when that run has no such
    // turn among those listed.
    bool showTurn(int turn);
    // The lines marked as differing on one side of the shown turn.
    QList<int> markedLines(const QPlainTextEdit* side) const;

    QTreeWidget* lstWalkthroughs;
    QPushButton* cmdRunAll;
    QPushButton* cmdStop;
    QPushButton* cmdApprove;
    QPushButton* cmdApproveAll;
    QPushButton* cmdRename;
    QPushButton* cmdDelete;
    QPushButton* cmdClose;
    QProgressBar* prgRun;
    QLabel* lblStatus;
    QListWidget* lstTurns;
    QLabel* lblTurn;
    QPlainTextEdit* txtApproved;
    QPlainTextEdit* txtToday;
    QPlainTextEdit* txtProblems;

signals:
    void runFinished();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Outcome {
        enum State { NotRun, Passed, Failed, Broken } state = NotRun;
        Walkthrough::RunResult run;
        QString error; // why it could not be run
        // The recorded answers no box asked for: each as its turn and its place among that
        // turn's answers.
        QList<std::pair<int, qsizetype>> unasked;
    };

    // The walkthroughs, the commands beside them and the run's progress below them.
    QWidget* buildListPane();
    // The failure view: the turns from the first difference, and the texts of the turn shown.
    QWidget* buildFailurePane();
    // Connects the commands, the two lists and the run's timer.
    void connectCommands();

    void tick();
    bool startNext();
    void finishCurrent();
    void finishRun();
    void showDetails();
    void clearTurn();
    void updateRow(qint64 id);
    void updateCommands();
    // Sets a run's state from its turns after an approval.
    static void judge(Outcome& o);
    // Whether Approve can take today's text of the turn: its text differs, or the only boxes
    // that went otherwise are recorded ones that no longer come.
    static bool approvable(const Outcome& o, const Walkthrough::TurnOutcome& t);
    // The places of the turn's recorded answers that no box asked for.
    static QList<qsizetype> unaskedOf(const Outcome& o, int turn);
    // Takes today's text of the turn into the outcome, without the answers that no box asked for.
    static void takeToday(Outcome& o, Walkthrough::TurnOutcome& t);
    // The last run's count of passed and failed walkthroughs, as their rows say now.
    void showSummary();
    Outcome* selectedOutcome();
    // Runs database work through the error box; false when it did not succeed.
    bool work(const QString& procedure, const std::function<void()>& step);

    ConnectionPtr m_cn;
    QString m_file;
    QHash<qint64, Outcome> m_results;
    QTimer m_timer;
    QList<qint64> m_queue;
    // The walkthroughs the last finished run played, which its summary counts.
    QList<qint64> m_ran;
    int m_next = 0;
    std::unique_ptr<Walkthrough::Replay> m_replay;
    qint64 m_current = 0;
    int m_turnsDone = 0;
    int m_shownTurn = -1;
};
