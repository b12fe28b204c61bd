// Graphviz arranges the blocks of one part of the map that compass exits do not join. Its
// headers stay in this file: they bring macros of their own.

#include "Map/MapGraphviz.h"

#include <graphviz/gvc.h>

#include <QByteArray>
#include <QLibrary>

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

// Graphviz's libraries are loaded when a map is first laid out, not with the program: binding
// them was part of the IDE's start, and most sessions never open the map. The sonames are
// those of Graphviz 2.4x and later.
struct Api {
    decltype(&gvContext) context = nullptr;
    decltype(&gvLayout) layout = nullptr;
    decltype(&gvFreeLayout) freeLayout = nullptr;
    decltype(&agseterr) setErr = nullptr;
    decltype(&agopen) open = nullptr;
    decltype(&agclose) close = nullptr;
    decltype(&agattr) attr = nullptr;
    decltype(&agnode) node = nullptr;
    decltype(&agedge) edge = nullptr;
    decltype(&agxset) xset = nullptr;
    const Agdesc_t* directed = nullptr;

    bool complete() const
    {
        return context && layout && freeLayout && setErr && open && close && attr && node && edge && xset && directed;
    }
};

template <typename F>
void resolve(QLibrary& lib, const char* name, F& into)
{
    into = reinterpret_cast<F>(lib.resolve(name));
}

// Loaded once; a QLibrary that goes does not unload, so the functions stay.
const Api& api()
{
    static const Api loaded = [] {
        Api a;
        QLibrary cgraph(QStringLiteral("cgraph"), 6), gvc(QStringLiteral("gvc"), 6);
        if (!cgraph.load() || !gvc.load())
            return Api();
        resolve(gvc, "gvContext", a.context);
        resolve(gvc, "gvLayout", a.layout);
        resolve(gvc, "gvFreeLayout", a.freeLayout);
        resolve(cgraph, "agseterr", a.setErr);
        resolve(cgraph, "agopen", a.open);
        resolve(cgraph, "agclose", a.close);
        resolve(cgraph, "agattr", a.attr);
        resolve(cgraph, "agnode", a.node);
        resolve(cgraph, "agedge", a.edge);
        resolve(cgraph, "agxset", a.xset);
        // A variable, not a function: QLibrary hands every symbol over as a function pointer.
        a.directed = reinterpret_cast<const Agdesc_t*>(cgraph.resolve("Agdirected"));
        return a.complete() ? a : Api();
    }();
    return loaded;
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
    // Without Graphviz the caller packs the blocks in rows.
    const Api& gv = api();
    if (!gv.complete())
        return false;
    // One context for the program: making one reads Graphviz's plugin configuration, and
    // Graphviz keeps part of what it read for good each time.
    static GVC_t* const gvc = [&gv] {
        // Warnings of the layout are no business of the map's.
        gv.setErr(AGMAX);
        return gv.context();
    }();
    if (!gvc)
        return false;
    Agraph_t* g = gv.open(text("map"), *gv.directed, nullptr);
    if (!g)
        return false;
    gv.attr(g, AGRAPH, text("nodesep"), text("0.25"));
    gv.attr(g, AGRAPH, text("ranksep"), text("0.35"));
    gv.attr(g, AGNODE, text("shape"), text("box"));
    gv.attr(g, AGNODE, text("fixedsize"), text("true"));
    gv.attr(g, AGNODE, text("label"), text(""));
    Agsym_t* width = gv.attr(g, AGNODE, text("width"), text("1"));
    Agsym_t* height = gv.attr(g, AGNODE, text("height"), text("1"));

    QList<Agnode_t*> nodes;
    nodes.reserve(sizes.size());
    for (int i = 0; i < sizes.size(); ++i) {
        QByteArray name = "b" + QByteArray::number(i);
        Agnode_t* n = gv.node(g, name.data(), 1);
        QByteArray w = inches(sizes[i].width()), h = inches(sizes[i].height());
        gv.xset(n, width, w.data());
        gv.xset(n, height, h.data());
        nodes << n;
    }
    for (const auto& [a, b] : edges)
        if (a >= 0 && b >= 0 && a < nodes.size() && b < nodes.size() && a != b)
            gv.edge(g, nodes[a], nodes[b], nullptr, 1);

    const bool laidOut = gv.layout(gvc, g, "dot") == 0;
    if (laidOut) {
        centres.reserve(nodes.size());
        // Graphviz's y grows upwards; the map's downwards.
        for (Agnode_t* n : nodes)
            centres << QPointF(ND_coord(n).x, -ND_coord(n).y);
        gv.freeLayout(gvc, g);
    }
    gv.close(g);
    return laidOut;
}

} // namespace MapLayout::Graphviz
