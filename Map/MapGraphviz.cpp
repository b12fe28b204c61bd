// Graphviz arranges the blocks of one part of the map that compass exits do not join. Its
// headers stay in this file: they bring macros of their own.

#include "Map/MapGraphviz.h"

#include <graphviz/gvc.h>

#include <QByteArray>

#include <mutex>

namespace MapLayout::Graphviz {

namespace {

char* text(const char* literal)
{
    return const_cast<char*>(literal);
}

QByteArray inches(double px)
{
    // Graphviz reckons sizes in inches of 72 points; the map's pixels are taken as points.
    return QByteArray::number(px / 72.0, 'f', 4);
}

} // namespace

bool arrange(const QList<QSizeF>& sizes, const QList<QPair<int, int>>& edges, QList<QPointF>& centres)
{
    centres.clear();
    if (sizes.isEmpty())
        return true;
    // Graphviz keeps its state in globals: one layout at a time, whichever thread asks (the
    // map window lays out on a worker, and a layout it gave up may still be running).
    static std::mutex busy;
    const std::lock_guard<std::mutex> one(busy);
    // One context for the program: making one reads Graphviz's plugin configuration, and
    // Graphviz keeps part of what it read for good each time.
    static GVC_t* const gvc = [] {
        // Warnings of the layout are no business of the map's.
        agseterr(AGMAX);
        return gvContext();
    }();
    if (!gvc)
        return false;
    Agraph_t* g = agopen(text("map"), Agdirected, nullptr);
    if (!g)
        return false;
    agattr(g, AGRAPH, text("nodesep"), text("0.25"));
    agattr(g, AGRAPH, text("ranksep"), text("0.35"));
    agattr(g, AGNODE, text("shape"), text("box"));
    agattr(g, AGNODE, text("fixedsize"), text("true"));
    agattr(g, AGNODE, text("label"), text(""));
    Agsym_t* width = agattr(g, AGNODE, text("width"), text("1"));
    Agsym_t* height = agattr(g, AGNODE, text("height"), text("1"));

    QList<Agnode_t*> nodes;
    nodes.reserve(sizes.size());
    for (int i = 0; i < sizes.size(); ++i) {
        QByteArray name = "b" + QByteArray::number(i);
        Agnode_t* n = agnode(g, name.data(), 1);
        QByteArray w = inches(sizes[i].width()), h = inches(sizes[i].height());
        agxset(n, width, w.data());
        agxset(n, height, h.data());
        nodes << n;
    }
    for (const auto& [a, b] : edges)
        if (a >= 0 && b >= 0 && a < nodes.size() && b < nodes.size() && a != b)
            agedge(g, nodes[a], nodes[b], nullptr, 1);

    const bool laidOut = gvLayout(gvc, g, "dot") == 0;
    if (laidOut) {
        centres.reserve(nodes.size());
        // Graphviz's y grows upwards; the map's downwards.
        for (Agnode_t* n : nodes)
            centres << QPointF(ND_coord(n).x, -ND_coord(n).y);
        gvFreeLayout(gvc, g);
    }
    agclose(g);
    return laidOut;
}

} // namespace MapLayout::Graphviz
