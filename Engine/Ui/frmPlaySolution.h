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

    // The solution text with CR LF line breaks, as pasted text holds them.
    QString solutionText() const;
    void setSolutionText(const QString& text);

    QPlainTextEdit* txtSolution;
    QPushButton* cmdClose;
    QPushButton* cmdNext;
    QLabel* lblTip;

private:
    void cmdClose_Click();

    QPointer<StoryWindow> m_story;
};
