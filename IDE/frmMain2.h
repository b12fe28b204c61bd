#pragma once
// Taleweave IDE's main window.

#include "IDE/AdventureDatabase.h"

#include <QMainWindow>
#include <QVariant>

class QAction;
class QMenu;

class frmMain2 : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain2(QWidget* parent = nullptr);

    AdventureDatabase& database() { return m_db; }

    // Recent files: a ring of three slots, filled in turn from iMRUPos.
    void AddRecent(const QVariant& sAddName, bool bAllowSame, short& iMRUPos);
    QVariant GetFromMRUList(short iIndex);

    // The slot the next recent file fills; every start begins at 1.
    short iNextMRU = 1;

    QMenu* mnuFile;
    QAction* mnuNewAdventure;
    QAction* mnuLoadAdventure;
    QAction* mnuDecompile;
    QAction* mnuImport;
    QAction* mnuVerify;
    QAction* mnuRunAdventure;
    QAction* mnuMRU1;
    QAction* mnuMRU2;
    QAction* mnuMRU3;
    QAction* mnugap6;
    QAction* mnuExit;
    QMenu* mnuEdit;
    QAction* mnuFoldersList;
    QAction* mnuButtonBar;
    QMenu* mnuHelp;

    void SaveTaleweaveSettings();
    void LoadTaleweaveSettings();
    void LoadAdventureDatabase();

    void mnuMRU1_Click() { openRecent(mnuMRU1, QStringLiteral("mnuMRU1_Click")); }
    void mnuMRU2_Click() { openRecent(mnuMRU2, QStringLiteral("mnuMRU2_Click")); }
    void mnuMRU3_Click() { openRecent(mnuMRU3, QStringLiteral("mnuMRU3_Click")); }

    // The recent-file item of a slot (1 to 3).
    QAction* mruItem(int slot) const;

private:
    void openRecent(QAction* item, const QString& procedure);
    void showRecent(QAction* item, const QString& path);

    AdventureDatabase m_db;
};
