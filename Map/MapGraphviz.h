#pragma once
// The map's one use of Graphviz: blocks of given sizes, joined by edges, placed without
// overlap by its `dot` layout.

#include <QList>
#include <QPair>
#include <QPointF>
#include <QSizeF>

namespace MapLayout::Graphviz {

// The centre of each block (y grows downwards); false when Graphviz could not lay them out.
bool arrange(const QList<QSizeF>& sizes, const QList<QPair<int, int>>& edges, QList<QPointF>& centres);

} // namespace MapLayout::Graphviz
