// The visual map without a window: how exits are read, where locations are placed, that
// hostile files are drawn whole, and that many blocks are packed, the same way every time.

#include "Core/ExitText.h"
#include "Platform/QtText.h"
#include "Listing/ListingImporter.h"
#include "Common/XmlText.h"
#include "Map/MapLayout.h"
#include "Platform/Database/Connection.h"
#include "Platform/ScriptedPrompts.h"
#include "Support/SeededAdventure.h"
#include "tools/MapAdventures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QLineF>

using namespace MapLayout;

namespace {

// The standard movement words, as a new adventure has them.
Vocabulary standardWords()
{
    // Each text is added under its word number, so "n" and "nort" both give 1; the numbers 1 to 12
    // run n, s, e, w, ne, nw, se, sw, u, d, out, in, the same order as the twelve exit slots
    // filled in the crowded tests below.
    Vocabulary v;
    const QList<QPair<int, QStringList>> words = {
        {1, {"n", "nort"}}, {2, {"s", "sout"}}, {3, {"e", "east"}}, {4, {"w", "west"}},   {5, {"ne"}},
        {6, {"nw"}},        {7, {"se"}},        {8, {"sw"}},        {9, {"u", "up"}},     {10, {"d", "down"}},
        {11, {"out"}},      {12, {"in"}},
    };
    for (const auto& [number, texts] : words)
        for (const QString& t : texts)
            v.add(t, number);
    return v;
}

// Rows "number: exit, exit, ..." in one string each.
QList<LocationRow> rowsOf(const QStringList& rowsText)
{
    // The rowid counts up from 1 in the order the strings are given, so the first string is stored
    // first.
    QList<LocationRow> rows;
    qint64 rowid = 0;
    for (const QString& line : rowsText) {
        LocationRow row;
        row.rowid = ++rowid;
        // The location number is whatever precedes the first colon, read by toInt, so "12: e 3"
        // gives 12; every row in these tests has a colon.
        const qsizetype colon = line.indexOf(u':');
        row.number = line.left(colon).toInt();
        row.text = QStringLiteral("Room %1 of the test").arg(row.number);
        // Exits are the comma-separated pieces after the colon, trimmed; empty pieces are skipped
        // and pieces past the twelfth are dropped, so "1: n 2, e 3" fills slots 0 and 1 and leaves
        // the rest empty.
        const QStringList exits = line.mid(colon + 1).split(u',', Qt::SkipEmptyParts);
        for (int k = 0; k < exits.size() && k < 12; ++k)
            row.exits[k] = exits[k].trimmed();
        rows << row;
    }
    return rows;
}

// Finds a location's position in the built adventure by its number, or -1 when absent, so the
// tests do not have to assume the adventure keeps the row order.
int indexOf(const Adventure& a, qint32 number)
{
    for (int i = 0; i < a.locations.size(); ++i)
        if (a.locations[i].number == number)
            return i;
    return -1;
}

// Two maps count as the same when boxes, cells, each line's points and ends, and each stub's ends
// and label match in order; tips, flags and blocks are not compared, so tests that care about tips
// compare them separately.
bool sameMap(const Map& a, const Map& b)
{
    if (a.boxes != b.boxes || a.cells != b.cells || a.lines.size() != b.lines.size() || a.stubs.size() != b.stubs.size())
        return false;
    for (int i = 0; i < a.lines.size(); ++i)
        if (a.lines[i].points != b.lines[i].points || a.lines[i].from != b.lines[i].from || a.lines[i].to != b.lines[i].to)
            return false;
    for (int i = 0; i < a.stubs.size(); ++i)
        if (a.stubs[i].start != b.stubs[i].start || a.stubs[i].end != b.stubs[i].end || a.stubs[i].label != b.stubs[i].label)
            return false;
    return true;
}

// The generator's rows as the map reads them.
QList<LocationRow> rowsOf(MapAdventures::Kind kind)
{
    // Unlike the string form, rowid here is the location number plus 1, and all twelve slots are
    // copied whether or not they are empty.
    QList<LocationRow> rows;
    for (const MapAdventures::Row& r : MapAdventures::rows(kind)) {
        LocationRow row;
        row.rowid = r.number + 1;
        row.number = r.number;
        row.text = r.text;
        for (int k = 0; k < 12; ++k)
            row.exits[k] = r.exits[k];
        rows << row;
    }
    return rows;
}

// Block indexes are taken to run from 0, so the count is the largest plus one: blocks {0, 1, 1, 2}
// give 3, and a map with no locations gives 0.
int blockCount(const Map& m)
{
    return m.blocks.isEmpty() ? 0 : *std::max_element(m.blocks.cbegin(), m.blocks.cend()) + 1;
}

bool overlapping(const Map& m)
{
    // Few boxes in these tests: every pair.
    for (int i = 0; i < m.boxes.size(); ++i)
        for (int j = i + 1; j < m.boxes.size(); ++j)
            if (m.boxes[i].intersects(m.boxes[j]))
                return true;
    return false;
}

} // namespace

class TestMapLayout : public QObject {
    Q_OBJECT
private slots:
    void exitTextReadings_data();
    void exitTextReadings();
    void compassPlacement_data();
    void compassPlacement();
    void collisions_data();
    void collisions();
    void exitKinds_data();
    void exitKinds();
    void synonymsThroughTheVocabulary_data();
    void synonymsThroughTheVocabulary();
    void importedListingsOwnNumbering();
    void partsSideBySideAndLooseInARow();
    void otherDirectionsJoinBlocksThroughGraphviz();
    void sameLayoutEveryRun();
    void manyBlocksArePacked_data();
    void manyBlocksArePacked();
    void packingPutsTheLargestFirst();
    void manySmallPartsDrawWhole();
    void aCancelledLayoutGivesUp();
    void sameShapeIsRelabelled();
    void hostileFilesDrawWhole_data();
    void hostileFilesDrawWhole();
    void tipsAndBoxesUnderThePointer();
    void boxTowardADirection_data();
    void boxTowardADirection();
    void xmlSafeText_data();
    void xmlSafeText();

private:
    // One temporary directory for the whole test object, holding the seeded adventure files and
    // the written listing; it lasts across data rows, so each file written into it needs a
    // distinct name.
    QTemporaryDir m_dir;
};

