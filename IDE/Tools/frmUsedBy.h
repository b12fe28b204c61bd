#pragma once
// The window of "Used By...": what refers to one record, each with its kind, number and how it
// refers. Double-clicking one asks for its record's editor through `openRecord`. Esc closes it.

#include "Authoring/UsedBy.h"

#include <QList>
#include <QWidget>
#include <functional>

class QKeyEvent;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class frmUsedBy final : public QWidget {
    Q_OBJECT
public:
    explicit frmUsedBy(QWidget* parent = nullptr);

    // Shows the references to the record named `what` ("Message 3"), with `note` below the
    // heading when it is not empty (what the engine itself does with a flag).
    void showReferences(const QString& what, const QList<UsedBy::Reference>& references, const QString& note = {});
    std::function<void(const QString& table, qint64 rowid)> openRecord;

    void lstUsedBy_DblClick(QTreeWidgetItem* item);

    QLabel* lblWhat = nullptr;
    QLabel* lblNote = nullptr;
    QTreeWidget* lstUsedBy = nullptr;
    QPushButton* cmdClose = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
