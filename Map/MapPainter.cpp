/*
 * Draws a laid-out map with any QPainter, then builds the two exports on top of that one drawing.
 * paint() works in three passes, each over the map in order: lines, then stubs with their labels,
 * then boxes with their numbers, start mark and captions, skipping whatever falls outside a given
 * visible rectangle. image() paints the whole map into a raster scaled down to stay within MaxSide
 * and MaxPixels. writePng() and writeSvg() build the file's bytes in memory and hand them to
 * FileReplacing::replace(). notPainted() turns a failure that comes before that into a NotWritten
 * report.
 */
#include "Map/MapPainter.h"

#include "Common/XmlText.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>

namespace MapPainter {

namespace {

using namespace MapLayout;

const QColor LineColour(70, 70, 70), MissingColour(200, 0, 0), StubColour(40, 90, 160), StartColour(0, 140, 60);
// The largest image export writes, on its longer side and in all.
constexpr double MaxSide = 8000, MaxPixels = 40e6;

// A filled triangle 10 pixels long and 9 wide, its point at `tip`, pointing along from→tip: u is
// the unit direction and n its normal. A zero-length segment has no direction, so nothing is
// drawn, and there is no division by zero.
void arrowhead(QPainter& p, QPointF from, QPointF tip)
{
    const QPointF d = tip - from;
    const double length = std::hypot(d.x(), d.y());
    if (length <= 0)
        return;
    const QPointF u = d / length, n(-u.y(), u.x());
    const QPointF head[3] = {tip, tip - u * 10 + n * 4.5, tip - u * 10 - n * 4.5};
    p.drawPolygon(head, 3);
}

// The caption in up to two lines, broken between words.
std::pair<QStringView, QStringView> captionLines(const QString& caption)
{
    constexpr qsizetype PerLine = 19;
    if (caption.size() <= PerLine)
        return {caption, {}};
    // lastIndexOf searches backwards from index 19. For "A dark and narrow passage" it finds the
    // blank at 17, giving "A dark and narrow" and "passage". With no blank, or one only at index
    // 0, the caption is cut hard after 19 characters. Anything past the second line is dropped.
    qsizetype cut = caption.lastIndexOf(u' ', PerLine);
    if (cut <= 0)
        cut = PerLine;
    return {QStringView(caption).left(cut), QStringView(caption).mid(cut).trimmed().left(PerLine)};
}

} // namespace

void paint(QPainter& p, const Adventure& adventure, const Map& map, const QRectF& visible)
{
    // A default, empty `visible` turns culling off, so everything is painted.
    const bool cull = !visible.isEmpty();
    const auto shows = [&](const QRectF& r) { return !cull || visible.intersects(r); };
    p.setRenderHint(QPainter::Antialiasing, true);

    // Lines first, under the boxes.
    QPen line(LineColour, 1.5);
    p.setPen(line);
    p.setBrush(LineColour);
    for (const Line& l : map.lines) {
        if (l.points.size() < 2)
            continue;
        if (cull) {
            // Each point counts as a 1×1 square, so even a straight horizontal or vertical line
            // gives a rectangle with width and height to test against `visible`.
            QRectF r(l.points.first(), QSizeF(0, 0));
            for (const QPointF& pt : l.points)
                r = r.united(QRectF(pt, QSizeF(1, 1)));
            if (!shows(r))
                continue;
        }
        p.drawPolyline(l.points.constData(), int(l.points.size()));
        // The head follows the last segment only, and it is filled with the LineColour brush set
        // above.
        if (l.oneWay)
            arrowhead(p, l.points[l.points.size() - 2], l.points.last());
    }

    // Stubs, with their labels.
    QFont small = p.font();
    small.setPixelSize(10);
    p.setFont(small);
    for (const Stub& s : map.stubs) {
        // The stub's rectangle is widened by 60 and 14 pixels, so that a stub just outside the
        // view still has its label painted.
        if (!shows(QRectF(s.start, s.end).normalized().adjusted(-60, -14, 60, 14)))
            continue;
        const QColor colour = s.missing ? MissingColour : StubColour;
        p.setPen(QPen(colour, s.missing ? 1.5 : 1.2));
        p.drawLine(s.start, s.end);
        // The label beyond the stub's end, on its side of the box.
        const QPointF d = s.end - s.start;
        QPointF at = s.end;
        // Label width is estimated at 6 pixels a character. A mostly vertical stub gets its label
        // roughly centred (3 per character to the left), above the end going up and below it going
        // down. A leftward stub puts the label's full width plus 2 to the left: "in" ends up 14
        // pixels left of the end. A zero-length stub falls in the vertical case, below.
        if (std::abs(d.y()) >= std::abs(d.x()))
            at += QPointF(-3.0 * double(s.label.size()), d.y() < 0 ? -3 : 11);
        else
            at += QPointF(d.x() < 0 ? -6.0 * double(s.label.size()) - 2 : 3, 4);
        p.drawText(at, s.label);
    }

    // The boxes.
    const int start = adventure.startIndex;
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    // The start box is left out here and drawn last, so its thick green border lies over its
    // neighbours. It is drawn even when it lies outside `visible`.
    for (int i = 0; i < map.boxes.size(); ++i)
        if (i != start && shows(map.boxes[i]))
            p.drawRect(map.boxes[i]);
    if (start >= 0 && start < map.boxes.size()) {
        p.setPen(QPen(StartColour, 3));
        p.setBrush(QColor(235, 250, 238));
        p.drawRect(map.boxes[start]);
    }
    QFont bold = p.font();
    bold.setPixelSize(12);
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(Qt::black);
    // Bounded by both lists, so a map and an adventure of different lengths never index past
    // either.
    for (int i = 0; i < map.boxes.size() && i < adventure.locations.size(); ++i)
        if (shows(map.boxes[i]))
            p.drawText(map.boxes[i].topLeft() + QPointF(6, 16), QString::number(adventure.locations[i].number));
    if (start >= 0 && start < map.boxes.size()) {
        p.setPen(StartColour);
        // The "start" mark sits 38 pixels in from the box's right edge, on the number's baseline.
        p.drawText(map.boxes[start].topRight() + QPointF(-38, 16), QStringLiteral("start"));
        p.setPen(Qt::black);
    }
    QFont plain = p.font();
    plain.setPixelSize(10);
    plain.setBold(false);
    p.setFont(plain);
    for (int i = 0; i < map.boxes.size() && i < adventure.locations.size(); ++i) {
        if (!shows(map.boxes[i]))
            continue;
        const auto [first, second] = captionLines(adventure.locations[i].caption);
        // Baselines 31 and 44 keep both caption lines inside the 52-pixel box, below the number at
        // 16.
        p.drawText(map.boxes[i].topLeft() + QPointF(6, 31), first.toString());
        if (!second.isEmpty())
            p.drawText(map.boxes[i].topLeft() + QPointF(6, 44), second.toString());
    }
}

QImage image(const Adventure& adventure, const Map& map)
{
    const QRectF bounds = map.bounds.isEmpty() ? QRectF(0, 0, 200, 100) : map.bounds;
    // The scale never goes above 1, only down. For bounds of 10000×3000, the side limit gives 0.8
    // and the pixel limit about 1.15, so 0.8 wins: 8000×2400. For 7000×7000, the pixel limit gives
    // about 0.903, for a 6322×6322 image. An empty map becomes a blank 200×100 image.
    double scale = 1;
    scale = std::min(scale, MaxSide / std::max(bounds.width(), bounds.height()));
    scale = std::min(scale, std::sqrt(MaxPixels / (bounds.width() * bounds.height())));
    const QSize size(std::max(1, int(std::ceil(bounds.width() * scale))), std::max(1, int(std::ceil(bounds.height() * scale))));
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    p.scale(scale, scale);
    // Scaling first and translating second makes the translation count in map units, so the
    // bounds' top-left lands at the image's origin.
    p.translate(-bounds.topLeft());
    paint(p, adventure, map);
    p.end();
    return img;
}

namespace {

FileReplacing::Report notPainted(const QString& path, const QString& what)
{
    FileReplacing::Report r;
    r.outcome = FileReplacing::Outcome::NotWritten;
    r.place = path;
    r.cause = what;
    // The path is shown with the platform's separators, and `what` names the step that failed.
    r.reason = QStringLiteral("%1 could not be written (%2).").arg(QDir::toNativeSeparators(path), what);
    return r;
}

} // namespace

FileReplacing::Report writePng(const QString& path, const Adventure& adventure, const Map& map)
{
    // The PNG is made wholly in memory first; a null image or a failed encoding returns before
    // FileReplacing::replace() is called.
    const QImage img = image(adventure, map);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (img.isNull() || !img.save(&buffer, "PNG"))
        return notPainted(path, QStringLiteral("the image could not be made"));
    return FileReplacing::replace(path, buffer.data());
}

FileReplacing::Report writeSvg(const QString& path, const Adventure& adventure, const Map& map)
{
    // Qt's SVG writer escapes markup but writes every other character as it stands, so the
    // texts go in as XML can hold them (Common/XmlText.h).
    Adventure safe = adventure;
    for (Location& loc : safe.locations)
        loc.caption = xmlSafe(loc.caption);
    Map safeMap = map;
    for (Stub& s : safeMap.stubs)
        s.label = xmlSafe(s.label);
    const QRectF bounds = map.bounds.isEmpty() ? QRectF(0, 0, 200, 100) : map.bounds;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        // The size in the file is given in millimetres; at the resolution the map is painted
        // at, a viewer shows the drawing as large as the PNG.
        svg.setResolution(96);
        // The size and the view box both come from the bounds, starting at (0, 0); the translate
        // below moves the map's top-left there.
        svg.setSize(bounds.size().toSize());
        svg.setViewBox(QRectF(QPointF(0, 0), bounds.size()));
        svg.setTitle(QStringLiteral("Map"));
        QPainter p;
        if (!p.begin(&svg))
            return notPainted(path, QStringLiteral("the drawing could not be made"));
        // The background is filled white, as image() fills the PNG.
        p.fillRect(QRectF(QPointF(0, 0), bounds.size()), Qt::white);
        p.translate(-bounds.topLeft());
        paint(p, safe, safeMap);
        p.end();
    }
    return FileReplacing::replace(path, buffer.data());
}

} // namespace MapPainter
