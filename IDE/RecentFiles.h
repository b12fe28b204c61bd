#pragma once
// The File menu's list of the three adventures opened last, kept in the registry as MRU1 to
// MRU3. Its items stay hidden, with the separator under them, until they name a file.

#include <QVariant>
#include <array>

class QAction;
class QMenu;
class StepRunner;

class RecentFiles {
public:
    static constexpr short Slots = 3;

    // Adds the items (mnuMRU1 to mnuMRU3) and the separator under them (mnugap6) to the menu.
    void addItems(QMenu* menu);
    // The item of a slot, 1 to 3; nullptr for any other.
    QAction* item(int slot) const;
    // Shows the files the registry lists, as steps of the caller's procedure.
    void load(StepRunner& steps);
    // Lists the file (by its full, clean path) in slot iMRUPos, in the registry and the menu, and moves iMRUPos on to the
    // next slot (after 3 comes 1). Unless bAllowSame, a file that is listed already stays where
    // it is and nothing changes.
    void add(const QVariant& sAddName, bool bAllowSame, short& iMRUPos);
    // The registry's entry of a slot; nothing, after a message, for a slot past the last.
    static QVariant fromList(short iIndex);

    // The slot that the next file opened takes.
    short next = 1;

private:
    void show(QAction* item, const QString& path);

    std::array<QAction*, Slots> m_items{};
    QAction* m_gap = nullptr;
};
