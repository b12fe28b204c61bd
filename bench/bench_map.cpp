#include "bench/BenchFigures.h"
#include "Map/MapPainter.h"
#include "Map/MapLayout.h"
#include "Platform/Database/Connection.h"
#include "tools/LargestAdventure.h"
#include "tools/MapAdventures.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

// The visual map of the largest adventure (256 locations, 12 exits each): laying it out and
// painting it offscreen as the window shows it fitted, beside the floor of painting as many
// boxes, texts, lines and stubs at places given without any layout.
//
// And the maps of many blocks that compass exits do not join (64 squares, 255 single
// locations, a tower of 100 floors, all tied by up, down, in and out): the layout, which the
// window runs on its worker, beside reading the same adventure's exits from its file, which
// the window does first on the GUI thread.
class BenchMap : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void layoutAndPaint();
    void manyBlocks_data();
    void manyBlocks();
    void cleanupTestCase();

private:
    QTemporaryDir m_dir;
    MapLayout::Adventure m_adventure;
    double m_ms = 0, m_floorMs = 0;
    int m_boxes = 0, m_lines = 0, m_stubs = 0;
    bool m_measured = false;
};

namespace {

constexpr double BudgetMs = 100;
// The layout of a many-block map against reading its adventure: no slower than the read.
constexpr double ManyBlocksBudget = 1;
const QSize View(1280, 960);
using BenchFigures::medianMs;

// The map painted into a view-sized image, fitted as the window fits it.
void paintFitted(QImage& img, const MapLayout::Adventure& a, const MapLayout::Map& m)
{
    img.fill(Qt::white);
    QPainter p(&img);
    const double zoom = std::min({1.0, View.width() / m.bounds.width(), View.height() / m.bounds.height()});
    p.translate(QPointF(View.width() / 2.0, View.height() / 2.0) - m.bounds.center() * zoom);
    p.scale(zoom, zoom);
    MapPainter::paint(p, a, m);
}

// The same drawing work without a layout: boxes in plain rows, each line and stub a straight
// segment beside its box, the same texts.
void paintFloor(QImage& img, const MapLayout::Adventure& a, int lines, int stubs)
{
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    const int n = int(a.locations.size());
    const int perRow = 16;
    const double zoom = std::min(1.0, View.width() / (perRow * MapLayout::PitchX));
    p.scale(zoom, zoom);
    const auto boxAt = [&](int i) {
        return QRectF((i % perRow) * MapLayout::PitchX, (i / perRow) * MapLayout::PitchY, MapLayout::BoxWidth,
                      MapLayout::BoxHeight);
    };
    p.setPen(QPen(QColor(70, 70, 70), 1.5));
    for (int k = 0; k < lines; ++k) {
        const QRectF b = boxAt(k % std::max(1, n));
        const QPointF pts[2] = {b.center(), b.center() + QPointF(MapLayout::PitchX, (k % 3 - 1) * MapLayout::PitchY)};
        p.drawPolyline(pts, 2);
    }
    QFont small = p.font();
    small.setPixelSize(10);
    p.setFont(small);
    for (int k = 0; k < stubs; ++k) {
        const QRectF b = boxAt(k % std::max(1, n));
        p.drawLine(b.topLeft(), b.topLeft() - QPointF(0, 16));
        p.drawText(b.topLeft() - QPointF(0, 19), QStringLiteral("out 123"));
    }
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    for (int i = 0; i < n; ++i)
        p.drawRect(boxAt(i));
    QFont bold = p.font();
    bold.setPixelSize(12);
    bold.setBold(true);
    p.setFont(bold);
    for (int i = 0; i < n; ++i)
        p.drawText(boxAt(i).topLeft() + QPointF(6, 16), QString::number(a.locations[i].number));
    QFont plain = p.font();
    plain.setPixelSize(10);
    plain.setBold(false);
    p.setFont(plain);
    for (int i = 0; i < n; ++i) {
        const QString& c = a.locations[i].caption;
        p.drawText(boxAt(i).topLeft() + QPointF(6, 31), c.left(19));
        if (c.size() > 19)
            p.drawText(boxAt(i).topLeft() + QPointF(6, 44), c.mid(19, 19));
    }
}

} // namespace

