#pragma once
// The keyword picker beside an editor's action text: a list of condition and action keywords
// that the add button appends to the text, a usage hint, and a tip button that shows what a
// highlighted keyword and number refer to. The event and status editors each carry one.

#include "Platform/Database/Connection.h"

#include <QObject>
#include <QStringList>

class EditorFrame;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRect;

class ActionPicker : public QObject {
    Q_OBJECT
public:
    // The controls are made on `editor`; the tip label gets the name and place given.
    ActionPicker(EditorFrame& editor, const QString& tipLabelName, const QRect& tipLabelTwips);

    // The 38 items of the keyword list, in the order shown.
    static QStringList keywords();

    // What a tip looks up: the table, its id column and the column shown, and how many of its
    // characters are shown (0: all). An empty table: the keyword has no tip.
    struct TipSource {
        QString table;
        QString idColumn;
        QString shownColumn;
        int shownLength = 0;
    };
    static TipSource tipSource(const QString& keyword);

    // The word of letters at `position` of `text` (around it, or just before it): empty where
    // there is none.
    static QString wordAt(const QString& text, int position);

    // Makes the label's text fit its place with a smaller font where it does not.
    static void fitText(QLabel* label);

    QComboBox* cmbAction;
    QPushButton* cmdAdd;
    QLabel* lblTip;
    QPlainTextEdit* txtActions;
    QPushButton* cmdTip;
    QLabel* tipLabel; // lblTextTip or lblTipText
    // "More...": beside a tip, a link to the manual's entry of the tip's keyword.
    QLabel* lblTipMore;

    // The action text as the column stores it (line breaks as CR LF).
    QString actionsText() const;
    void setActionsText(const QString& text);

    void FillActions();
    void cmdAdd_Click();
    void cmdTip_Click();
    void FindTip(const QString& s, const ConnectionPtr& cn);
    void txtActions_Change();
    void txtActions_Click();
    // F1: the keyword at hand in the help window.
    void showHelp();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString keywordAtHand() const;
    void clearTip();
    EditorFrame& m_editor;
};
