/*
 * Lists what refers to one record: `showReferences` refills the tree and hides each row's table
 * and rowid in column 0's data roles, and activating a row passes them to `openRecord`. Esc closes
 * the window, and closing deletes it.
 */
#include "IDE/Tools/frmUsedBy.h"

#include "Platform/Widgets/EscapeCloses.h"
#include "Platform/Widgets/HelpWindow.h"
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Both values sit on column 0, so activation reads the record without any lookup.
constexpr int RoleTable = Qt::UserRole, RoleRowid = Qt::UserRole + 1;
}

frmUsedBy::frmUsedBy(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Used By"));
    HelpWindow::bindPage(*this, QStringLiteral("tools/used-by.html"));
    resize(520, 360);
    auto* layout = new QVBoxLayout(this);
    lblWhat = new QLabel(this);
    lblNote = new QLabel(this);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    lblNote->setWordWrap(true);
    lblNote->setTextFormat(Qt::PlainText);
    lblNote->hide();
    lstUsedBy = new QTreeWidget(this);
    lstUsedBy->setRootIsDecorated(false);
    lstUsedBy->setUniformRowHeights(true);
    lstUsedBy->setHeaderLabels({QStringLiteral("Kind"), QStringLiteral("No"), QStringLiteral("Used as")});
    lstUsedBy->header()->setStretchLastSection(true);
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    layout->addWidget(lblWhat);
    layout->addWidget(lblNote);
    layout->addWidget(lstUsedBy);
    layout->addWidget(cmdClose, 0, Qt::AlignRight);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    // A double click or Return opens the record, as the platform activates a list's items.
    connect(lstUsedBy, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) { lstUsedBy_DblClick(item); });
    // Centred by the size set above, before any layout resize; `screen()` can be null, so it is
    // checked.
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
}

void frmUsedBy::showReferences(const QString& what, const QList<UsedBy::Reference>& references, const QString& note)
{
    setWindowTitle(QStringLiteral("Used By - ") + what);
    lblWhat->setText(references.isEmpty() ? QStringLiteral("Nothing refers to %1.").arg(what)
                                          : QStringLiteral("%1 is used by:").arg(what));
    lblNote->setText(note);
    lblNote->setVisible(!note.isEmpty());
    // `clear()` deletes the old items, so a second call replaces the list rather than adding to
    // it.
    lstUsedBy->clear();
    QList<QTreeWidgetItem*> items;
    for (const UsedBy::Reference& r : references) {
        auto* item = new QTreeWidgetItem({r.kind, r.number, r.how});
        item->setData(0, RoleTable, r.table);
        item->setData(0, RoleRowid, r.rowid);
        items << item;
    }
    lstUsedBy->addTopLevelItems(items);
    // Only Kind and No fit their text; "Used as" takes the rest as the stretched last section.
    lstUsedBy->resizeColumnToContents(0);
    lstUsedBy->resizeColumnToContents(1);
}

void frmUsedBy::lstUsedBy_DblClick(QTreeWidgetItem* item)
{
    // Nothing happens until `openRecord` is set. A row without these roles would pass an empty
    // table and rowid 0.
    if (item && openRecord)
        openRecord(item->data(0, RoleTable).toString(), item->data(0, RoleRowid).toLongLong());
}

void frmUsedBy::keyPressEvent(QKeyEvent* event)
{
    // Returns early only when `closeOnEscape` has taken the key; any other key goes on to
    // `QWidget`.
    if (EscapeCloses::closeOnEscape(*this, event))
        return;
    QWidget::keyPressEvent(event);
}
