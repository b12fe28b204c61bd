/*
 * Fills the File menu's recent-file slots from the registry values MRU1 to MRU3 and writes new
 * entries to them in turn. addItems must run before load, add or item, since those use the actions
 * it stores. add writes at the caller's position and advances it cyclically.
 */
#include "IDE/RecentFiles.h"

#include "Common/Registry.h"
#include "Common/StepRunner.h"
#include "Platform/Database/QtVbError.h"
#include "Platform/Prompts.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

namespace {

QString registryName(int slot)
{
    return QStringLiteral("MRU%1").arg(slot);
}

} // namespace

void RecentFiles::addItems(QMenu* menu)
{
    // The three items go above the separator, in slot order.
    for (int slot = 1; slot <= Slots; ++slot) {
        QAction* a = menu->addAction(QString());
        a->setObjectName(QStringLiteral("mnuMRU%1").arg(slot));
        m_items[slot - 1] = a;
    }
    m_gap = menu->addSeparator();
    m_gap->setObjectName(QStringLiteral("mnugap6"));
    // Everything stays hidden until show() gives an item a path.
    for (QAction* a : m_items)
        a->setVisible(false);
    m_gap->setVisible(false);
}

QAction* RecentFiles::item(int slot) const
{
    return slot >= 1 && slot <= Slots ? m_items[slot - 1] : nullptr;
}

void RecentFiles::show(QAction* item, const QString& path)
{
    // The path itself is kept apart from the caption, where "&" would mark a shortcut key.
    item->setData(path);
    // A path such as "C:/Tom & Jerry.adv" shows as "C:/Tom && Jerry.adv", which the menu draws as
    // a single "&".
    item->setText(QString(path).replace(u'&', QStringLiteral("&&")));
    item->setVisible(true);
    m_gap->setVisible(true);
}

void RecentFiles::load(StepRunner& steps)
{
    // Each slot runs as its own step; when run returns false the remaining slots are not loaded.
    for (short slot = 1; slot <= Slots; ++slot) {
        if (!steps.run([&] {
                const QString path = fromList(slot).toString();
                if (!path.isEmpty())
                    show(item(slot), path);
            }))
            return;
    }
}

void RecentFiles::add(const QVariant& sAddName, bool bAllowSame, short& iMRUPos)
{
    StepRunner steps(QStringLiteral("AddRecent"));
    // A name relative to the folder the program started in would name another file, or none,
    // once the program starts elsewhere.
    QString name = sAddName.toString();
    // An empty name stays empty rather than becoming the current folder.
    if (!name.isEmpty())
        name = QDir::cleanPath(QFileInfo(name).absoluteFilePath());
    bool listed = false;
    if (!steps.run([&] {
            // With bAllowSame the search is skipped entirely; otherwise it stops at the first slot
            // whose string value equals the cleaned name.
            for (int slot = 1; slot <= Slots && !bAllowSame && !listed; ++slot) {
                const QVariant v = GetRegValue(HKEY_CURRENT_USER, TaleweaveKey, registryName(slot));
                listed = v.typeId() == QMetaType::QString && v.toString() == name;
            }
        })
        || listed)
        return;
    steps.run([&] {
        QAction* slotItem = item(iMRUPos);
        // An iMRUPos outside 1 to 3 throws inside the step, so the registry and iMRUPos stay
        // unchanged.
        if (!slotItem)
            throw VbError::subscriptOutOfRange();
        show(slotItem, name);
        SetRegValue(HKEY_CURRENT_USER, TaleweaveKey, registryName(iMRUPos), name);
        // Slot 3 wraps to 1, so a fourth file overwrites the first one listed.
        iMRUPos = iMRUPos == Slots ? 1 : iMRUPos + 1;
    });
}

QVariant RecentFiles::fromList(short iIndex)
{
    if (iIndex > Slots) {
        Prompts::msgBox(QStringLiteral("Index To High"), Prompts::Buttons::OkOnly, Prompts::Icon::None,
                        QApplication::applicationName());
        return {};
    }
    return GetRegValue(HKEY_CURRENT_USER, TaleweaveKey, registryName(iIndex));
}