void TestMapLayout::exitTextReadings_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("readings"); // "direction|destination" in the engine's order
    // Judging by the rows, each run of blanks gives one reading, the word before it as direction
    // and the word after it as destination: "n 5 x" has two runs and so two readings, and a text
    // with no blank gives none.
    QTest::newRow("plain") << "n 5" << QStringList{"n|5"};
    QTest::newRow("word after the number") << "n 5 x" << QStringList{"n|5", "5|x"};
    QTest::newRow("blanks between") << "e   12" << QStringList{"e|12"};
    QTest::newRow("no blank") << "north" << QStringList{};
    // A leading blank makes a reading with an empty direction before the real one.
    QTest::newRow("leading blank") << " s 3" << QStringList{"|s", "s|3"};
}

void TestMapLayout::exitTextReadings()
{
    QFETCH(QString, text);
    QFETCH(QStringList, readings);
    QStringList got;
    // The callback returns false and every reading still arrives, as the two-reading rows show, so
    // false lets eachReading carry on to the next.
    ExitText::eachReading(text, [&](const ExitText::Reading& r) {
        got << Core::toQString(r.direction.toString() + u'|' + r.destination.toString());
        return false;
    });
    QCOMPARE(got, readings);
}

void TestMapLayout::compassPlacement_data()
{
    // Steps are in grid cells with y growing downward, so north is (0, -1) and southwest (-1, 1).
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QPoint>("step");
    QTest::newRow("north above") << "n" << QPoint(0, -1);
    QTest::newRow("south below") << "s" << QPoint(0, 1);
    QTest::newRow("east right") << "e" << QPoint(1, 0);
    QTest::newRow("west left") << "w" << QPoint(-1, 0);
    QTest::newRow("northeast") << "ne" << QPoint(1, -1);
    QTest::newRow("northwest") << "nw" << QPoint(-1, -1);
    QTest::newRow("southeast") << "se" << QPoint(1, 1);
    QTest::newRow("southwest") << "sw" << QPoint(-1, 1);
}

void TestMapLayout::compassPlacement()
{
    QFETCH(QString, direction);
    QFETCH(QPoint, step);
    // Location 2 has no exits, so the single exit must be drawn one way; the last argument of
    // build is the start location's number, here 1.
    const Adventure a = build(rowsOf({"1: " + direction + " 2", "2:"}), standardWords(), 1);
    const Map m = layout(a);
    // Indexes 0 and 1 are locations 1 and 2, and the compass exit between them keeps both in one
    // block.
    QCOMPARE(m.cells[1] - m.cells[0], step);
    QCOMPARE(m.blocks[0], m.blocks[1]);
    const QPointF apart = m.boxes[1].center() - m.boxes[0].center();
    // Cell steps scale by the pitches: for "ne" the centres differ by (PitchX, -PitchY).
    QCOMPARE(apart, QPointF(step.x() * PitchX, step.y() * PitchY));
    QCOMPARE(m.lines.size(), 1);
    QVERIFY(!m.lines[0].bent);
    QVERIFY(m.lines[0].oneWay);
    QVERIFY(m.stubs.isEmpty());
    // The line leaves the first box on the side of its direction and ends on the other box.
    const QLineF drawn(m.lines[0].points.first(), m.lines[0].points.last());
    // Half a unit of slack on each side lets an end point lying on the box edge pass despite
    // floating-point rounding.
    QVERIFY(m.boxes[0].adjusted(-0.5, -0.5, 0.5, 0.5).contains(drawn.p1()));
    QVERIFY(m.boxes[1].adjusted(-0.5, -0.5, 0.5, 0.5).contains(drawn.p2()));
    // A positive dot product with the step means the line runs from the first box toward the
    // exit's direction, not backward.
    QVERIFY(QPointF::dotProduct(drawn.p2() - drawn.p1(), QPointF(step)) > 0);
}

void TestMapLayout::collisions_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("later");
    QTest::addColumn<QPoint>("cell"); // where the later location ends up, from location 1's cell
    QTest::addColumn<bool>("bent");   // its line from the location that placed it
    // 4 wants 2's cell (north of 1): the nearest free cell is above it.
    QTest::newRow("taken: the cell above") << QStringList{"1: n 2, e 3", "2:", "3: nw 4", "4:"} << 4 << QPoint(0, -2)
                                           << true;
    // Above is taken too: the nearest free cells are the diagonal neighbours, the upper left first.
    QTest::newRow("taken twice: the next nearest")
        << QStringList{"1: n 2, e 3", "2: n 5", "3: nw 4", "4:", "5:"} << 4 << QPoint(-1, -1) << true;
    // The earlier one keeps its place.
    QTest::newRow("earlier stays") << QStringList{"1: n 2, e 3", "2:", "3: nw 4", "4:"} << 2 << QPoint(0, -1) << false;
    // A cell that is free is taken as wanted, however many exits lead there.
    QTest::newRow("free: no bend") << QStringList{"1: n 2, e 3", "2:", "3: ne 4", "4:"} << 4 << QPoint(2, -1) << false;
}

