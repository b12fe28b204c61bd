// The map view: where a square and its line go for each direction, in twips; the map of an
// adventure's first exits, including hostile ones; and the fixed test chain of Command1.

#include "Common/Format/AdventureSchema.h"
#include "IDE/Tools/frmMap.h"
#include "Platform/ScriptedPrompts.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVariantList>

namespace {

// Every square and line but an element 0 that is still hidden, as "pic 5 5500,3000 shown 5"
// and "ew 5 5535,3247 5295,3247 shown"; a label that does not show its square says so.
QStringList dump(const frmMap& w)
{
    QStringList out;
    for (auto it = w.pic().cbegin(); it != w.pic().cend(); ++it) {
        const MapSquare& s = it.value();
        // Element 0 is compared like any other square once something has made it visible.
        if (it.key() == 0 && !s.visible)
            continue;
        out << QStringLiteral("pic %1 %2,%3 %4 %5")
                   .arg(it.key())
                   .arg(s.left)
                   .arg(s.top)
                   .arg(s.visible ? QStringLiteral("shown") : QStringLiteral("hidden"), s.caption);
        // Twips are divided by 15 and rounded to pixels: left 5500 gives 367 and top 3000 gives
        // 200, in a 33 by 33 box.
        const QRect place(qRound(s.left / 15.0), qRound(s.top / 15.0), 33, 33);
        // A label disagrees if it is missing, if its text is not the caption, if its visibility is
        // the opposite of the square's, or if its geometry is not the expected place.
        if (!s.label || s.label->text() != s.caption || s.label->isHidden() == s.visible
            || s.label->geometry() != place)
            out << QStringLiteral("label of pic %1 disagrees").arg(it.key());
    }
    // The QMaps iterate in ascending key order. Together with squares coming before ns lines and
    // ns lines before ew lines, this fixes the order of every expected list.
    const auto lines = [&](const QMap<qint16, MapLine>& array, const QString& name) {
        for (auto it = array.cbegin(); it != array.cend(); ++it) {
            const MapLine& l = it.value();
            if (it.key() == 0 && !l.visible)
                continue;
            out << QStringLiteral("%1 %2 %3,%4 %5,%6 %7")
                       .arg(name)
                       .arg(it.key())
                       .arg(l.x1)
                       .arg(l.y1)
                       .arg(l.x2)
                       .arg(l.y2)
                       .arg(l.visible ? QStringLiteral("shown") : QStringLiteral("hidden"));
        }
    };
    lines(w.ns(), QStringLiteral("ns"));
    lines(w.ew(), QStringLiteral("ew"));
    return out;
}

// One (loc_id, loc_exit1) row of Locations.
QVariant row(qint64 id, const QVariant& exit)
{
    // adventure unpacks this with toList into the two bound parameters, in order.
    return QVariantList{id, exit};
}

} // namespace

class TestMapView : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    int serial = 0;

    // A new adventure whose Locations holds the given (loc_id, loc_exit1) rows, inserted in
    // the order given.
    ConnectionPtr adventure(const QVariantList& rows)
    {
        ConnectionPtr cn = AdventureSchema::createAdventure(dir.filePath(QStringLiteral("m%1.sk").arg(++serial)));
        // Rows are inserted in the given order, but DrawMap still meets them in loc_id order,
        // which the "same destination twice" row relies on.
        for (const QVariant& r : rows)
            cn->Execute(QStringLiteral("INSERT INTO Locations (loc_id, loc_desc, loc_exit1) VALUES (?, 'A place.', ?)"),
                        r.toList());
        return cn;
    }

