#pragma once
// The visual map of an adventure, without any widget: what it shows (the locations and their
// exits, read the way the engine reads them) and where (the layout). The map window paints
// it; tests and the benchmark work on it directly.
//
// Exits with a compass direction place their locations on a grid: north above, east to the
// right, the diagonals between. A location that would fall on a taken cell goes to the
// nearest free one. Locations joined by compass exits form a block; blocks joined only by
// other exits (up, down, in, out, the author's own words) are arranged by Graphviz when they
// are few, and packed in rows by size otherwise, those exits drawn as labelled stubs either
// way. Parts that do not connect stand side by side, and locations without any exit in a row
// below. Everything runs in input order with fixed tie-breaks: the same adventure always
// gives the same picture.
//
// A layout's time is bounded whatever the adventure: Graphviz's work grows much faster than
// the blocks do, so it only gets parts it lays out in a moment. The layout reads nothing but
// the Adventure it is given, so it may run on a thread of its own; the map window does so.

#include <QHash>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <atomic>
#include <optional>

class Connection;

namespace MapLayout {

// The compass directions, numbered as the standard movement words are.
enum Compass : int {
    NoCompass = 0,
    North = 1,
    South = 2,
    East = 3,
    West = 4,
    NorthEast = 5,
    NorthWest = 6,
    SouthEast = 7,
    SouthWest = 8,
};
// Up and down, numbered as the standard movement words are; they are no compass directions.
enum Vertical : int { NoVertical = 0, Up = 9, Down = 10 };
// The grid step of a compass direction (y grows downwards); (0, 0) for none.
QPoint offset(int compass);

struct Exit {
    int slot = 0;        // 1 to 12
    QString text;        // the exit text, blanks trimmed (its first 64 characters)
    QString direction;   // the direction word, as stored
    qint32 word = -1;    // the direction word's number in the vocabulary; -1 when it has none
    int compass = NoCompass;
    int vertical = NoVertical; // up or down, drawn as a stub above or below the box
    std::optional<qint32> destination; // none when the text gives none the engine can take
    int target = -1;     // the destination's index in Adventure::locations; -1 when it has none
};

struct Location {
    qint64 rowid = 0;
    qint32 number = 0;
    QString caption;     // the first words of its text
    QList<Exit> exits;   // the non-empty ones, by slot
};

struct Adventure {
    QList<Location> locations; // by number, then stored order
    std::optional<qint32> start;
    int startIndex = -1;       // the start location's index; -1 when it has none
};

// The vocabulary as the map needs it: each word (lower case, at most four characters, as the
// engine keeps them) with its number, the first entry of a word counting.
//
// A number's direction comes from the adventure's own words for it, not from the numbers of
// the standard vocabulary: an adventure made elsewhere may number up 5 and north-east 9. The
// first of a number's words that is a direction's name (n or north ... sw or southwest, u or
// up, d or down, as the movement words are spelled; nort and sout too) gives it; a number
// without one is no direction, and its exits are drawn as labelled stubs.
class Vocabulary {
public:
    void add(const QString& word, qint32 number);
    // A direction word's number, compared as the engine compares typed words (lower case,
    // the first four characters); -1 when the vocabulary lacks it.
    qint32 numberOf(QStringView direction) const;
    // The compass direction a direction word stands for, through its number's words;
    // NoCompass for other words.
    int compassOf(QStringView direction) const;
    // Up or down when the direction word stands for one, through its number's words;
    // NoVertical for other words.
    int verticalOf(QStringView direction) const;

private:
    int directionOf(QStringView direction) const;

    QHash<QString, qint32> m_numbers;
    QHash<qint32, int> m_directions; // a number's Compass or Vertical, when a word names one
};

// One location row as read from the file.
struct LocationRow {
    qint64 rowid = 0;
    qint32 number = 0;
    QString text;
    QString exits[12];
};

// The adventure from its rows: exits read as the engine reads them and resolved to locations.
// A destination outside 0 to 255, or one that no row holds, is missing.
Adventure build(QList<LocationRow> rows, const Vocabulary& words, std::optional<qint32> start);
// Reads the open adventure (its Locations, the vocabulary the engine holds, the start
// location); throws what the database throws.
Adventure read(Connection& cn);

// ---- Geometry, in pixels ----
inline constexpr double BoxWidth = 124, BoxHeight = 52;
inline constexpr double PitchX = 184, PitchY = 112;

struct Line {
    int from = -1, to = -1;         // location indexes
    int fromExit = -1, toExit = -1; // exit indexes in each location; toExit -1 for a one-way exit
    bool oneWay = false;            // drawn with an arrowhead at `to`
    bool bent = false;
    QList<QPointF> points;          // the polyline, from `from` to `to`
    QString tip;                    // the exit texts, one a line
};

// A short labelled line out of a box: an exit that is no compass line (up, down, other
// words), leads back to its own location, or leads nowhere.
struct Stub {
    int from = -1, exit = -1;
    QPointF start, end;
    QString label;
    bool missing = false; // drawn in red
    bool self = false;
    QString tip;
};

struct Map {
    QList<QRectF> boxes;  // by location index
    QList<QPoint> cells;  // each location's grid cell within its block
    QList<int> blocks;    // each location's block
    QList<Line> lines;
    QList<Stub> stubs;
    QRectF bounds;
};

Map layout(const Adventure& adventure);
// The same, given up (none) as soon as `cancelled` is found set: it is looked at between
// the steps of every phase.
std::optional<Map> layout(const Adventure& adventure, const std::atomic<bool>& cancelled);

// The most blocks, and joins between them, of a part that Graphviz arranges; larger parts are
// packed in rows.
inline constexpr int GraphvizBlocks = 24;
inline constexpr int GraphvizEdges = 60;

// Whether the two adventures lay out alike: the same locations, start and exits leading the
// same ways to the same places. Their texts may differ; relabel() brings a map of one up to
// the other's texts without laying it out again.
bool sameShape(const Adventure& a, const Adventure& b);
// The labels and tips of the map's lines and stubs from the adventure's exit texts; the map
// must have been laid out for an adventure of the same shape.
void relabel(const Adventure& adventure, Map& map);

// What the mouse is over at a point of the map: a location index, or a line's or stub's tip.
int boxAt(const Map& map, QPointF at);
QString tipAt(const Map& map, QPointF at, double reach);

// The box to go to from box `from` in a direction on the page, (dx, dy) being one of
// (1, 0), (-1, 0), (0, 1) and (0, -1): the nearest box whose centre lies that way, one
// within 45 degrees of the direction before one further aside, a box off to the side
// counting as twice its sideways distance further. -1 when no box lies that way.
int boxToward(const Map& map, int from, int dx, int dy);

} // namespace MapLayout
