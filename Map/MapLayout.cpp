#include "Map/MapLayout.h"
#include "Platform/QtText.h"

#include "Core/EngineLimits.h"
#include "Common/ClassicText.h"
#include "Core/ExitText.h"
#include "Core/Numbers.h"
#include "Map/MapGraphviz.h"
#include "Platform/Database/Connection.h"

#include <QLineF>
#include <QSet>
#include <QSizeF>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

namespace MapLayout {

namespace {

// How far from its wanted cell a location may move on a crowded grid; past that it starts a
// block of its own. Keeps every placement's search a fixed size.
constexpr int SearchRadius = 8;
// The joins that one layout gives Graphviz in all its parts; the parts after that are packed.
constexpr qsizetype GraphvizAllowance = 8 * GraphvizEdges;
// Room around a block for stubs and labels, and between parts.
constexpr double Pad = 40, Gap = 24;
constexpr double Lead = 16, StubLength = 16;
// What the box shows of a location's text.
constexpr qsizetype CaptionRead = 200, CaptionLength = 26;
// What labels and tips show of an exit text, which a file made elsewhere may hold at any length.
constexpr qsizetype MaxShownExit = 64;

int opposite(int compass)
{
    switch (compass) {
    case North: return South;
    case South: return North;
    case East: return West;
    case West: return East;
    case NorthEast: return SouthWest;
    case NorthWest: return SouthEast;
    case SouthEast: return NorthWest;
    case SouthWest: return NorthEast;
    default: return NoCompass;
    }
}

QPointF unit(int compass)
{
    const QPoint o = offset(compass);
    const double length = std::hypot(o.x(), o.y());
    return length > 0 ? QPointF(o.x() / length, o.y() / length) : QPointF();
}

// Where a line in the direction leaves the box: the middle of a side, or a corner.
QPointF side(const QRectF& box, int compass)
{
    const QPoint o = offset(compass);
    const double x = o.x() < 0 ? box.left() : o.x() > 0 ? box.right() : box.center().x();
    const double y = o.y() < 0 ? box.top() : o.y() > 0 ? box.bottom() : box.center().y();
    return {x, y};
}

QString captionOf(const QString& text)
{
    const QString head = text.left(CaptionRead).simplified();
    QString caption;
    for (const QStringView word : QStringView(head).tokenize(u' ', Qt::SkipEmptyParts)) {
        if (!caption.isEmpty() && caption.size() + 1 + word.size() > CaptionLength) {
            caption += QChar(0x2026);
            break;
        }
        if (!caption.isEmpty())
            caption += u' ';
        caption += word.left(CaptionLength);
    }
    return caption;
}

// A destination word's number as the engine reads it; none where the engine would not move.
std::optional<qint32> destinationOf(QStringView word)
{
    const double leading = Numbers::leadingDecimal(word);
    std::optional<qint32> number;
    try {
        number = Numbers::toLong(leading);
    } catch (const VbError&) {
        return std::nullopt; // beyond 32 bits
    }
    return *number >= 0 ? number : std::nullopt;
}

std::optional<qint32> wholeOf(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    if (!ok || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(n);
}

// The cells around a taken one, nearest first; ties go by row, then column.
const std::vector<QPoint>& searchOrder()
{
    static const std::vector<QPoint> order = [] {
        std::vector<QPoint> o;
        for (int dy = -SearchRadius; dy <= SearchRadius; ++dy)
            for (int dx = -SearchRadius; dx <= SearchRadius; ++dx)
                if (dx || dy)
                    o.emplace_back(dx, dy);
        std::stable_sort(o.begin(), o.end(), [](QPoint a, QPoint b) {
            return a.x() * a.x() + a.y() * a.y() < b.x() * b.x() + b.y() * b.y();
        });
        return o;
    }();
    return order;
}

quint64 cellKey(int block, QPoint cell)
{
    // Cells stay within a few tens of thousands of the block's first one.
    return (quint64(quint32(block)) << 42) | (quint64(quint32(cell.x() + (1 << 20)) & 0x1FFFFF) << 21)
           | quint64(quint32(cell.y() + (1 << 20)) & 0x1FFFFF);
}

struct UnionFind {
    explicit UnionFind(int n) : parent(size_t(n)) { std::iota(parent.begin(), parent.end(), 0); }
    int find(int x)
    {
        while (parent[size_t(x)] != x) {
            parent[size_t(x)] = parent[size_t(parent[size_t(x)])];
            x = parent[size_t(x)];
        }
        return x;
    }
    void join(int a, int b)
    {
        a = find(a);
        b = find(b);
        // The lower index leads, so that a part is known by its first location.
        if (a != b)
            parent[size_t(std::max(a, b))] = std::min(a, b);
    }
    std::vector<int> parent;
};

// Rectangles of the given sizes in rows of about the given width, in order; their top-left
// corners.
QList<QPointF> shelves(const QList<QSizeF>& sizes, double rowWidth, double top = 0)
{
    QList<QPointF> at;
    at.reserve(sizes.size());
    double x = 0, y = top, rowHeight = 0;
    for (const QSizeF& s : sizes) {
        if (x > 0 && x + s.width() > rowWidth) {
            x = 0;
            y += rowHeight + Gap;
            rowHeight = 0;
        }
        at << QPointF(x, y);
        x += s.width() + Gap;
        rowHeight = std::max(rowHeight, s.height());
    }
    return at;
}

// An exit's tip: its location's number and its text.
QString tipOf(const QList<Location>& locs, int i, const Exit& e)
{
    return QString::number(locs[i].number) + QStringLiteral(": ") + e.text;
}

QString lineTip(const QList<Location>& locs, const Line& line)
{
    QString tip = tipOf(locs, line.from, locs[line.from].exits[line.fromExit]);
    if (line.toExit >= 0)
        tip += u'\n' + tipOf(locs, line.to, locs[line.to].exits[line.toExit]);
    return tip;
}

void labelStub(const QList<Location>& locs, Stub& stub)
{
    const Exit& e = locs[stub.from].exits[stub.exit];
    stub.label = e.text.left(16);
    stub.tip = tipOf(locs, stub.from, e) + (stub.missing ? QStringLiteral(" (no such location)") : QString());
}

double segmentDistance(QPointF p, QPointF a, QPointF b)
{
    const QPointF ab = b - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / len2, 0.0, 1.0) : 0.0;
    return QLineF(p, a + t * ab).length();
}

} // namespace

QPoint offset(int compass)
{
    switch (compass) {
    case North: return {0, -1};
    case South: return {0, 1};
    case East: return {1, 0};
    case West: return {-1, 0};
    case NorthEast: return {1, -1};
    case NorthWest: return {-1, -1};
    case SouthEast: return {1, 1};
    case SouthWest: return {-1, 1};
    default: return {0, 0};
    }
}

// ---------------------------------------------------------------- what the map shows

namespace {

// The direction a vocabulary word names (lower case): a Compass or a Vertical, or 0.
int namedDirection(const QString& word)
{
    static const QHash<QString, int> names = {
        {QStringLiteral("n"), North},          {QStringLiteral("nort"), North},
        {QStringLiteral("north"), North},      {QStringLiteral("s"), South},
        {QStringLiteral("sout"), South},       {QStringLiteral("south"), South},
        {QStringLiteral("e"), East},           {QStringLiteral("east"), East},
        {QStringLiteral("w"), West},           {QStringLiteral("west"), West},
        {QStringLiteral("ne"), NorthEast},     {QStringLiteral("northeast"), NorthEast},
        {QStringLiteral("nw"), NorthWest},     {QStringLiteral("northwest"), NorthWest},
        {QStringLiteral("se"), SouthEast},     {QStringLiteral("southeast"), SouthEast},
        {QStringLiteral("sw"), SouthWest},     {QStringLiteral("southwest"), SouthWest},
        {QStringLiteral("u"), Up},             {QStringLiteral("up"), Up},
        {QStringLiteral("d"), Down},           {QStringLiteral("down"), Down},
    };
    return names.value(word, 0);
}

} // namespace

void Vocabulary::add(const QString& word, qint32 number)
{
    const QString key = trimmedBlanks(word).toString().toLower();
    if (key.isEmpty() || m_numbers.contains(key))
        return; // a later entry of a word never counts
    m_numbers.insert(key, number);
    if (const int named = namedDirection(key); named && !m_directions.contains(number))
        m_directions.insert(number, named);
}

qint32 Vocabulary::numberOf(QStringView direction) const
{
    return m_numbers.value(direction.left(4).toString().toLower(), -1);
}

int Vocabulary::directionOf(QStringView direction) const
{
    const qint32 n = numberOf(direction);
    return n < 0 ? 0 : m_directions.value(n, 0);
}

int Vocabulary::compassOf(QStringView direction) const
{
    const int d = directionOf(direction);
    return d >= North && d <= SouthWest ? d : int(NoCompass);
}

int Vocabulary::verticalOf(QStringView direction) const
{
    const int d = directionOf(direction);
    return d == Up || d == Down ? d : int(NoVertical);
}

Adventure build(QList<LocationRow> rows, const Vocabulary& words, std::optional<qint32> start)
{
    std::stable_sort(rows.begin(), rows.end(), [](const LocationRow& a, const LocationRow& b) {
        return a.number != b.number ? a.number < b.number : a.rowid < b.rowid;
    });
    // The engine keeps the last row of a number; numbers outside 0 to 255 it holds none of.
    std::array<int, EngineLimits::Records> index;
    index.fill(-1);
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].number >= 0 && rows[i].number <= EngineLimits::HighestNumber)
            index[size_t(rows[i].number)] = i;

    Adventure a;
    a.start = start;
    if (start && *start >= 0 && *start <= EngineLimits::HighestNumber)
        a.startIndex = index[size_t(*start)];
    a.locations.reserve(rows.size());
    for (const LocationRow& row : rows) {
        Location loc;
        loc.rowid = row.rowid;
        loc.number = row.number;
        loc.caption = captionOf(row.text);
        for (int k = 0; k < 12; ++k) {
            const QStringView text = trimmedBlanks(row.exits[k]);
            if (text.isEmpty())
                continue;
            Exit e;
            e.slot = k + 1;
            // What is shown of it; the reading below takes the whole text.
            e.text = text.left(MaxShownExit).toString();
            // The first reading with a direction word; a text without a blank is a direction
            // that leads nowhere.
            std::optional<ExitText::Reading> reading;
            ExitText::eachReading(text, [&](const ExitText::Reading& r) {
                if (r.direction.isEmpty())
                    return false;
                reading = r;
                return true;
            });
            e.direction = reading ? Core::toQString(reading->direction) : text.toString();
            if (reading)
                e.destination = destinationOf(Core::qViewOf(reading->destination));
            e.word = words.numberOf(e.direction);
            e.compass = words.compassOf(e.direction);
            e.vertical = words.verticalOf(e.direction);
            if (e.destination && *e.destination <= EngineLimits::HighestNumber)
                e.target = index[size_t(*e.destination)];
            loc.exits << e;
        }
        a.locations << loc;
    }
    return a;
}