void BenchMap::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString path = m_dir.filePath(QStringLiteral("largest.sk"));
    const auto made = LargestAdventure::generate(path);
    QVERIFY2(made.ok(), qPrintable(made.reason));
    ConnectionPtr cn = Connection::open(path);
    m_adventure = MapLayout::read(*cn);
    cn->Close();
    QCOMPARE(m_adventure.locations.size(), 256);
}

void BenchMap::layoutAndPaint()
{
    QImage img(View, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> ms, floor;
    for (int run = 0; run < 9; ++run) {
        QElapsedTimer t;
        t.start();
        const MapLayout::Map m = MapLayout::layout(m_adventure);
        paintFitted(img, m_adventure, m);
        ms.push_back(t.nsecsElapsed() / 1e6);
        m_boxes = int(m.boxes.size());
        m_lines = int(m.lines.size());
        m_stubs = int(m.stubs.size());

        t.restart();
        paintFloor(img, m_adventure, m_lines, m_stubs);
        floor.push_back(t.nsecsElapsed() / 1e6);
    }
    m_ms = medianMs(ms);
    m_floorMs = medianMs(floor);
    m_measured = true;
}

void BenchMap::manyBlocks_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("64 blocks") << int(MapAdventures::Kind::Squares);
    QTest::newRow("255 blocks") << int(MapAdventures::Kind::NoCompass);
    QTest::newRow("100 floors") << int(MapAdventures::Kind::Tower);
}

void BenchMap::manyBlocks()
{
    QFETCH(int, kind);
    const QString path = m_dir.filePath(QStringLiteral("blocks%1.sk").arg(kind));
    const auto made = MapAdventures::generate(path, MapAdventures::Kind(kind));
    QVERIFY2(made.ok(), qPrintable(made.reason));
    ConnectionPtr cn = Connection::open(path);
    // Rounds taken in turn, each side's best kept: a round that lands on a slow core says
    // nothing about the code.
    MapLayout::Adventure a = MapLayout::read(*cn); // each round's layout lays out the adventure read
    MapLayout::Map m;
    const auto [layoutMs, readMs] = BenchFigures::bestOfRounds(
        BenchFigures::Rounds,
        [&] {
            QElapsedTimer t;
            t.start();
            m = MapLayout::layout(a);
            return t.nsecsElapsed() / 1e6;
        },
        [&] {
            QElapsedTimer t;
            t.start();
            a = MapLayout::read(*cn);
            return t.nsecsElapsed() / 1e6;
        });
    cn->Close();
    QCOMPARE(m.boxes.size(), a.locations.size());
    const int blocks = m.blocks.isEmpty() ? 0 : *std::max_element(m.blocks.cbegin(), m.blocks.cend()) + 1;
    QByteArray name = QByteArray("map_layout_") + QTest::currentDataTag();
    const QByteArray extra = QStringLiteral(" blocks=%1 locations=%2").arg(blocks).arg(a.locations.size()).toUtf8();
    QVERIFY2(BenchFigures::report(name.replace(' ', '_').constData(), layoutMs, readMs, ManyBlocksBudget,
                                  extra.constData()),
             "a figure missed its budget");
}

void BenchMap::cleanupTestCase()
{
    if (!m_measured)
        return;
    const double ratio = m_floorMs > 0 ? m_ms / m_floorMs : 0;
    const bool ok = BenchFigures::judge("map_layout_paint", m_ms, BudgetMs, "ms");
    std::printf("map-bench layout_paint_ms=%.3f floor_ms=%.3f ratio=%.2f budget_ms=%.3f of_budget=%.2f boxes=%d "
                "lines=%d stubs=%d%s\n",
                m_ms, m_floorMs, ratio, BudgetMs, m_ms / BudgetMs, m_boxes, m_lines, m_stubs, ok ? "" : "  MISSED");
    std::fflush(stdout);
    QVERIFY2(ok, qPrintable(QStringLiteral("laying out and painting the largest map takes %1 ms; the budget is %2 ms")
                                .arg(m_ms, 0, 'f', 3)
                                .arg(BudgetMs, 0, 'f', 3)));
}

QTEST_MAIN(BenchMap)
#include "bench_map.moc"