// Trace of the first row: 1's north exit puts 2 at (0, -1) and its east exit puts 3 at (1, 0); 3's
// northwest exit then wants (0, -1), already 2's, so 4 is moved to (0, -2) and its line from 3
// bends.
void TestMapLayout::collisions()
{
    QFETCH(QStringList, rows);
    QFETCH(int, later);
    QFETCH(QPoint, cell);
    QFETCH(bool, bent);
    const Adventure a = build(rowsOf(rows), standardWords(), 1);
    const Map m = layout(a);
    const int one = indexOf(a, 1), it = indexOf(a, later);
    // Cells are compared relative to location 1's cell, so the result does not depend on where the
    // block sits on the whole map.
    QCOMPARE(m.cells[it] - m.cells[one], cell);
    QCOMPARE(m.blocks[it], m.blocks[one]);
    QVERIFY(!overlapping(m));
    // The line checked is the first whose destination is the later location; a bent line has four
    // points, a straight one two.
    const auto line = std::find_if(m.lines.cbegin(), m.lines.cend(), [&](const Line& l) { return l.to == it; });
    QVERIFY(line != m.lines.cend());
    QCOMPARE(line->bent, bent);
    QCOMPARE(line->points.size(), bent ? 4 : 2);
}

void TestMapLayout::exitKinds_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("oneWay");    // of the first line
    QTest::addColumn<QStringList>("stubs"); // labels, "!" before a missing one, "@" before one to itself
    QTest::newRow("one way") << QStringList{"1: n 2", "2:"} << 1 << true << QStringList{};
    // A return in the opposite direction is folded into the same line, which then counts as
    // two-way.
    QTest::newRow("with its return") << QStringList{"1: n 2", "2: s 1"} << 1 << false << QStringList{};
    // The down exit back still makes the north line two-way, yet is also drawn as its own stub
    // labelled with its exit text.
    QTest::newRow("return by another way") << QStringList{"1: n 2", "2: d 1"} << 1 << false << QStringList{"d 1"};
    // A return in a compass direction that is not the opposite one also joins the line, with no
    // stub.
    QTest::newRow("return in another direction") << QStringList{"1: n 2", "2: e 1"} << 1 << false << QStringList{};
    QTest::newRow("to no location") << QStringList{"1: e 99"} << 0 << false << QStringList{"!e 99"};
    // Location 300 exists, yet the exit is still marked missing, the same as a number with no
    // location.
    QTest::newRow("past 255") << QStringList{"1: e 300", "300:"} << 0 << false << QStringList{"!e 300"};
    // Likewise -3 is missing even though location 3 exists; the sign is not dropped.
    QTest::newRow("negative") << QStringList{"1: e -3", "3:"} << 0 << false << QStringList{"!e -3"};
    QTest::newRow("beyond 32 bits") << QStringList{"1: e 99999999999"} << 0 << false << QStringList{"!e 99999999999"};
    QTest::newRow("no destination") << QStringList{"1: north"} << 0 << false << QStringList{"!north"};
    // The engine reads a word where the number belongs as 0.
    QTest::newRow("a word for the number") << QStringList{"0:", "1: e hall"} << 1 << true << QStringList{};
    QTest::newRow("to itself") << QStringList{"1: n 1, u 1"} << 0 << false << QStringList{"@n 1", "@u 1"};
    // Up and down exits are both stubs, even when they lead to an existing location.
    QTest::newRow("up and down") << QStringList{"1: u 2, d 2", "2:"} << 0 << false << QStringList{"u 2", "d 2"};
    // The stub label keeps only ten x's after "zz 99 ", so the 100,000-character exit is never
    // drawn whole.
    QTest::newRow("a very long text, shown in part") << QStringList{"1: zz 99 " + QString(100000, u'x')} << 0 << false
                                                     << QStringList{"!zz 99 " + QString(10, u'x')};
    // A word outside the vocabulary gives a labelled stub on each side, not marked missing because
    // 1 and 2 exist.
    QTest::newRow("own word") << QStringList{"1: xyzzy 2", "2: xyzzy 1"} << 0 << false << QStringList{"xyzzy 2", "xyzzy 1"};
}

void TestMapLayout::exitKinds()
{
    QFETCH(QStringList, rows);
    QFETCH(int, lines);
    QFETCH(bool, oneWay);
    QFETCH(QStringList, stubs);
    const Map m = layout(build(rowsOf(rows), standardWords(), 1));
    QCOMPARE(m.lines.size(), lines);
    if (lines > 0)
        QCOMPARE(m.lines[0].oneWay, oneWay);
    QStringList got;
    for (const Stub& s : m.stubs) {
        // A label gets "!" for a missing destination, otherwise "@" for an exit to its own
        // location, otherwise nothing, which is the form the data rows expect.
        got << (s.missing ? "!" : s.self ? "@" : "") + s.label;
        // The tip must mention a missing location exactly when the stub is flagged missing.
        QCOMPARE(s.tip.contains(QStringLiteral("no such location")), s.missing);
    }
    QCOMPARE(got, stubs);
    for (const Line& l : m.lines)
        QVERIFY(l.tip.startsWith(QStringLiteral("1: ")) || l.tip.startsWith(QStringLiteral("0: ")));
}

void TestMapLayout::synonymsThroughTheVocabulary_data()
{
    QTest::addColumn<QString>("exit");
    QTest::addColumn<QPoint>("step"); // (0, 0): a labelled stub
    QTest::newRow("n") << "n 2" << QPoint(0, -1);
    QTest::newRow("nort") << "nort 2" << QPoint(0, -1);
    // "north" is expected to be read as the four-letter word "nort", and "EAST" in upper case to
    // reach east.
    QTest::newRow("north, read by four letters") << "north 2" << QPoint(0, -1);
    QTest::newRow("upper case") << "EAST 2" << QPoint(1, 0);
    // "aft" is seeded below with word number 2, the number of south, so it places 2 below 1.
    QTest::newRow("the author's synonym of south") << "aft 2" << QPoint(0, 1);
    // "port" gets number 40, which names no direction, so the exit becomes a labelled stub and no
    // line.
    QTest::newRow("the author's own direction") << "port 2" << QPoint(0, 0);
    QTest::newRow("up") << "clim 2" << QPoint(0, 0);
}