Adventure read(Connection& cn)
{
    Vocabulary words;
    {
        // The engine holds the first rows of the vocabulary only.
        RowReader r = cn.read(QStringLiteral("SELECT wrd_id, wrd_text FROM Words ORDER BY rowid LIMIT ?"),
                              {EngineLimits::Records});
        while (r.next()) {
            const std::optional<qint32> number = wholeOf(r.value(0));
            const QVariant text = r.value(1);
            if (number && !text.isNull())
                words.add(text.toString(), *number);
        }
    }
    std::optional<qint32> start;
    {
        RowReader r = cn.read(QStringLiteral("SELECT sys_startlocation FROM Sys ORDER BY rowid LIMIT 1"));
        if (r.next())
            start = wholeOf(r.value(0));
    }
    QList<LocationRow> rows;
    {
        QString sql = QStringLiteral("SELECT rowid, loc_id, loc_desc");
        for (int k = 1; k <= 12; ++k)
            sql += QStringLiteral(", loc_exit%1").arg(k);
        sql += QStringLiteral(" FROM Locations ORDER BY loc_id, rowid");
        RowReader r = cn.read(sql);
        while (r.next()) {
            const std::optional<qint32> number = wholeOf(r.value(1));
            if (!number)
                continue; // a row without a number is no location
            LocationRow row;
            row.rowid = r.value(0).toLongLong();
            row.number = *number;
            const QVariant text = r.value(2);
            row.text = text.isNull() ? QString() : text.toString();
            for (int k = 0; k < 12; ++k) {
                const QVariant v = r.value(3 + k);
                if (!v.isNull())
                    row.exits[k] = v.toString();
            }
            rows << std::move(row);
        }
    }
    return build(std::move(rows), words, start);
}

