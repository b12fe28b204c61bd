/*
 * Shows the given backup entries in a list, one row per entry in the order received, and lets the
 * user pick a readable one. Row i stands for m_entries[i] because rows are added in that order and
 * never sorted. chosen() maps the current row back to its entry and refuses damaged ones.
 * followChoice() and both accept paths rely on chosen(), so Restore is enabled only for, and
 * accepts only, a readable backup; the caller reads chosen() after the dialog is accepted.
 */
#include "IDE/Tools/frmBackups.h"

#include "Platform/Widgets/HelpWindow.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// m_entries is kept so that chosen() can turn a row index back into its entry.
frmBackups::frmBackups(const QList<Backups::Entry>& entries, const QString& adventurePath, QWidget* parent)
    : QDialog(parent), m_entries(entries)
{
    setWindowTitle(QStringLiteral("Restore Backup"));
    HelpWindow::bindPage(*this, QStringLiteral("tools/backups.html"));
    resize(720, 360);
    auto* layout = new QVBoxLayout(this);
    lblFile = new QLabel(QStringLiteral("Backups of %1, newest first:").arg(QDir::toNativeSeparators(adventurePath)), this);
    lblFile->setWordWrap(true);
    layout->addWidget(lblFile);

    lstBackups = new QTreeWidget(this);
    lstBackups->setObjectName(QStringLiteral("lstBackups"));
    lstBackups->setRootIsDecorated(false);
    lstBackups->setUniformRowHeights(true);
    lstBackups->setHeaderLabels({QStringLiteral("Taken (local time)"), QStringLiteral("Reason"), QStringLiteral("Locations"), QStringLiteral("Objects"),
                                 QStringLiteral("Messages"), QStringLiteral("Events"), QStringLiteral("Status"),
                                 QStringLiteral("Words")});
    for (const Backups::Entry& e : std::as_const(m_entries)) {
        auto* row = new QTreeWidgetItem(lstBackups);
        row->setText(0, takenText(e.taken) + (e.damaged ? QStringLiteral("  (damaged)") : QString()));
        // A damaged entry's tooltip adds at most 200 characters of its problem under the path.
        row->setToolTip(0, e.damaged && !e.problem.isEmpty()
                               ? QStringLiteral("%1\n%2").arg(QDir::toNativeSeparators(e.path), e.problem.left(200))
                               : QDir::toNativeSeparators(e.path));
        row->setText(1, reasonText(e.reason));
        // This order must match the header's columns 2 to 7. Damaged rows leave these cells blank
        // rather than show counts that may not be true.
        const int counts[] = {e.locations, e.objects, e.messages, e.events, e.status, e.words};
        for (int c = 0; c < 6; ++c) {
            row->setText(c + 2, e.damaged ? QString() : QString::number(counts[c]));
            row->setTextAlignment(c + 2, Qt::AlignRight | Qt::AlignVCenter);
        }
    }
    // Each column as wide as what it shows, a damaged backup's note included.
    lstBackups->header()->setStretchLastSection(false);
    lstBackups->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(lstBackups);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdRestore = new QPushButton(QStringLiteral("&Restore"), this);
    cmdRestore->setDefault(true);
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    buttons->addWidget(cmdRestore);
    buttons->addWidget(cmdClose);
    layout->addLayout(buttons);

    // With no readable row current, Restore does nothing and the dialog stays open.
    connect(cmdRestore, &QPushButton::clicked, this, [this] {
        if (chosen())
            accept();
    });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(lstBackups, &QTreeWidget::currentItemChanged, this, &frmBackups::followChoice);
    connect(lstBackups, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (chosen())
            accept();
    });
    // The newest readable backup is offered first.
    for (int i = 0; i < m_entries.size(); ++i) {
        // Example: entries [damaged, readable, readable] make row 1 current. If every entry is
        // damaged, or there are none, no row is made current.
        if (!m_entries.at(i).damaged) {
            lstBackups->setCurrentItem(lstBackups->topLevelItem(i));
            break;
        }
    }
    // Called directly because when no row was made current, currentItemChanged never fires.
    // Restore would then keep its default enabled state.
    followChoice();
}

std::optional<Backups::Entry> frmBackups::chosen() const
{
    QTreeWidgetItem* row = lstBackups->currentItem();
    // Anything other than a current top-level row within m_entries' range, or a damaged entry,
    // gives nullopt.
    const int i = row ? lstBackups->indexOfTopLevelItem(row) : -1;
    if (i < 0 || i >= m_entries.size() || m_entries.at(i).damaged)
        return std::nullopt;
    return m_entries.at(i);
}

QString frmBackups::takenText(const QDateTime& taken)
{
    // For example, a UTC time is converted first, then shown as "2024-03-05 14:07:09".
    return taken.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString frmBackups::reasonText(Backups::Reason reason)
{
    // Backups made before their reason was kept say so rather than show nothing.
    const QString known = Backups::reasonText(reason);
    return known.isEmpty() ? QStringLiteral("unknown") : known;
}

void frmBackups::followChoice()
{
    cmdRestore->setEnabled(chosen().has_value());
}