void TestMapLayout::synonymsThroughTheVocabulary()
{
    QFETCH(QString, exit);
    QFETCH(QPoint, step);
    QVERIFY(m_dir.isValid());
    // A counter shared by every call gives each data row its own file name in the one temporary
    // directory.
    static int serial = 0;
    // The seeded statements add the two words, two locations with the row's exit in location 1's
    // first slot, and make 1 the start.
    const QString path = TestSupport::seededAdventure(
        m_dir.filePath(QStringLiteral("syn%1.sk").arg(++serial)),
        {"INSERT INTO Words (wrd_id, wrd_text) VALUES (2, 'aft')", "INSERT INTO Words (wrd_id, wrd_text) VALUES (40, 'port')",
         "INSERT INTO Locations (loc_id, loc_desc, loc_exit1) VALUES (1, 'Deck', '" + exit + "')",
         "INSERT INTO Locations (loc_id, loc_desc) VALUES (2, 'Hold')", "UPDATE Sys SET sys_startlocation = 1"});
    ConnectionPtr cn = Connection::open(path);
    // The adventure is read in full before the connection is closed, and the layout then works
    // from that copy alone.
    const Adventure a = read(*cn);
    cn->Close();
    QCOMPARE(a.locations.size(), 2);
    // startIndex is a position in locations, so start location 1, stored first, gives 0.
    QCOMPARE(a.startIndex, 0);
    QCOMPARE(a.locations[0].caption, QStringLiteral("Deck"));
    const Map m = layout(a);
    // A null step marks the rows expected to give one stub labelled with the exit text as written,
    // and no line.
    if (step.isNull()) {
        QCOMPARE(m.lines.size(), 0);
        QCOMPARE(m.stubs.size(), 1);
        QCOMPARE(m.stubs[0].label, exit);
        QVERIFY(!m.stubs[0].missing);
    } else {
        QCOMPARE(m.lines.size(), 1);
        QCOMPARE(m.cells[1] - m.cells[0], step);
    }
}

void TestMapLayout::importedListingsOwnNumbering()
{
    // A listing numbers its words its own way: here up is 5 and down 6, which the standard
    // vocabulary has as ne and nw, and 7 is a word that names no direction.
    QVERIFY(m_dir.isValid());
    const QString listing = m_dir.filePath(QStringLiteral("own-numbering.txt"));
    {
        QFile f(listing);
        // The listing is written, and closed when the inner block ends, before the import opens
        // it.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Listing of a game with its own numbering\n\n"
                "6a00: Player can carry   4 objects\n\n"
                "Locations.\n"
                "6b00: Location   1\nA hall.\n"
                "6b20: Location   2\nA yard.\n"
                "6b40: Location   3\nA loft.\n"
                "6b60: Location   4\nA cellar.\n"
                "Messages.\n"
                "6c00: Message   1\nHello.\n\n"
                "6f00: Connections from   1\n    NORTH       2\n    UP          3\n    DOWN        4\n\n"
                "6f10: Connections from   2\n    SOUTH       1\n    HOLE        4\n\n"
                "6f20: Connections from   3\n    DOWN        1\n\n"
                "6f30: Connections from   4\n    UP          1\n"
                "7000: Word   1: NORT\n7001: Word   2: SOUT\n7002: Word   5: UP  \n7003: Word   6: DOWN\n"
                "7004: Word   7: HOLE\n\n");
    }
    const QString path = TestSupport::seededAdventure(m_dir.filePath(QStringLiteral("own-numbering.sk")));
    // An empty path means the seeded file could not be made, and everything after depends on it.
    QVERIFY(!path.isEmpty());
    ConnectionPtr cn = Connection::open(path);
    {
        // The ScriptedPrompts lives only for the import, which must finish without showing any
        // prompt.
        Prompts::ScriptedPrompts prompts;
        QCOMPARE(ListingImport::importListing(*cn, listing).outcome, ListingImport::Outcome::Imported);
        QCOMPARE(prompts.shown().size(), 0);
    }
    // The import stores an exit as its word in lower case followed by the destination, here UP
    // from location 1 in the second slot.
    QCOMPARE(cn->scalar(QStringLiteral("SELECT loc_exit2 FROM Locations WHERE loc_id = 1")).toString(), QStringLiteral("up 3"));
    const Adventure a = read(*cn);
    cn->Close();
    QCOMPARE(a.locations.size(), 4);
    const Map m = layout(a);

    // North and south are one straight line; up, down and the hole are stubs.
    QCOMPARE(m.lines.size(), 1);
    QVERIFY(!m.lines[0].bent);
    QCOMPARE(m.cells[1] - m.cells[0], QPoint(0, -1));
    QStringList stubs;
    for (const Stub& s : m.stubs) {
        const QRectF& box = m.boxes[s.from];
        // A stub is called above when its end lies higher than its box's top, below when lower
        // than the bottom, otherwise beside.
        const QString place = s.end.y() < box.top() ? QStringLiteral("above") : s.end.y() > box.bottom() ? QStringLiteral("below") : QStringLiteral("beside");
        stubs << QStringLiteral("%1: %2 %3").arg(a.locations[s.from].number).arg(s.label, place);
    }
    // Only the north-south pair became a line; every other exit appears here as a stub, in
    // location order.
    QCOMPARE(stubs, (QStringList{"1: up 3 above", "1: down 4 below", "2: hole 4 above", "3: down 1 below", "4: up 1 above"}));
    const Exit& up = a.locations[0].exits[1];
    // The exit keeps the listing's word number 5 and is marked up with no compass direction,
    // although 5 is ne in the standard vocabulary.
    QCOMPARE(up.word, 5);
    QCOMPARE(up.compass, int(NoCompass));
    QCOMPARE(up.vertical, int(Up));
    QCOMPARE(a.locations[0].exits[2].vertical, int(Down));
    // Location 2's second exit, the hole, has no vertical direction.
    QCOMPARE(a.locations[1].exits[1].vertical, int(NoVertical));
}

