#pragma once
// The window of "Find in Adventure...": a text, match case and whole word, and the list of
// matches with the kind, number, field (named as its editor labels it) and the text around
// each with the match in bold (the first AdventureSearch::MostShown of them, with a line that
// counts them all). Double-clicking a match asks for its record's editor through `openRecord`.
// Esc closes it; its texts and options are kept in the settings when it closes and put back
// when it opens. "Replace..." shows the changes that the
// replacement text would make, writes the ticked ones after `backUpFirst` agrees and reports
// them through `replaced`.

#include "Platform/Database/Connection.h"

#include <QList>
#include <QWidget>
#include <functional>

class QCheckBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class frmFind final : public QWidget {
    Q_OBJECT
public:
    explicit frmFind(QWidget* parent = nullptr);
    ~frmFind() override;

    // The Text column's rich text: the text around the match, escaped, the match in bold.
    static constexpr int MarkedRole = Qt::UserRole + 2;

    // The adventure the window searches; a closed or empty one finds nothing.
    void setAdventure(const ConnectionPtr& cn) { m_cn = cn; }
    // Asked with the table and rowid of the match double-clicked.
    std::function<void(const QString& table, qint64 rowid)> openRecord;
    // Asked before a replacement is written; false stops it with nothing changed.
    std::function<bool()> backUpFirst;
    // Told after a replacement has been written, so that other windows read the records afresh.
    std::function<void()> replaced;
    // Makes the replacement's writes (`work`) one change the author can undo, named `label`;
    // without it they are only made.
    std::function<void(const QString& label, const std::function<void()>& work)> recordChange;
    // Searches again for the text last searched, so that the list shows the records as they
    // are now; nothing while no search is shown.
    void findAgain();

    void cmdFind_Click();
    void lstResults_DblClick(QTreeWidgetItem* item);
    void cmdReplace_Click();

    QLineEdit* txtFind = nullptr;
    QCheckBox* chkMatchCase = nullptr;
    QCheckBox* chkWholeWord = nullptr;
    QPushButton* cmdFind = nullptr;
    QLineEdit* txtReplace = nullptr;
    QPushButton* cmdReplace = nullptr;
    QPushButton* cmdClose = nullptr;
    QTreeWidget* lstResults = nullptr;
    QLabel* lblCount = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void keepChoices();

    ConnectionPtr m_cn;
};
