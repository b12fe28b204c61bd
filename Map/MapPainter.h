#pragma once
// Paints a laid-out map on any painter: the map window, PNG and SVG export and the benchmark
// all go through here, so that each shows the same picture.

#include "Common/Format/FileReplacing.h"
#include "Map/MapLayout.h"

#include <QRectF>
#include <QString>

class QPainter;
class QImage;

namespace MapPainter {

// Paints the map in its own coordinates; with a `visible` rectangle, only what meets it.
void paint(QPainter& p, const MapLayout::Adventure& adventure, const MapLayout::Map& map, const QRectF& visible = {});

// The whole map as an image, scaled down where it would be too large to hold.
QImage image(const MapLayout::Adventure& adventure, const MapLayout::Map& map);

// Writes the map as a PNG image or an SVG drawing over `path` (FileReplacing); the report
// says why when the file could not be written.
FileReplacing::Report writePng(const QString& path, const MapLayout::Adventure& adventure, const MapLayout::Map& map);
FileReplacing::Report writeSvg(const QString& path, const MapLayout::Adventure& adventure, const MapLayout::Map& map);

} // namespace MapPainter
