#pragma once
// The visual map window: the open adventure's locations as boxes, laid out from their exits
// (MapLayout), zoomed with the wheel or Ctrl+Plus/Minus, panned by dragging or Ctrl+arrow
// keys, fitted on request. Tab, Shift+Tab and the arrow keys choose a box; a double click on
// a box, or Return on the chosen one, opens its location editor through the host; hovering
// over a line shows its exit text. File > "Export Map…" writes it as PNG or SVG. The window
// keeps its place and zoom for the next time it opens.
//
// The adventure is read on the GUI thread and laid out on a worker, which reads only its own
// copy; meanwhile the window says "Laying out…" and answers as ever. A layout asked for
// gives up the one running, whose result is dropped. An edit that leaves every exit leading
// where it led is shown at once with the map as it stands; other edits are gathered for a
// moment, so that a burst of them is laid out once.

#include "IDE/ToolWindows.h"
#include "Map/MapLayout.h"

#include <QMainWindow>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class QTimer;
class WindowPlace;

// The drawing surface: the map in its own coordinates, shown at `zoom` and moved by `pan`
// (a widget point is map point * zoom + pan).
class MapCanvas final : public QWidget {
public:
    explicit MapCanvas(QWidget* parent = nullptr);

    void setMap(MapLayout::Adventure adventure, MapLayout::Map map);
    // A line shown over the map ("Laying out…"); empty for none.
    void setNotice(const QString& notice);
    const QString& notice() const { return m_notice; }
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
    QString m_notice;
    double m_zoom = 1;
    QPointF m_pan;
    bool m_dragging = false;
    QPointF m_dragFrom;
    int m_current = -1;
};

class frmVisualMap final : public QMainWindow, public MapWindow {
public:
    frmVisualMap(MapHost& host, QWidget* parent = nullptr);
    ~frmVisualMap() override;

    QWidget* window() override { return this; }
    void showMap(const ConnectionPtr& cn) override;
    void redraw() override;

    void mnuExportMap_Click();
    // The file Export Map proposes: the adventure's name as a PNG beside it ("demo.png").
    QString proposedExport() const;
    // Writes the map to `path`: SVG for a name ending in ".svg", PNG otherwise. False (and
    // the error box shown) when it could not be written.
    bool exportMap(const QString& path);

    // Whether a layout waits for a burst of edits to end, or runs.
    bool layingOut() const;
    // Starts the layout that waits for a burst of edits to end, now.
    void flushLayout();
    // Starts the waiting layout, waits for the running one and shows its map: what an export
    // shows is the adventure as it stands. Tests wait with it too.
    void finishLayout();
    // How many layouts have been started on a worker.
    quint64 layoutsStarted() const { return m_generation; }
    // What lays the adventure out, on the worker: MapLayout's layout, which a test may replace
    // with one that fails.
    std::function<std::optional<MapLayout::Map>(const MapLayout::Adventure&, const std::atomic<bool>&)> layOut;

    MapCanvas* canvas = nullptr;
    QAction* mnuExportMap = nullptr;
    QAction* mnuZoomIn = nullptr;
    QAction* mnuZoomOut = nullptr;
    QAction* mnuFit = nullptr;
    QLabel* lblSummary = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Job;

    // Keeps the window's place and zoom for its next opening.
    void keepPlace();
    // The adventure open on the window's connection, read as the map reads it; an empty one
    // when the connection has closed, nothing when the read failed (after its error box).
    std::optional<MapLayout::Adventure> readAdventure();
    // Reads the adventure and lays it out; when it cannot be read, says so instead.
    void layOutAfresh();
    // The map shown is not the adventure as it stands, for the reason given: told in the
    // status bar, and no export writes it.
    void fallBehind(const QString& why);
    // True, after a box that says why, when the map shown is behind the adventure.
    bool refuseToExportBehind();
    // Shows the adventure with the map as it stands when that is laid out for the same shape;
    // false when it must be laid out again.
    bool relabelInPlace(const MapLayout::Adventure& adventure);
    // Gives up the running layout, if any, and lays the adventure out on a worker.
    void startLayout(MapLayout::Adventure adventure);
    void layoutEnded(quint64 generation);
    void dropLayout();
    void showLayout(MapLayout::Adventure adventure, MapLayout::Map map);

    MapHost& m_host;
    std::weak_ptr<Connection> m_cn;
    bool m_drawn = false;
    bool m_kept = false;
    WindowPlace* m_place = nullptr;
    // Gathers a burst of edits into one layout.
    QTimer* m_burst = nullptr;
    std::unique_ptr<Job> m_job;
    quint64 m_generation = 0;
    // Why the map shown is behind the adventure (a read or a layout that failed); empty while
    // it is the adventure's.
    QString m_behind;
};
