#include "IDE/Tools/frmReplace.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
enum Column { ColKind, ColNumber, ColColumn, ColBefore, ColAfter };
constexpr int RoleIndex = Qt::UserRole;

// A text on one line: line breaks and tabs shown as blanks.
QString oneLine(QString text)
{
    for (QChar& c : text)
        if (c == u'\r' || c == u'\n' || c == u'\t')
            c = u' ';
    return text;
}
} // namespace

frmReplace::frmReplace(const QList<AdventureReplace::Change>& changes, QWidget* parent)
    : QDialog(parent), m_changes(changes)
{
    setWindowTitle(QStringLiteral("Replace"));
    resize(760, 420);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("The changes to make; only the ticked ones are written:"), this));

    lstChanges = new QTreeWidget(this);
    lstChanges->setObjectName(QStringLiteral("lstChanges"));
    lstChanges->setRootIsDecorated(false);
    lstChanges->setUniformRowHeights(true);
    lstChanges->setHeaderLabels({QStringLiteral("Kind"), QStringLiteral("No"), QStringLiteral("Column"),
                                 QStringLiteral("Before"), QStringLiteral("After")});
    QList<QTreeWidgetItem*> items;
    items.reserve(m_changes.size());
    for (qsizetype i = 0; i < m_changes.size(); ++i) {
        const AdventureReplace::Change& c = m_changes[i];
        auto* item = new QTreeWidgetItem(
            {c.kind, c.number, c.column, oneLine(c.before),
             c.refused.isEmpty() ? oneLine(c.after) : QStringLiteral("(%1)").arg(c.refused)});
        item->setData(ColKind, RoleIndex, qint64(i));
        item->setToolTip(ColBefore, c.before);
        item->setToolTip(ColAfter, c.refused.isEmpty() ? c.after : c.refused);
        if (c.refused.isEmpty()) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(ColKind, Qt::Checked);
        } else {
            item->setFlags(item->flags() & ~(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled));
        }
        items << item;
    }
    lstChanges->addTopLevelItems(items);
    for (int c = ColKind; c < ColBefore; ++c)
        lstChanges->resizeColumnToContents(c);
    lstChanges->setColumnWidth(ColBefore, 260);
    layout->addWidget(lstChanges);

    auto* buttons = new QHBoxLayout;
    lblCount = new QLabel(this);
    buttons->addWidget(lblCount);
    buttons->addStretch();
    cmdReplace = new QPushButton(QStringLiteral("&Replace"), this);
    cmdReplace->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addWidget(cmdReplace);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);

    connect(cmdReplace, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(lstChanges, &QTreeWidget::itemChanged, this, &frmReplace::showCount);
    showCount();
}

QList<AdventureReplace::Change> frmReplace::ticked() const
{
    QList<AdventureReplace::Change> out;
    for (int i = 0; i < lstChanges->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = lstChanges->topLevelItem(i);
        if ((item->flags() & Qt::ItemIsUserCheckable) && item->checkState(ColKind) == Qt::Checked)
            out << m_changes[item->data(ColKind, RoleIndex).toLongLong()];
    }
    return out;
}

void frmReplace::showCount()
{
    const qsizetype chosen = ticked().size();
    lblCount->setText(QStringLiteral("%1 of %2 change(s) ticked").arg(chosen).arg(m_changes.size()));
    cmdReplace->setEnabled(chosen > 0);
}
