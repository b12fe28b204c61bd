#pragma once
// The chooser of "Restore Backup…": the open adventure's backups, newest first, with the time
// each was taken (in local time), why, and its counts of records. It only chooses; the main window asks, backs up
// and restores. A damaged backup is listed but cannot be chosen.

#include "Common/Format/Backups.h"

#include <QDialog>
#include <optional>

class QLabel;
class QPushButton;
class QTreeWidget;

class frmBackups final : public QDialog {
    Q_OBJECT
public:
    frmBackups(const QList<Backups::Entry>& entries, const QString& adventurePath, QWidget* parent = nullptr);

    // The backup chosen with Restore; none while nothing is chosen.
    std::optional<Backups::Entry> chosen() const;

    // How a backup's time is shown: local time, to the second.
    static QString takenText(const QDateTime& taken);
    // Why a backup was taken, as the list shows it ("before an import"; "unknown" for none).
    static QString reasonText(Backups::Reason reason);

    QLabel* lblFile = nullptr;
    QTreeWidget* lstBackups = nullptr;
    QPushButton* cmdRestore = nullptr;
    QPushButton* cmdClose = nullptr;

private:
    void followChoice();

    QList<Backups::Entry> m_entries;
};
