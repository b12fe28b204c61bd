#pragma once
// Shared steps of the main-window tests.

#include "Common/AdventureSchema.h"
#include "Common/Globals.h"
#include "Common/StandardContent.h"
#include "IDE/frmMain2.h"

#include <QAction>
#include <QStringList>
#include <QTreeWidget>

namespace IdeTest {

// A new adventure with the standard content at `path`, then `sql` run on it in order; ""
// when it could not be made. The shared connection is not touched.
inline QString seededAdventure(const QString& path, const QStringList& sql = {})
{
    const ConnectionPtr cn = AdventureSchema::createAdventure(path, &StandardContent::LoadStandardContent);
    if (!cn)
        return {};
    for (const QString& s : sql)
        cn->Execute(s);
    cn->Close();
    return path;
}

// Opens an adventure the way a recent-file item does.
inline void openThroughRecent(frmMain2& w, const QString& path)
{
    w.AddRecent(path, false, w.iNextMRU);
    w.mruItem(w.iNextMRU == 1 ? 3 : w.iNextMRU - 1)->trigger();
}

inline QTreeWidgetItem* kindNode(frmMain2& w, int kind)
{
    QTreeWidgetItem* root = w.catalogTree()->topLevelItem(0);
    return kind == 0 ? root : root->child(kind - 1);
}

// Chooses a kind in the tree, as a click on its node does.
inline void chooseKind(frmMain2& w, int kind)
{
    // A new current node runs the click's work by itself; the current one is clicked again.
    QTreeWidgetItem* node = kindNode(w, kind);
    if (w.catalogTree()->currentItem() == node)
        w.tvwCatalog_NodeClick(node);
    else
        w.catalogTree()->setCurrentItem(node);
}

} // namespace IdeTest