void TestMapLayout::partsSideBySideAndLooseInARow()
{
    // Indexes 0 to 6 are locations 1 to 7: 1 and 2, and 3 and 4, are joined by east exits, while
    // 5, 6 and 7 have none.
    const Adventure a = build(rowsOf({"1: e 2", "2:", "3: e 4", "4:", "5:", "6:", "7:"}), standardWords(), 1);
    const Map m = layout(a);
    QVERIFY(!overlapping(m));
    // Two parts of two blocks each, side by side.
    QVERIFY(m.blocks[0] != m.blocks[2]);
    QCOMPARE(m.boxes[0].top(), m.boxes[2].top());
    // The second part starts to the right of the first part's last box, on the same top line.
    QVERIFY(m.boxes[2].left() > m.boxes[1].right());
    // The locations without exits in a row below them.
    QCOMPARE(m.boxes[4].top(), m.boxes[5].top());
    QCOMPARE(m.boxes[5].top(), m.boxes[6].top());
    // The exitless locations are laid left to right in number order.
    QVERIFY(m.boxes[4].left() < m.boxes[5].left() && m.boxes[5].left() < m.boxes[6].left());
    QVERIFY(m.boxes[4].top() > m.boxes[0].bottom());
    QVERIFY(m.bounds.contains(m.boxes[6]));
}

// A few blocks are still arranged by Graphviz, as before.
void TestMapLayout::otherDirectionsJoinBlocksThroughGraphviz()
{
    // Two floors joined by stairs: two blocks of one part.
    const Adventure a =
        build(rowsOf({"1: e 2, u 3", "2: w 1", "3: e 4, d 1", "4: w 3", "5: e 6", "6:"}), standardWords(), 1);
    // Locations 1 and 2 form one floor and 3 and 4 the other, joined only by u and d; 5 and 6 are
    // a separate part.
    const Map m = layout(a);
    QVERIFY(m.blocks[0] != m.blocks[2]);
    QVERIFY(!overlapping(m));
    // Graphviz ranks the floor the stairs lead up to above the other; packing (as when
    // Graphviz's libraries could not be loaded) would put the first floor first.
    QVERIFY2(m.boxes[2].bottom() <= m.boxes[0].top(), "the blocks were not ranked by Graphviz");
    // Each floor keeps its compass shape.
    QCOMPARE(m.boxes[1].center() - m.boxes[0].center(), QPointF(PitchX, 0));
    // The second floor's east exit still sets its second box one pitch to the right.
    QCOMPARE(m.boxes[3].center() - m.boxes[2].center(), QPointF(PitchX, 0));
    // The stairs are stubs; the floors stand apart from the part of 5 and 6.
    QCOMPARE(m.stubs.size(), 2);
    // The three lines are 1 to 2, 3 to 4 and 5 to 6, each folding in its west return where there
    // is one; the two stubs are the u and the d.
    QCOMPARE(m.lines.size(), 3);
}

void TestMapLayout::sameLayoutEveryRun()
{
    // A crowded adventure: every slot used, many collisions, several blocks and parts.
    QList<LocationRow> rows;
    // The slot order matches the numbers of the standard words, so slot k holds the word for
    // number k + 1.
    const char* const dirs[12] = {"n", "s", "e", "w", "ne", "nw", "se", "sw", "u", "d", "out", "in"};
    for (int loc = 0; loc < 256; ++loc) {
        LocationRow r;
        r.rowid = loc + 1;
        r.number = loc;
        r.text = QStringLiteral("Room %1").arg(loc);
        for (int k = 0; k < 12; ++k)
            r.exits[k] = QStringLiteral("%1 %2").arg(QLatin1String(dirs[k])).arg((loc * 7 + 1 + k * 37) % 300);
        rows << r;
    }
    const Map first = layout(build(rows, standardWords(), 0));
    for (int run = 0; run < 3; ++run) {
        // The rows in another stored order give the same adventure, and the same picture.
        QList<LocationRow> shuffled = rows;
        // Reversing the list and then handing back the original rowids in ascending order stores
        // the same rows in the opposite order.
        std::reverse(shuffled.begin(), shuffled.end());
        for (int i = 0; i < shuffled.size(); ++i)
            shuffled[i].rowid = rows[i].rowid;
        // Runs 0 and 2 rebuild from the original rows and run 1 from the reversed ones, and each
        // must match the first map exactly.
        QVERIFY(sameMap(first, layout(build(run % 2 ? shuffled : rows, standardWords(), 0))));
    }
    QVERIFY(!overlapping(first));
}

void TestMapLayout::manyBlocksArePacked_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("locations");
    QTest::addColumn<int>("blocks");
    QTest::newRow("2x2 squares tied by up, down, in, out") << int(MapAdventures::Kind::Squares) << 255 << 64;
    QTest::newRow("no compass exits at all") << int(MapAdventures::Kind::NoCompass) << 255 << 255;
    QTest::newRow("a tower of 100 floors") << int(MapAdventures::Kind::Tower) << 200 << 100;
}

