#pragma once
// The visual map window: the open adventure's locations as boxes, laid out from their exits
// (MapLayout), zoomed with the wheel or Ctrl+Plus/Minus, panned by dragging, fitted on
// request. A double click on a box opens its location editor through the host; hovering over
// a line shows its exit text. File > "Export Map…" writes it as PNG or SVG.

#include "IDE/ToolWindows.h"
#include "Listing/MapLayout.h"

#include <QMainWindow>
#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QLabel;

// The drawing surface: the map in its own coordinates, shown at `zoom` and moved by `pan`
// (a widget point is map point * zoom + pan).
class MapCanvas final : public QWidget {
public:
    explicit MapCanvas(QWidget* parent = nullptr);

    void setMap(MapLayout::Adventure adventure, MapLayout::Map map);
    const MapLayout::Adventure& adventure() const { return m_adventure; }
    const MapLayout::Map& map() const { return m_map; }

    void fit();
    void zoomBy(double factor, QPointF around);
    void zoomIn();
    void zoomOut();
    double zoom() const { return m_zoom; }
    QPointF pan() const { return m_pan; }

    QPointF toMap(QPointF widget) const { return (widget - m_pan) / m_zoom; }
    QPointF toWidget(QPointF mapPoint) const { return mapPoint * m_zoom + m_pan; }
    // The index of the location with this number; -1 when the map has none.
    int indexOf(qint32 number) const;

    // A box was double-clicked: its location's index.
    std::function<void(int index)> onOpen;

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    MapLayout::Adventure m_adventure;
    MapLayout::Map m_map;
    double m_zoom = 1;
    QPointF m_pan;
    bool m_dragging = false;
    QPointF m_dragFrom;
};

class frmVisualMap final : public QMainWindow, public MapWindow {
public:
    frmVisualMap(MapHost& host, QWidget* parent = nullptr);

    QWidget* window() override { return this; }
    void showMap(const ConnectionPtr& cn) override;
    void redraw() override;

    void mnuExportMap_Click();
    // Writes the map to `path`: SVG for a name ending in ".svg", PNG otherwise. False (and
    // the error box shown) when it could not be written.
    bool exportMap(const QString& path);

    MapCanvas* canvas = nullptr;
    QAction* mnuExportMap = nullptr;
    QAction* mnuZoomIn = nullptr;
    QAction* mnuZoomOut = nullptr;
    QAction* mnuFit = nullptr;
    QLabel* lblSummary = nullptr;

private:
    MapHost& m_host;
    std::weak_ptr<Connection> m_cn;
    bool m_drawn = false;
};
