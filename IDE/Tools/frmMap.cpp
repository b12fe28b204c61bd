/*
 * Shows the map as one label per location and lines painted between them, all placed from figures
 * kept in twips. Squares live in m_pic and lines in m_ns or m_ew, each keyed by location number,
 * and element 0 is the template that new squares and lines copy. twDrawMapLocation places a square
 * beside its anchor only if the square already exists, so callers run loadSquare first. DrawMap
 * feeds it each location's first exit from the Locations table, and paintEvent draws the visible
 * lines.
 */
#include "IDE/Tools/frmMap.h"

#include "Core/Numbers.h"
#include "IDE/EditorNumbers.h"
#include "Platform/Widgets/HelpWindow.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSqlQuery>

namespace {

// Twips per pixel: every twips figure is divided by it, so the window's 9930 twips of width become
// 662 pixels.
constexpr int kTwips = 15;
// Places far off the window are drawn at this distance, where they cannot be seen either;
// it keeps the pixel figures well inside what a widget's geometry can hold.
constexpr qint64 kFarTwips = qint64(kTwips) << 24;

// Clamps to ±kFarTwips before dividing; 4800 twips give 320.0 pixels.
double pixels(qint64 twips)
{
    return double(qBound(-kFarTwips, twips, kFarTwips)) / kTwips;
}

// Three squares joined by two lines, as the map draws them.
QIcon mapIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(10, 7, 22, 7);
    p.drawLine(7, 10, 7, 22);
    p.setBrush(Qt::white);
    p.setPen(QPen(Qt::black, 1));
    for (const QPoint corner : {QPoint(2, 2), QPoint(20, 2), QPoint(2, 20)})
        p.drawRect(QRect(corner, QSize(10, 10)));
    p.end();
    return QIcon(pixmap);
}

// A location number as the map's 16-bit numbers take it.
qint16 locationNumber(const QVariant& value)
{
    // A null value throws; a Double goes through Numbers::toShort; anything else must convert to
    // an integer, or it throws a type mismatch.
    if (value.isNull())
        throw VbError::invalidUseOfNull();
    if (value.typeId() == QMetaType::Double)
        return Numbers::toShort(value.toDouble());
    bool ok = false;
    const qlonglong n = value.toLongLong(&ok);
    if (!ok)
        throw VbError::typeMismatch();
    return Numbers::shortOf(n);
}

} // namespace

frmMap::frmMap(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("Taleweave Map View"));
    HelpWindow::bindPage(*this, QStringLiteral("tools/map.html"));
    setWindowIcon(mapIcon());
    resize(9930 / kTwips, 7530 / kTwips);
    Command1 = new QPushButton(QStringLiteral("Command1"), this);
    Command1->setGeometry(8280 / kTwips, 600 / kTwips, 1095 / kTwips, 495 / kTwips);
    connect(Command1, &QPushButton::clicked, this, &frmMap::Command1_Click);

    // Square 0 is the template: loadSquare copies its place (4800, 3000), and loadLine copies the
    // hidden, all-zero lines at key 0.
    MapSquare zero;
    zero.left = 4800;
    zero.top = 3000;
    zero.caption = QStringLiteral("0");
    zero.label = makeLabel();
    showSquare(*m_pic.insert(0, zero));
    m_ns.insert(0, MapLine{});
    m_ew.insert(0, MapLine{});

    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
}

void frmMap::loadSquare(qint16 index)
{
    if (m_pic.contains(index))
        return;
    // The copy starts at the template's place and stays hidden until twDrawMapLocation shows it.
    MapSquare copy = m_pic.value(0);
    copy.visible = false;
    copy.caption = QStringLiteral("0");
    copy.label = makeLabel();
    showSquare(*m_pic.insert(index, copy));
}

QLabel* frmMap::makeLabel()
{
    auto* label = new QLabel(this);
    label->setFrameShape(QFrame::Box);
    label->setLineWidth(1);
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(true);
    QPalette colours = label->palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Base));
    colours.setColor(QPalette::WindowText, colours.color(QPalette::Text));
    label->setPalette(colours);
    return label;
}

void frmMap::loadLine(QMap<qint16, MapLine>& lines, qint16 index)
{
    if (lines.contains(index))
        return;
    MapLine copy = lines.value(0);
    copy.visible = false;
    lines.insert(index, copy);
}

void frmMap::showSquare(const MapSquare& square)
{
    // 495 twips make a 33-pixel square.
    const int size = int(kSquareSize / kTwips);
    square.label->setGeometry(qRound(pixels(square.left)), qRound(pixels(square.top)), size, size);
    square.label->setText(square.caption);
    square.label->setVisible(square.visible);
}