// ---------------------------------------------------------------- where it shows it

namespace {

// The work of one layout: each phase fills in what the next one reads.
class Layout {
public:
    Layout(const Adventure& adventure, const std::atomic<bool>* cancelled)
        : m_adventure(adventure), m_cancelled(cancelled), locs(adventure.locations), n(int(locs.size()))
    {
        map.boxes.resize(n);
        map.cells.resize(n);
        map.blocks.fill(-1, n);
    }

    std::optional<Map> run()
    {
        // Each phase stops early once the layout is given up; what it leaves is not used.
        for (void (Layout::*phase)() : {&Layout::findSteps, &Layout::growBlocks, &Layout::measureBlocks,
                                        &Layout::findParts, &Layout::placeInParts, &Layout::placeParts,
                                        &Layout::drawExits}) {
            (this->*phase)();
            if (cancelled())
                return std::nullopt;
        }
        for (const QRectF& box : map.boxes)
            map.bounds = map.bounds.united(box);
        map.bounds.adjust(-Pad, -Pad, Pad, Pad);
        return std::move(map);
    }

private:
    bool cancelled() const { return m_cancelled && m_cancelled->load(std::memory_order_relaxed); }

    struct Step {
        int to;
        QPoint by;
    };

    // The compass neighbours of each location, its own exits first, then those that lead to it
    // (the return direction places it as well).
    void findSteps()
    {
        steps.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            for (const Exit& e : locs[i].exits)
                if (e.compass != NoCompass && e.target >= 0 && e.target != i)
                    steps[size_t(i)].push_back({e.target, offset(e.compass)});
        std::vector<std::vector<Step>> incoming(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            for (const Exit& e : locs[i].exits)
                if (e.compass != NoCompass && e.target >= 0 && e.target != i)
                    incoming[size_t(e.target)].push_back({i, -offset(e.compass)});
        for (int i = 0; i < n; ++i)
            steps[size_t(i)].insert(steps[size_t(i)].end(), incoming[size_t(i)].begin(), incoming[size_t(i)].end());
    }

    // Blocks: each grown from its first location over compass exits, breadth first.
    void growBlocks()
    {
        QHash<quint64, int> taken;
        order.reserve(size_t(n) + 1);
        if (m_adventure.startIndex >= 0 && m_adventure.startIndex < n)
            order.push_back(m_adventure.startIndex);
        for (int i = 0; i < n; ++i)
            order.push_back(i);
        std::vector<int> queue;
        for (const int root : order) {
            if (cancelled())
                return;
            if (map.blocks[root] >= 0)
                continue;
            const int block = blockCount++;
            map.blocks[root] = block;
            map.cells[root] = QPoint(0, 0);
            if (steps[size_t(root)].empty())
                continue; // nothing to place beside it
            taken.insert(cellKey(block, QPoint(0, 0)), root);
            queue.assign(1, root);
            for (size_t head = 0; head < queue.size(); ++head) {
                const int u = queue[head];
                for (const Step& s : steps[size_t(u)]) {
                    if (map.blocks[s.to] >= 0)
                        continue;
                    const QPoint want = map.cells[u] + s.by;
                    std::optional<QPoint> cell;
                    if (!taken.contains(cellKey(block, want))) {
                        cell = want;
                    } else {
                        for (const QPoint d : searchOrder())
                            if (!taken.contains(cellKey(block, want + d))) {
                                cell = want + d;
                                break;
                            }
                    }
                    if (!cell)
                        continue; // too crowded here: another neighbour or a block of its own places it
                    map.blocks[s.to] = block;
                    map.cells[s.to] = *cell;
                    taken.insert(cellKey(block, *cell), s.to);
                    queue.push_back(s.to);
                }
            }
        }
    }

    // Each block's extent in cells.
    void measureBlocks()
    {
        extent.resize(static_cast<size_t>(blockCount));
        std::vector<bool> seen(size_t(blockCount), false);
        for (int i = 0; i < n; ++i) {
            const size_t b = size_t(map.blocks[i]);
            const QPoint c = map.cells[i];
            if (!seen[b]) {
                extent[b] = QRect(c, c);
                seen[b] = true;
            } else {
                extent[b].setLeft(std::min(extent[b].left(), c.x()));
                extent[b].setRight(std::max(extent[b].right(), c.x()));
                extent[b].setTop(std::min(extent[b].top(), c.y()));
                extent[b].setBottom(std::max(extent[b].bottom(), c.y()));
            }
        }
    }

    // A block's size on the map.
    QSizeF blockSize(int b) const
    {
        const QRect& e = extent[size_t(b)];
        return QSizeF((e.width() - 1) * PitchX + BoxWidth + 2 * Pad, (e.height() - 1) * PitchY + BoxHeight + 2 * Pad);
    }

    // Parts: locations joined by any exit, either way. A location without any is set aside.
    void findParts()
    {
        UnionFind parts(n);
        std::vector<bool> joined(size_t(n), false);
        for (int i = 0; i < n; ++i)
            for (const Exit& e : locs[i].exits) {
                joined[size_t(i)] = true;
                if (e.target >= 0) {
                    joined[size_t(e.target)] = true;
                    parts.join(i, e.target);
                }
            }
        // The blocks of each part, in order of their first location; the start's part first.
        partOfBlock.assign(size_t(blockCount), -1);
        std::vector<int> partIndex(size_t(n), -1);
        for (const int i : order) {
            if (!joined[size_t(i)]) {
                loose << i;
                continue;
            }
            const int root = parts.find(i);
            if (partIndex[size_t(root)] < 0) {
                partIndex[size_t(root)] = int(partBlocks.size());
                partBlocks.append(QList<int>());
            }
            const int b = map.blocks[i];
            if (partOfBlock[size_t(b)] < 0) {
                partOfBlock[size_t(b)] = partIndex[size_t(root)];
                partBlocks[partIndex[size_t(root)]] << b;
            }
        }
        // The start location leads the order once; the loose ones are kept in number order.
        std::sort(loose.begin(), loose.end());
        loose.erase(std::unique(loose.begin(), loose.end()), loose.end());
    }

    // The exits between the blocks of each part, as Graphviz takes them: each pair of blocks once.
    std::vector<QList<QPair<int, int>>> partEdges() const
    {
        std::vector<int> slotInPart(size_t(blockCount), -1);
        for (const QList<int>& blocks : partBlocks)
            for (int s = 0; s < blocks.size(); ++s)
                slotInPart[size_t(blocks[s])] = s;
        std::vector<QList<QPair<int, int>>> edges(size_t(partBlocks.size()));
        QSet<quint64> seenEdge;
        for (int i = 0; i < n; ++i)
            for (const Exit& e : locs[i].exits) {
                if (e.target < 0)
                    continue;
                const int a = map.blocks[i], b = map.blocks[e.target];
                if (a == b)
                    continue;
                const int part = partOfBlock[size_t(a)];
                const quint64 key = (quint64(quint32(std::min(a, b))) << 32) | quint32(std::max(a, b));
                // One past Graphviz's limit is enough to know that the part is packed instead.
                if (part < 0 || edges[size_t(part)].size() > GraphvizEdges || seenEdge.contains(key))
                    continue;
                seenEdge.insert(key);
                // Graphviz ranks an edge's head below its tail: what lies up goes above.
                if (e.vertical == Up)
                    edges[size_t(part)] << qMakePair(slotInPart[size_t(b)], slotInPart[size_t(a)]);
                else
                    edges[size_t(part)] << qMakePair(slotInPart[size_t(a)], slotInPart[size_t(b)]);
            }
        return edges;
    }

    // Blocks packed in rows, the largest first (the tallest, then the widest, then the first
    // grown), in rows about half as wide again as they are tall together; their corners, in
    // the order given.
    static QList<QPointF> packed(const QList<QSizeF>& sizes)
    {
        QList<int> bySize(sizes.size());
        std::iota(bySize.begin(), bySize.end(), 0);
        std::stable_sort(bySize.begin(), bySize.end(), [&](int a, int b) {
            if (sizes[a].height() != sizes[b].height())
                return sizes[a].height() > sizes[b].height();
            return sizes[a].width() > sizes[b].width();
        });
        double area = 0, widest = 0;
        QList<QSizeF> sorted;
        sorted.reserve(sizes.size());
        for (const int k : bySize) {
            const QSizeF& s = sizes[k];
            area += (s.width() + Gap) * (s.height() + Gap);
            widest = std::max(widest, s.width());
            sorted << s;
        }
        const QList<QPointF> at = shelves(sorted, std::max(widest, std::sqrt(area * 1.5)));
        QList<QPointF> corners(sizes.size());
        for (int k = 0; k < bySize.size(); ++k)
            corners[bySize[k]] = at[k];
        return corners;
    }

    // Each part's blocks placed within it: one block as it is, a few by Graphviz, more packed
    // in rows.
    void placeInParts()
    {
        blockAt.resize(static_cast<size_t>(blockCount));
        const std::vector<QList<QPair<int, int>>> edges = partEdges();
        for (int p = 0; p < partBlocks.size(); ++p) {
            if (cancelled())
                return;
            const QList<int>& blocks = partBlocks[p];
            QList<QSizeF> sizes;
            for (const int b : blocks)
                sizes << blockSize(b);
            QList<QPointF> corners;
            QList<QPointF> centres;
            const qsizetype joins = edges[size_t(p)].size();
            // Many parts that are each small enough share one allowance, so that a file of
            // hundreds of them cannot keep Graphviz busy either.
            const bool forGraphviz = blocks.size() > 1 && blocks.size() <= GraphvizBlocks && joins <= GraphvizEdges
                                     && graphvizWork + joins <= GraphvizAllowance;
            if (forGraphviz)
                graphvizWork += joins;
            if (forGraphviz && Graphviz::arrange(sizes, edges[size_t(p)], centres) && centres.size() == sizes.size()) {
                for (int s = 0; s < sizes.size(); ++s)
                    corners << centres[s] - QPointF(sizes[s].width() / 2, sizes[s].height() / 2);
            } else {
                corners = packed(sizes);
            }
            // The part's own corner at (0, 0).
            QRectF bounds;
            for (int s = 0; s < sizes.size(); ++s)
                bounds = bounds.united(QRectF(corners[s], sizes[s]));
            for (int s = 0; s < blocks.size(); ++s)
                blockAt[size_t(blocks[s])] = corners[s] - bounds.topLeft();
            partSizes << bounds.size();
        }
    }

    // The parts side by side, in rows about as wide as the whole is tall; the loose
    // locations in rows below.
    void placeParts()
    {
        double area = 0, widest = 0;
        for (const QSizeF& s : partSizes) {
            area += s.width() * s.height();
            widest = std::max(widest, s.width());
        }
        const QSizeF looseSize(BoxWidth + Gap, BoxHeight + Gap);
        area += double(loose.size()) * looseSize.width() * looseSize.height();
        const double rowWidth = std::max({widest, std::sqrt(area) * 1.5, 6 * looseSize.width()});
        const QList<QPointF> partAt = shelves(partSizes, rowWidth);
        double bottom = 0;
        for (int p = 0; p < partSizes.size(); ++p) {
            bottom = std::max(bottom, partAt[p].y() + partSizes[p].height());
            for (const int b : partBlocks[p])
                blockAt[size_t(b)] += partAt[p];
        }
        for (int i = 0; i < n; ++i) {
            const int b = map.blocks[i];
            if (partOfBlock[size_t(b)] < 0)
                continue;
            const QPoint c = map.cells[i] - extent[size_t(b)].topLeft();
            map.boxes[i] = QRectF(blockAt[size_t(b)] + QPointF(Pad + c.x() * PitchX, Pad + c.y() * PitchY),
                                  QSizeF(BoxWidth, BoxHeight));
        }
        QList<QSizeF> sizes(loose.size(), looseSize);
        const QList<QPointF> at = shelves(sizes, rowWidth, bottom + (partSizes.isEmpty() ? Pad : Gap));
        for (int k = 0; k < loose.size(); ++k)
            map.boxes[loose[k]] = QRectF(at[k] + QPointF(Pad, 0), QSizeF(BoxWidth, BoxHeight));
    }

    // Whether any exit of `from` leads to `to`.
    bool leadsBack(int from, int to) const
    {
        for (const Exit& e : locs[from].exits)
            if (e.target == to)
                return true;
        return false;
    }

    // Lines for compass exits between two locations, one for an exit and its return; stubs
    // for the rest.
    void drawExits()
    {
        paired.assign(size_t(n), 0);
        topStubs.assign(size_t(n), 0);
        bottomStubs.assign(size_t(n), 0);
        for (int i = 0; i < n; ++i) {
            if (cancelled())
                return;
            for (int j = 0; j < locs[i].exits.size(); ++j) {
                const Exit& e = locs[i].exits[j];
                const int t = e.target;
                if (e.compass != NoCompass && t >= 0 && t != i)
                    drawLine(i, j);
                else
                    drawStub(i, j);
            }
        }
    }

    // The line of compass exit `j` of location `i`, with the exit that returns it.
    void drawLine(int i, int j)
    {
        const QRectF& box = map.boxes[i];
        const Exit& e = locs[i].exits[j];
        const int t = e.target;
        if (paired[size_t(i)] & (1u << j))
            return; // drawn with the exit it returns
        Line line;
        line.from = i;
        line.to = t;
        line.fromExit = j;
        for (int k = 0; k < locs[t].exits.size(); ++k) {
            const Exit& back = locs[t].exits[k];
            if (!(paired[size_t(t)] & (1u << k)) && back.compass != NoCompass && back.target == i) {
                line.toExit = k;
                paired[size_t(t)] |= quint16(1u << k);
                break;
            }
        }
        line.oneWay = line.toExit < 0 && !leadsBack(t, i);
        const int backCompass = line.toExit >= 0 ? locs[t].exits[line.toExit].compass : opposite(e.compass);
        const QPointF a = side(box, e.compass), b = side(map.boxes[t], backCompass);
        line.bent = map.blocks[t] != map.blocks[i] || map.cells[t] != map.cells[i] + offset(e.compass)
                    || backCompass != opposite(e.compass);
        if (line.bent)
            line.points = {a, a + unit(e.compass) * Lead, b + unit(backCompass) * Lead, b};
        else
            line.points = {a, b};
        line.tip = lineTip(locs, line);
        map.lines << line;
    }

    // The stub of exit `j` of location `i`, which no line draws.
    void drawStub(int i, int j)
    {
        const QRectF& box = map.boxes[i];
        const Exit& e = locs[i].exits[j];
        const int t = e.target;
        Stub stub;
        stub.from = i;
        stub.exit = j;
        stub.missing = t < 0;
        stub.self = t == i;
        labelStub(locs, stub);
        if (e.compass != NoCompass) {
            stub.start = side(box, e.compass);
            stub.end = stub.start + unit(e.compass) * StubLength;
        } else {
            // Up on top, down below, the other words where there is more room.
            const bool top = e.vertical == Up || (e.vertical != Down && topStubs[size_t(i)] <= bottomStubs[size_t(i)]);
            static constexpr double spots[] = {0.2, 0.8, 0.35, 0.65, 0.08, 0.92};
            int& count = top ? topStubs[size_t(i)] : bottomStubs[size_t(i)];
            const double x = box.left() + box.width() * spots[count % 6];
            ++count;
            stub.start = QPointF(x, top ? box.top() : box.bottom());
            stub.end = stub.start + QPointF(0, top ? -StubLength : StubLength);
        }
        map.stubs << stub;
    }

    const Adventure& m_adventure;
    const std::atomic<bool>* const m_cancelled;
    const QList<Location>& locs;
    const int n;
    Map map;

    std::vector<std::vector<Step>> steps; // each location's compass neighbours
    std::vector<int> order;               // the locations as blocks grow from them: the start first
    int blockCount = 0;
    std::vector<QRect> extent;            // each block's cells
    std::vector<int> partOfBlock;         // each block's part; -1 for a loose location's
    QList<QList<int>> partBlocks;         // each part's blocks
    QList<int> loose;                     // the locations without any exit
    std::vector<QPointF> blockAt;         // each block's corner
    qsizetype graphvizWork = 0;           // the joins given to Graphviz so far
    QList<QSizeF> partSizes;
    std::vector<quint16> paired;          // each location's exits drawn with their return
    std::vector<int> topStubs, bottomStubs;
};

} // namespace

Map layout(const Adventure& adventure)
{
    return *Layout(adventure, nullptr).run();
}

std::optional<Map> layout(const Adventure& adventure, const std::atomic<bool>& cancelled)
{
    return Layout(adventure, &cancelled).run();
}

bool sameShape(const Adventure& a, const Adventure& b)
{
    if (a.startIndex != b.startIndex || a.locations.size() != b.locations.size())
        return false;
    for (int i = 0; i < a.locations.size(); ++i) {
        const QList<Exit>& x = a.locations[i].exits;
        const QList<Exit>& y = b.locations[i].exits;
        if (a.locations[i].number != b.locations[i].number || x.size() != y.size())
            return false;
        for (int k = 0; k < x.size(); ++k)
            if (x[k].compass != y[k].compass || x[k].vertical != y[k].vertical || x[k].target != y[k].target)
                return false;
    }
    return true;
}

void relabel(const Adventure& adventure, Map& map)
{
    const QList<Location>& locs = adventure.locations;
    for (Line& l : map.lines)
        l.tip = lineTip(locs, l);
    for (Stub& s : map.stubs)
        labelStub(locs, s);
}

int boxAt(const Map& map, QPointF at)
{
    for (int i = 0; i < map.boxes.size(); ++i)
        if (map.boxes[i].contains(at))
            return i;
    return -1;
}

int boxToward(const Map& map, int from, int dx, int dy)
{
    if (from < 0 || from >= map.boxes.size())
        return -1;
    const QPointF here = map.boxes[from].center();
    int best = -1;
    bool bestInCone = false;
    double bestScore = 0;
    for (int i = 0; i < map.boxes.size(); ++i) {
        if (i == from)
            continue;
        const QPointF d = map.boxes[i].center() - here;
        const double ahead = d.x() * dx + d.y() * dy;
        const double aside = std::abs(d.x() * dy) + std::abs(d.y() * dx);
        if (ahead <= 0)
            continue;
        const bool inCone = aside <= ahead;
        const double score = ahead + 2 * aside;
        // Ties go to the earlier box, so the same map always moves the same way.
        if (best < 0 || (inCone && !bestInCone) || (inCone == bestInCone && score < bestScore)) {
            best = i;
            bestInCone = inCone;
            bestScore = score;
        }
    }
    return best;
}

QString tipAt(const Map& map, QPointF at, double reach)
{
    double best = reach;
    const QString* tip = nullptr;
    for (const Stub& s : map.stubs) {
        const double d = segmentDistance(at, s.start, s.end);
        if (d <= best) {
            best = d;
            tip = &s.tip;
        }
    }
    for (const Line& l : map.lines)
        for (int k = 1; k < l.points.size(); ++k) {
            const double d = segmentDistance(at, l.points[k - 1], l.points[k]);
            if (d <= best) {
                best = d;
                tip = &l.tip;
            }
        }
    return tip ? *tip : QString();
}

} // namespace MapLayout