// Far more blocks than Graphviz is given: each keeps its compass shape, none overlaps another,
// every exit between them is a labelled stub, and the picture is the same every time.
void TestMapLayout::manyBlocksArePacked()
{
    QFETCH(int, kind);
    QFETCH(int, locations);
    QFETCH(int, blocks);
    const Adventure a = build(rowsOf(MapAdventures::Kind(kind)), standardWords(), 0);
    QCOMPARE(a.locations.size(), locations);
    const Map m = layout(a);
    QCOMPARE(m.boxes.size(), locations);
    QCOMPARE(blockCount(m), blocks);
    // Every row has more blocks than GraphvizBlocks, so these maps are always packed.
    QVERIFY(blocks > GraphvizBlocks);
    QVERIFY(!overlapping(m));
    for (const QRectF& b : m.boxes)
        QVERIFY(m.bounds.contains(b));
    // Each block as its compass exits place it: 1 east of 0, 2 south of 0.
    if (MapAdventures::Kind(kind) == MapAdventures::Kind::Squares) {
        QCOMPARE(m.boxes[1].center() - m.boxes[0].center(), QPointF(PitchX, 0));
        QCOMPARE(m.boxes[2].center() - m.boxes[0].center(), QPointF(0, PitchY));
    }
    for (const Line& l : m.lines)
        QCOMPARE(m.blocks[l.from], m.blocks[l.to]);
    for (const Stub& st : m.stubs)
        QVERIFY(!st.label.isEmpty() && !st.tip.isEmpty());
    // Each stub is one exit and each line one exit plus one more when toExit is set, for the
    // return folded into it; the sum must equal all exits, so none is lost or drawn twice.
    int drawn = int(m.stubs.size());
    for (const Line& l : m.lines)
        drawn += 1 + (l.toExit >= 0);
    int exits = 0;
    for (const Location& l : a.locations)
        exits += int(l.exits.size());
    QCOMPARE(drawn, exits);
    // Neither too wide nor too tall for a window.
    QVERIFY(m.bounds.width() < 4 * m.bounds.height() && m.bounds.height() < 4 * m.bounds.width());
    QVERIFY(sameMap(m, layout(build(rowsOf(MapAdventures::Kind(kind)), standardWords(), 0))));
}

void TestMapLayout::packingPutsTheLargestFirst()
{
    // A part of more blocks than Graphviz is given, tied by up: a row of three (the tallest
    // and widest: three rows of boxes), pairs and single rooms, in number order after them.
    QStringList rows;
    int next = 1;
    QList<int> firsts;
    // Adds a block of columns by height rooms numbered row by row from next, each with an east
    // exit to its right neighbour and a south exit to the one below; block(3, 3) from 10 gives
    // rooms 10 to 18, with "10: e 11,s 13".
    const auto block = [&](int columns, int height) {
        const int first = next;
        firsts << first;
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < columns; ++c) {
                const int here = first + r * columns + c;
                QStringList exits;
                if (c + 1 < columns)
                    exits << QStringLiteral("e %1").arg(here + 1);
                if (r + 1 < height)
                    exits << QStringLiteral("s %1").arg(here + columns);
                rows << QStringLiteral("%1:").arg(here) + (exits.isEmpty() ? QString() : u' ' + exits.join(u','));
            }
        // next moves past the block, so rooms stay unique and consecutive.
        next += columns * height;
    };
    // GraphvizBlocks single rooms come first, then a pair, the three-by-three block and another
    // pair, for GraphvizBlocks + 3 blocks in all.
    for (int k = 0; k < GraphvizBlocks; ++k)
        block(1, 1);
    block(2, 1);
    block(3, 3);
    block(2, 1);
    // Each block's first room goes up to the next block's.
    for (int b = 0; b + 1 < firsts.size(); ++b) {
        // Rooms are numbered from 1 in list order, so a room's string sits at its number minus 1;
        // a room with no exits yet still ends in a colon and so gets no comma.
        QString& row = rows[firsts[b] - 1];
        row += (row.endsWith(u':') ? QStringLiteral(" u %1") : QStringLiteral(", u %1")).arg(firsts[b + 1]);
    }
    const Adventure a = build(rowsOf(rows), standardWords(), 1);
    const Map m = layout(a);
    QCOMPARE(blockCount(m), GraphvizBlocks + 3);
    QVERIFY(!overlapping(m));
    // The big block leads the first row; the pairs come next, the single rooms last, each
    // kind in number order.
    const int big = indexOf(a, firsts[GraphvizBlocks + 1]);
    const int pair1 = indexOf(a, firsts[GraphvizBlocks]), pair2 = indexOf(a, firsts[GraphvizBlocks + 2]);
    for (const QRectF& b : m.boxes) {
        // No box lies above or to the left of the big block's first room, so that block leads the
        // first row.
        QVERIFY(b.top() >= m.boxes[big].top());
        QVERIFY(b.left() >= m.boxes[big].left());
    }
    QCOMPARE(m.boxes[pair1].top(), m.boxes[big].top());
    QVERIFY(m.boxes[pair1].left() > m.boxes[big].left());
    // Later here means to the right, or on a lower row once the row has wrapped.
    QVERIFY(m.boxes[pair2].left() > m.boxes[pair1].left() || m.boxes[pair2].top() > m.boxes[pair1].top());
    const int single1 = indexOf(a, firsts[0]), single2 = indexOf(a, firsts[1]);
    QVERIFY(m.boxes[single1].left() > m.boxes[pair2].left() || m.boxes[single1].top() > m.boxes[pair2].top());
    QVERIFY(m.boxes[single2].left() > m.boxes[single1].left() || m.boxes[single2].top() > m.boxes[single1].top());
}

