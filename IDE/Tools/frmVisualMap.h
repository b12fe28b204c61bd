#pragma once
// The visual map window: the open adventure's locations as boxes, laid out from their exits
// (MapLayout), zoomed with the wheel or Ctrl+Plus/Minus, panned by dragging or Ctrl+arrow
// keys, fitted on request. Tab, Shift+Tab and the arrow keys choose a box; a double click on
// a box, or Return on the chosen one, opens its location editor through the host; hovering
// over a line shows its exit text. File > "Export Map…" writes it as PNG or SVG. The window
// keeps its place and zoom for the next time it opens.

#include "IDE/ToolWindows.h"
#include "Map/MapLayout.h"

#include <QMainWindow>
#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class WindowPlace;

// The drawing surface: the map in its own coordinates, shown at `zoom` and moved by `pan`
// (a widget point is map point * zoom + pan).
class MapCanvas final : public QWidget {
public:
    explicit MapCanvas(QWidget* parent = nullptr);

    void setMap(MapLayout::Adventure adventure, MapLayout::Map map);
    const MapLayout::Adventure& adventure() const { return m_adventure; }
    const MapLayout::Map& map() const { return m_map; }

    void fit();
    // Shows the map at this zoom (kept within the zoom's range), its middle in the middle.
    void centreAt(double zoom);
    void zoomBy(double factor, QPointF around);
    void zoomIn();
    void zoomOut();
    double zoom() const { return m_zoom; }
    QPointF pan() const { return m_pan; }

    // The chosen box's location index, -1 for none; choosing one brings it into view. A
    // redraw keeps the choice on the same location number.
    int current() const { return m_current; }
    void setCurrent(int index);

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
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The box a key goes to when none is chosen: the start, or else the first.
    int firstChoice() const;
    void moveCurrent(int index);
    void bringIntoView(int index);
    void describeCurrent();

    MapLayout::Adventure m_adventure;
    MapLayout::Map m_map;
    double m_zoom = 1;
    QPointF m_pan;
    bool m_dragging = false;
    QPointF m_dragFrom;
    int m_current = -1;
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

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Keeps the window's place and zoom for its next opening.
    void keepPlace();

    MapHost& m_host;
    std::weak_ptr<Connection> m_cn;
    bool m_drawn = false;
    bool m_kept = false;
    WindowPlace* m_place = nullptr;
};
