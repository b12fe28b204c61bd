#pragma once
// The preview of "Replace…": every planned change with its kind, number, column and text
// before and after, each with a tick box, all ticked at first. A change its column cannot
// hold is shown with the reason and cannot be ticked. It only chooses; the find window backs
// up and writes.

#include "Listing/AdventureReplace.h"

#include <QDialog>
#include <QList>

class QLabel;
class QPushButton;
class QTreeWidget;

class frmReplace final : public QDialog {
    Q_OBJECT
public:
    explicit frmReplace(const QList<AdventureReplace::Change>& changes, QWidget* parent = nullptr);

    // The changes ticked, in the order listed.
    QList<AdventureReplace::Change> ticked() const;

    QTreeWidget* lstChanges = nullptr;
    QLabel* lblCount = nullptr;
    QPushButton* cmdReplace = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    void showCount();

    QList<AdventureReplace::Change> m_changes;
};