// Fifty parts, each just small enough for Graphviz: 5 rooms that 15 rooms of numbers beyond
// the engine's reach lead to by up, down, in and out. They share one allowance of Graphviz's
// work, the rest packed; every room is drawn, none over another.
void TestMapLayout::manySmallPartsDrawWhole()
{
    QList<LocationRow> rows;
    const char* const ways[4] = {"u", "d", "in", "out"};
    for (int g = 0; g < 50; ++g) {
        for (int t = 0; t < 5; ++t) {
            LocationRow r;
            r.rowid = rows.size() + 1;
            // Five targets per group, numbered 5g to 5g + 4.
            r.number = 5 * g + t;
            r.text = QStringLiteral("Target %1").arg(r.number);
            rows << r;
        }
        for (int k = 0; k < 15; ++k) {
            LocationRow r;
            r.rowid = rows.size() + 1;
            r.number = 1000 + 15 * g + k;
            r.text = QStringLiteral("Beyond %1").arg(r.number);
            for (int w = 0; w < 4; ++w)
                r.exits[w] = QStringLiteral("%1 %2").arg(QLatin1String(ways[w])).arg(5 * g + (k + w) % 5);
            rows << r;
        }
    }
    const Adventure a = build(rows, standardWords(), 0);
    const Map m = layout(a);
    QCOMPARE(m.boxes.size(), 50 * 20);
    // Every one of the 3000 exits of the beyond rooms is a stub.
    QCOMPARE(m.stubs.size(), 50 * 15 * 4);
    QVERIFY(!overlapping(m));
    for (const QRectF& b : m.boxes)
        QVERIFY(m.bounds.contains(b));
    QVERIFY(sameMap(m, layout(a)));
}

void TestMapLayout::aCancelledLayoutGivesUp()
{
    const Adventure a = build(rowsOf(MapAdventures::Kind::Squares), standardWords(), 0);
    // One flag set and one clear, both const, so layout can only read them.
    const std::atomic<bool> given(true), kept(false);
    // With the flag set, layout gives no map; with it clear, the optional holds the same map as
    // the plain overload.
    QVERIFY(!layout(a, given));
    const std::optional<Map> m = layout(a, kept);
    QVERIFY(m);
    QVERIFY(sameMap(*m, layout(a)));
}

void TestMapLayout::sameShapeIsRelabelled()
{
    // Location 3's out exit leads to 9, which does not exist, so it is a missing stub.
    const QStringList rows = {"1: e 2, u 3", "2: w 1", "3: d 1, out 9"};
    const Adventure a = build(rowsOf(rows), standardWords(), 1);
    Map m = layout(a);
    // Other words for the same ways, and another text: the same shape.
    QStringList worded = rows;
    // Only the words change, "east" for "e" and so on, with the same numbers and destinations.
    worded[0] = QStringLiteral("1: east 2, up 3");
    worded[2] = QStringLiteral("3: down 1, out 9");
    Adventure b = build(rowsOf(worded), standardWords(), 1);
    // The caption differs too, which sameShape must ignore.
    b.locations[1].caption = QStringLiteral("Elsewhere");
    QVERIFY(sameShape(a, b));
    // relabel changes m in place, keeping its geometry and taking its tips from b, so m must equal
    // a fresh layout of b, tips included.
    relabel(b, m);
    const Map fresh = layout(b);
    QVERIFY(sameMap(m, fresh));
    for (int k = 0; k < m.stubs.size(); ++k)
        QCOMPARE(m.stubs[k].tip, fresh.stubs[k].tip);
    for (int k = 0; k < m.lines.size(); ++k)
        QCOMPARE(m.lines[k].tip, fresh.lines[k].tip);
    // The first line's tip now shows b's word "east".
    QCOMPARE(m.lines[0].tip, QStringLiteral("1: east 2\n2: w 1"));
    // Another way, another place, another start, one more exit or location: laid out again.
    const QList<QStringList> others = {
        {"1: e 2, d 3", "2: w 1", "3: d 1, out 9"},
        {"1: e 2, u 2", "2: w 1", "3: d 1, out 9"},
        {"1: e 2, u 3", "2: w 1", "3: d 1, out 9, in 1"},
        {"1: e 2, u 3", "2: w 1", "3: d 1, out 9", "4:"},
    };
    for (const QStringList& o : others)
        QVERIFY(!sameShape(a, build(rowsOf(o), standardWords(), 1)));
    QVERIFY(!sameShape(a, build(rowsOf(rows), standardWords(), 2)));
}

void TestMapLayout::hostileFilesDrawWhole_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("spread"); // location numbers run from -spread/2
    QTest::addColumn<bool>("selfExits");
    // With spread 100,000, numbers are i mod 100000 minus 50000, so all 10,000 are negative, from
    // -50,000 to -40,001.
    QTest::newRow("10,000 rows, numbers far outside") << 10000 << 100000 << false;
    QTest::newRow("10,000 rows, dense, twelve exits") << 10000 << 256 << false;
    QTest::newRow("every exit to itself") << 2000 << 256 << true;
}

void TestMapLayout::hostileFilesDrawWhole()
{
    QFETCH(int, rows);
    QFETCH(int, spread);
    QFETCH(bool, selfExits);
    QList<LocationRow> list;
    const char* const dirs[12] = {"n", "s", "e", "w", "ne", "nw", "se", "sw", "u", "d", "zork", "in"};
    for (int i = 0; i < rows; ++i) {
        LocationRow r;
        r.rowid = i + 1;
        // With spread 256 the added half cancels, giving i mod 256: 10,000 rows share numbers 0 to
        // 255, row 300 getting 44, and build must still keep every row as its own location.
        r.number = i % spread - spread / 2 + (spread == 256 ? spread / 2 : 0);
        r.text = QString(300, u'x');
        for (int k = 0; k < 12; ++k)
            r.exits[k] = QStringLiteral("%1 %2").arg(QLatin1String(dirs[k])).arg(selfExits ? r.number : (i * 13 + k * 71) % 300);
        list << r;
    }
    const Adventure a = build(list, standardWords(), 0);
    QCOMPARE(a.locations.size(), rows);
    const Map m = layout(a);
    QCOMPARE(m.boxes.size(), rows);
    for (const QRectF& b : m.boxes)
        QVERIFY(!b.isEmpty() && m.bounds.contains(b));
    // The bounds must stay finite even with thousands of boxes.
    QVERIFY(std::isfinite(m.bounds.width()) && std::isfinite(m.bounds.height()));
    int drawn = int(m.stubs.size());
    for (const Line& l : m.lines)
        drawn += 1 + (l.toExit >= 0);
    // Each of the twelve exits of every row is drawn exactly once, as a stub or as part of a line.
    QCOMPARE(drawn, rows * 12);
}

