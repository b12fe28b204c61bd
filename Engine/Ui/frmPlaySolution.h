#pragma once
// The solution window: the author pastes a solution, commands separated by commas, and the
// story window's "Debug Next Instruction" takes them out one at a time into its input line.

#include <QPointer>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class StoryWindow;

class frmPlaySolution : public QWidget {
    Q_OBJECT
public:
    // `story` is the window whose input line receives the commands; it may go away first.
    explicit frmPlaySolution(StoryWindow* story, QWidget* parent = nullptr);

    // Takes the next command out of txtSolution and writes it into the story window's input
    // line.
    void cmdNext_Click();

    // The commands of the solution, as "Debug Next Instruction" takes them out one by one.
    QStringList commands() const;
    // Asks a name and stores the commands, played from the story window's adventure with
    // seed 1, as a walkthrough of it.
    void cmdSaveWalkthrough_Click();

    // The solution text with CR LF line breaks, as pasted text holds them.
    QString solutionText() const;
    void setSolutionText(const QString& text);

    QPlainTextEdit* txtSolution;
    QPushButton* cmdClose;
    QPushButton* cmdNext;
    QPushButton* cmdSaveWalkthrough;
    QLabel* lblTip;

signals:
    // The walkthrough `name` was stored in `file`.
    void walkthroughSaved(const QString& file, const QString& name);

private:
    void cmdClose_Click();

    QPointer<StoryWindow> m_story;
};