private slots:
    void windowAsBuilt()
    {
        frmMap w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Taleweave Map View"));
        // 9930 by 7530 twips at 15 per pixel gives 662 by 502 pixels.
        QCOMPARE(w.size(), QSize(9930 / 15, 7530 / 15));
        QVERIFY(!w.windowIcon().isNull());
        QCOMPARE(w.Command1->text(), QStringLiteral("Command1"));
        QCOMPARE(w.Command1->geometry(), QRect(8280 / 15, 600 / 15, 1095 / 15, 495 / 15));
        // A new map holds only element 0 of each array, hidden at 4800,3000. Every placement is
        // measured from that point.
        QCOMPARE(w.pic().keys(), QList<qint16>{0});
        const MapSquare& zero = w.pic()[0];
        QCOMPARE(zero.left, 4800);
        QCOMPARE(zero.top, 3000);
        QCOMPARE(zero.caption, QStringLiteral("0"));
        QVERIFY(!zero.visible);
        QCOMPARE(zero.label->frameShape(), QFrame::Box);
        QCOMPARE(zero.label->alignment(), Qt::AlignCenter);
        QCOMPARE(w.ns().keys(), QList<qint16>{0});
        QCOMPARE(w.ew().keys(), QList<qint16>{0});
        // With only hidden elements, the dump is empty.
        QVERIFY(dump(w).isEmpty());
    }

    void placement_data()
    {
        QTest::addColumn<qint16>("anchor");
        QTest::addColumn<qint16>("direction");
        QTest::addColumn<QStringList>("map");
        // Square 9 next to square 0 (4800, 3000), or next to square 20, which does not exist
        // and is made where square 0 stands.
        QTest::newRow("north") << qint16(0) << qint16(1)
                               << QStringList{"pic 9 4800,2300 shown 9", "ns 9 5047,2540 5047,3000 shown"};
        QTest::newRow("south") << qint16(0) << qint16(2)
                               << QStringList{"pic 9 4800,3700 shown 9", "ns 9 5047,3480 5047,3700 shown"};
        QTest::newRow("east") << qint16(0) << qint16(3)
                              << QStringList{"pic 9 5500,3000 shown 9", "ew 9 5535,3247 5295,3247 shown"};
        QTest::newRow("west") << qint16(0) << qint16(4)
                              << QStringList{"pic 9 4100,3000 shown 9", "ew 9 4560,3247 4800,3247 shown"};
        QTest::newRow("east of a missing anchor")
            << qint16(20) << qint16(3)
            << QStringList{"pic 9 5500,3000 shown 9", "pic 20 4800,3000 hidden 0", "ew 9 5535,3247 5295,3247 shown"};
        // Codes 0 and 5 leave the square on the anchor's spot and draw no line.
        QTest::newRow("unknown code") << qint16(0) << qint16(0) << QStringList{"pic 9 4800,3000 shown 9"};
        QTest::newRow("code 5") << qint16(0) << qint16(5) << QStringList{"pic 9 4800,3000 shown 9"};
    }

    void placement()
    {
        QFETCH(qint16, anchor);
        QFETCH(qint16, direction);
        QFETCH(QStringList, map);
        frmMap w;
        // The square must be loaded first. missingSquareIsNotPlaced shows that placing an unloaded
        // square draws nothing.
        w.loadSquare(9);
        w.twDrawMapLocation(anchor, direction, 9);
        QCOMPARE(dump(w), map);
    }

    void missingSquareIsNotPlaced()
    {
        frmMap w;
        w.twDrawMapLocation(0, 3, 9);
        QVERIFY(dump(w).isEmpty());
    }

    void drawMap_data()
    {
        QTest::addColumn<QVariantList>("rows");
        QTest::addColumn<QStringList>("map");
        // The source location gets a square made hidden with caption 0 at the origin, and the
        // destination is placed east of it.
        QTest::newRow("east of 3")
            << QVariantList{row(3, "e 5")}
            << QStringList{"pic 3 4800,3000 hidden 0", "pic 5 5500,3000 shown 5", "ew 5 5535,3247 5295,3247 shown"};
        // An upper-case W is read as west. 12 goes south of 1 to 3700, and 123 then goes west of
        // 12 to 4100,3700, so each placement starts from where its anchor stands.
        QTest::newRow("two and three digits")
            << QVariantList{row(1, "s 12"), row(12, "W 123")}
            << QStringList{"pic 1 4800,3000 hidden 0", "pic 12 4800,3700 shown 12", "pic 123 4100,3700 shown 123",
                           "ns 12 5047,3480 5047,3700 shown", "ew 123 4560,3947 4800,3947 shown"};
        // An unrecognised direction word leaves the destination at the origin with no line and no
        // square for the source location.
        QTest::newRow("no direction") << QVariantList{row(1, "u 7"), row(2, "nort 8")}
                                      << QStringList{"pic 7 4800,3000 shown 7", "pic 8 4800,3000 shown 8"};
        // A null exit, an empty exit and "e5" with no blank after the letter all draw nothing.
        QTest::newRow("null, empty, no blank")
            << QVariantList{row(1, QVariant()), row(2, ""), row(3, "e5")} << QStringList{};
        // The negative destination is skipped without ending the map, so the next row still draws.
        QTest::newRow("negative destination skipped")
            << QVariantList{row(1, "e -4"), row(2, "n 6")}
            << QStringList{"pic 2 4800,3000 hidden 0", "pic 6 4800,2300 shown 6", "ns 6 5047,2540 5047,3000 shown"};
        // Blanks between digits are passed over; halves round to the even neighbour.
        QTest::newRow("number read")
            << QVariantList{row(1, "e 1 2"), row(3, "w 2.5"), row(5, "e 3.5")}
            << QStringList{"pic 1 4800,3000 hidden 0", "pic 2 4100,3000 shown 2", "pic 3 4800,3000 hidden 0",
                           "pic 4 5500,3000 shown 4", "pic 5 4800,3000 hidden 0", "pic 12 5500,3000 shown 12",
                           "ew 2 4560,3247 4800,3247 shown", "ew 4 5535,3247 5295,3247 shown",
                           "ew 12 5535,3247 5295,3247 shown"};
        // Inserted out of order: 5 comes last in loc_id order and moves 9 and its line.
        QTest::newRow("same destination twice")
            << QVariantList{row(5, "e 9"), row(1, "e 2"), row(2, "e 9")}
            << QStringList{"pic 1 4800,3000 hidden 0", "pic 2 5500,3000 shown 2", "pic 5 4800,3000 hidden 0",
                           "pic 9 5500,3000 shown 9", "ew 2 5535,3247 5295,3247 shown",
                           "ew 9 5535,3247 5295,3247 shown"};
        // 99999 is beyond qint16's 32767, so drawing stops there and row 3 is never placed.
        QTest::newRow("destination too large ends the map")
            << QVariantList{row(1, "e 2"), row(2, "e 99999"), row(3, "e 4")}
            << QStringList{"pic 1 4800,3000 hidden 0", "pic 2 5500,3000 shown 2", "ew 2 5535,3247 5295,3247 shown"};
        // -40000 is below qint16's -32768 and comes first in loc_id order, so the map ends before
        // any square is shown.
        QTest::newRow("location too large ends the map")
            << QVariantList{row(-40000, "e 1"), row(1, "e 2")} << QStringList{"pic 1 4800,3000 hidden 0"};
    }

    void drawMap()
    {
        QFETCH(QVariantList, rows);
        QFETCH(QStringList, map);
        ConnectionPtr cn = adventure(rows);
        Prompts::ScriptedPrompts prompts;
        frmMap w;
        w.DrawMap(cn);
        QCOMPARE(dump(w), map);
        // Malformed exits never raise a box.
        QVERIFY(prompts.shown().isEmpty());
    }

    void unreadableLocationsEndQuietly_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("missing table") << "missing table";
        QTest::newRow("closed connection") << "closed";
        QTest::newRow("no connection") << "none";
    }

    void unreadableLocationsEndQuietly()
    {
        QFETCH(QString, damage);
        ConnectionPtr cn = adventure({row(1, "e 2")});
        if (damage == QLatin1String("missing table"))
            cn->Execute(QStringLiteral("DROP TABLE Locations"));
        else if (damage == QLatin1String("closed"))
            cn->Close();
        else
            cn.reset();
        Prompts::ScriptedPrompts prompts;
        frmMap w;
        w.DrawMap(cn);
        QVERIFY(dump(w).isEmpty());
        // Each damaged source ends the map silently, with no box.
        QVERIFY(prompts.shown().isEmpty());
    }

    void command1RepeatsTheTestChain()
    {
        // The chain is fixed by Command1 and needs no adventure.
        const QStringList chain{"pic 0 4800,3000 shown 0",
                                "pic 1 5500,3000 shown 1",
                                "pic 2 6200,3000 shown 2",
                                "pic 3 6900,3000 shown 3",
                                "pic 4 6900,2300 shown 4",
                                "pic 5 7600,3000 shown 5",
                                "pic 44 6900,3700 shown 44",
                                "ns 4 7147,2540 7147,3000 shown",
                                "ns 44 7147,3480 7147,3700 shown",
                                "ew 1 5535,3247 5295,3247 shown",
                                "ew 2 6235,3247 5995,3247 shown",
                                "ew 3 6935,3247 6695,3247 shown",
                                "ew 5 7635,3247 7395,3247 shown"};
        frmMap w;
        w.Command1->click();
        QCOMPARE(dump(w), chain);
        // A second click gives the same dump, so the chain replaces what is there rather than
        // adding to it.
        w.Command1->click();
        QCOMPARE(dump(w), chain);

        // The lines show: the one from square 3 to square 5 is painted in the text colour.
        const QImage shot = w.grab().toImage();
        const QColor ink = w.palette().color(QPalette::WindowText);
        bool painted = false;
        // 3247/15 is 216, so rows 215 to 217 are tried at x 7515/15 = 501, which lies between
        // 7395/15 and 7635/15 on the line of square 5. The three rows allow for rounding.
        for (int y = 3247 / 15 - 1; y <= 3247 / 15 + 1; ++y)
            painted = painted || shot.pixelColor(7515 / 15, y) == ink;
        QVERIFY(painted);
    }
};

// QTEST_MAIN makes a full application, which the widgets and grab need.
QTEST_MAIN(TestMapView)
#include "tst_mapview.moc"