void TestMapLayout::tipsAndBoxesUnderThePointer()
{
    // Locations 1 and 2 share one two-way line; 2's up exit to 7, which does not exist, is the
    // only stub.
    const Map m = layout(build(rowsOf({"1: e 2", "2: w 1, u 7"}), standardWords(), 1));
    QCOMPARE(boxAt(m, m.boxes[1].center()), 1);
    QCOMPARE(boxAt(m, m.boxes[0].center()), 0);
    // The top-left corner of bounds lies in no box, giving -1.
    QCOMPARE(boxAt(m, m.bounds.topLeft()), -1);
    const QPointF mid = (m.lines[0].points.first() + m.lines[0].points.last()) / 2;
    // A point 2 below the line's middle is within the tolerance of 4 and gives the line's tip,
    // both exits listed.
    QCOMPARE(tipAt(m, mid + QPointF(0, 2), 4), QStringLiteral("1: e 2\n2: w 1"));
    QCOMPARE(tipAt(m, m.stubs[0].end, 4), QStringLiteral("2: u 7 (no such location)"));
    // At 30 below nothing is near enough, so the tip is empty.
    QCOMPARE(tipAt(m, mid + QPointF(0, 30), 4), QString());
}

void TestMapLayout::boxTowardADirection_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<QPoint>("direction");
    QTest::addColumn<int>("expected");
    const QPoint right(1, 0), left(-1, 0), up(0, -1), down(0, 1);
    QTest::newRow("the nearest straight ahead") << 0 << right << 1;
    QTest::newRow("the next one along") << 1 << right << 2;
    // Box 3 lies 100 right and 100 down of box 0, exactly diagonal, and still counts as within.
    QTest::newRow("diagonally, within the cone") << 0 << down << 3;
    // Upward from box 0, box 5 at (-100, -100) is nearer than box 4 at (0, -200), yet box 4 wins,
    // being straight ahead.
    QTest::newRow("further ahead beats nearer aside") << 0 << up << 4;
    QTest::newRow("the only box that way") << 0 << left << 5;
    // From box 2 at (300, 0), box 7 at (400, 120) is nearer than box 6 at (700, 0) but lies 120
    // down for 100 across, steeper than the diagonal, and loses.
    QTest::newRow("within the cone before a nearer one outside") << 2 << right << 6;
    // Upward from box 2 no box lies within the cone, and box 4, at (-300, -200) from it, is taken.
    QTest::newRow("outside the cone when nothing is within") << 2 << up << 4;
    QTest::newRow("nothing that way") << 4 << up << -1;
    QTest::newRow("no such box") << 8 << right << -1;
    QTest::newRow("none chosen") << -1 << right << -1;
}

void TestMapLayout::boxTowardADirection()
{
    QFETCH(int, from);
    QFETCH(QPoint, direction);
    QFETCH(int, expected);
    // Only boxes are filled, each BoxWidth by BoxHeight around a centre, so boxToward is tested
    // without running the layout.
    Map m;
    const QList<QPointF> centres = {{0, 0},     {100, 0},   {300, 0}, {100, 100},
                                    {0, -200}, {-100, -100}, {700, 0}, {400, 120}};
    for (const QPointF& c : centres)
        m.boxes << QRectF(c - QPointF(BoxWidth / 2, BoxHeight / 2), QSizeF(BoxWidth, BoxHeight));
    QCOMPARE(boxToward(m, from, direction.x(), direction.y()), expected);
}

// What XML 1.0 cannot hold becomes U+FFFD, one for each; tab, line breaks and characters
// beyond the first plane (a whole surrogate pair) stay as they are.
void TestMapLayout::xmlSafeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("safe");
    const QString mark(QChar::ReplacementCharacter);
    QTest::newRow("plain") << QStringLiteral("Cellar & <stairs>") << QStringLiteral("Cellar & <stairs>");
    QTest::newRow("tab and line breaks") << QStringLiteral("a\tb\nc\rd") << QStringLiteral("a\tb\nc\rd");
    // The leading NUL, 0x01 and 0x1f each become one mark.
    QTest::newRow("controls") << (QChar(0) + QStringLiteral("a\x01\x1f")) << (mark + u'a' + mark + mark);
    QTest::newRow("non-characters") << (QStringLiteral("x") + QChar(0xFFFE) + QChar(0xFFFF)) << (u'x' + mark + mark);
    // A high surrogate followed by an ordinary letter is lone and is replaced alone, keeping the
    // letter.
    QTest::newRow("lone high half") << (QStringLiteral("x") + QChar(0xD800) + u'y') << (u'x' + mark + u'y');
    QTest::newRow("lone low half at the end") << (QStringLiteral("x") + QChar(0xDC00)) << (u'x' + mark);
    // A low half before a high half forms no pair, so each becomes a mark.
    QTest::newRow("halves the wrong way round") << (QString(QChar(0xDC00)) + QChar(0xD800)) << (mark + mark);
    QTest::newRow("a whole pair") << QString::fromUtf8("\xF0\x9F\x94\x94 bell") << QString::fromUtf8("\xF0\x9F\x94\x94 bell");
}

void TestMapLayout::xmlSafeText()
{
    QFETCH(QString, text);
    QFETCH(QString, safe);
    QCOMPARE(xmlSafe(text), safe);
}

QTEST_GUILESS_MAIN(TestMapLayout)
#include "tst_maplayout.moc"