void frmMap::twDrawMapLocation(qint16 twFrom, qint16 twDirection, qint16 twLocation)
{
    // The square to place is made by the caller; without it there is nothing to place.
    if (!m_pic.contains(twLocation))
        return;
    // Any other direction code skips placement: the square is only shown where it stands,
    // captioned with its number.
    if (twDirection >= North && twDirection <= West) {
        // An anchor that no placement has made sits hidden where element 0 stands.
        loadSquare(twFrom);
        // One square may be its own anchor: each step reads the places as the one before
        // left them.
        MapSquare& l = m_pic[twLocation];
        // The anchor is loaded before these references are taken, so the lookups insert nothing
        // while the references are held.
        const MapSquare& f = m_pic[twFrom];
        // Each location has at most one north–south line and one east–west line, keyed by the
        // location placed; placing it again moves that line.
        QMap<qint16, MapLine>& lines = twDirection <= South ? m_ns : m_ew;
        loadLine(lines, twLocation);
        MapLine& line = lines[twLocation];
        switch (twDirection) {
        case North:
            // With the anchor at (4800, 3000), the square goes to top 2300, and a line at x 5047
            // runs from y 2540 down to the anchor's top at 3000.
            l.top = f.top - kStep;
            l.left = f.left;
            line.x1 = line.x2 = l.left + 247;
            line.y1 = l.top + 240;
            line.y2 = f.top;
            break;
        case South:
            l.top = f.top + kStep;
            l.left = f.left;
            line.x1 = line.x2 = l.left + 247;
            line.y1 = l.top - 220;
            line.y2 = l.top;
            break;
        case East:
            l.left = f.left + kStep;
            l.top = f.top;
            line.y1 = line.y2 = l.top + 247;
            // With the anchor at left 4800, the square goes to left 5500, and the line runs at y
            // 3247 from x 5535 to 5295, the anchor's right edge.
            line.x2 = f.left + kSquareSize;
            line.x1 = line.x2 + 240;
            break;
        default: // West
            l.left = f.left - kStep;
            l.top = f.top;
            line.y1 = line.y2 = l.top + 247;
            line.x2 = f.left;
            line.x1 = line.x2 - 240;
            break;
        }
        line.visible = true;
        // The lines are not widgets, so only a repaint shows them.
        update();
    }
    MapSquare& l = m_pic[twLocation];
    l.visible = true;
    l.caption = QString::number(twLocation);
    showSquare(l);
}

void frmMap::DrawMap(ConnectionPtr& cn)
{
    if (!cn)
        return;
    try {
        QSqlQuery rs = cn->run(QStringLiteral("SELECT loc_id, loc_exit1 FROM Locations ORDER BY loc_id"));
        while (rs.next()) {
            // Only the first exit of each location is drawn.
            const QVariant exit = rs.value(1);
            if (exit.isNull())
                continue;
            const QString sExit = exit.toString();
            // An exit such as "E 7" gives direction East and destination 7; text with no blank
            // gives -1 for both.
            const qint16 destination = GetExitLocation(sExit);
            const qint16 direction = GetExitDirection(sExit);
            // The square's existence is checked after this, so loadSquare must come before
            // placement.
            if (destination < 0)
                continue;
            loadSquare(destination);
            // A location number that throws lands in the catch below, ending the loop.
            twDrawMapLocation(locationNumber(rs.value(0)), direction, destination);
        }
    } catch (const std::exception&) {
        // The map shows no error box: whatever fails ends it where it stands.
    }
}

qint16 frmMap::GetExitLocation(const QString& exit)
{
    const qsizetype blank = exit.indexOf(u' ');
    if (blank < 0)
        return -1;
    // Only the text after the first blank is read as the number.
    return Numbers::toShort(EditorNumbers::typedNumber(QStringView(exit).mid(blank + 1)));
}

qint16 frmMap::GetExitDirection(const QString& exit)
{
    const qsizetype blank = exit.indexOf(u' ');
    if (blank < 0)
        return -1;
    // The word before the first blank holds no blank, so there is nothing to trim.
    const QString word = exit.left(blank).toLower();
    if (word == u"n")
        return North;
    if (word == u"s")
        return South;
    if (word == u"e")
        return East;
    if (word == u"w")
        return West;
    // Unknown words give 0, which twDrawMapLocation places nowhere.
    return 0;
}

void frmMap::Command1_Click()
{
    MapSquare& zero = m_pic[0];
    zero.visible = true;
    showSquare(zero);
    // A fixed chain: squares 1, 2 and 3 run east of 0 at left 5500, 6200 and 6900; 4, 5 and 44 sit
    // north, east and south of 3.
    const struct {
        qint16 from, direction, location;
    } chain[] = {{0, East, 1}, {1, East, 2}, {2, East, 3}, {3, North, 4}, {3, East, 5}, {3, South, 44}};
    for (const auto& step : chain) {
        loadSquare(step.location);
        twDrawMapLocation(step.from, step.direction, step.location);
    }
}

void frmMap::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Width 0 gives a cosmetic pen, one pixel wide at any scale.
    p.setPen(QPen(palette().color(QPalette::WindowText), 0));
    for (const QMap<qint16, MapLine>* lines : {&m_ns, &m_ew})
        for (const MapLine& line : *lines)
            if (line.visible)
                p.drawLine(QPointF(pixels(line.x1), pixels(line.y1)), QPointF(pixels(line.x2), pixels(line.y2)));
}
