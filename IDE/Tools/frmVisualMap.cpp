#include "IDE/Tools/frmVisualMap.h"

#include "Common/StepRunner.h"
#include "IDE/Tools/MapPainter.h"
#include "Platform/Database/Connection.h"
#include "Platform/Prompts.h"

#include <QAction>
#include <QFileInfo>
#include <QHelpEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr double MinZoom = 0.02, MaxZoom = 4, ZoomStep = 1.25;
// How near a line the mouse must be for its tip, in widget pixels.
constexpr double TipReach = 5;

// The file an export of the map to `path` writes: a name without ".svg" or ".png" gets ".png".
QString exportTarget(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("svg") || suffix == QLatin1String("png") ? path : path + QStringLiteral(".png");
}

} // namespace

// ---------------------------------------------------------------- the canvas

MapCanvas::MapCanvas(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setAutoFillBackground(false);
    setMinimumSize(200, 150);
    setCursor(Qt::OpenHandCursor);
}

void MapCanvas::setMap(MapLayout::Adventure adventure, MapLayout::Map map)
{
    m_adventure = std::move(adventure);
    m_map = std::move(map);
    update();
}

int MapCanvas::indexOf(qint32 number) const
{
    for (int i = 0; i < m_adventure.locations.size(); ++i)
        if (m_adventure.locations[i].number == number)
            return i;
    return -1;
}

void MapCanvas::fit()
{
    const QRectF b = m_map.bounds;
    if (b.isEmpty() || width() <= 0 || height() <= 0) {
        m_zoom = 1;
        m_pan = QPointF();
    } else {
        m_zoom = std::clamp(std::min(width() / b.width(), height() / b.height()), MinZoom, 1.0);
        m_pan = QPointF(width() / 2.0, height() / 2.0) - b.center() * m_zoom;
    }
    update();
}

void MapCanvas::zoomBy(double factor, QPointF around)
{
    const double zoom = std::clamp(m_zoom * factor, MinZoom, MaxZoom);
    const QPointF fixed = toMap(around);
    m_zoom = zoom;
    m_pan = around - fixed * m_zoom;
    update();
}

void MapCanvas::zoomIn()
{
    zoomBy(ZoomStep, QPointF(width() / 2.0, height() / 2.0));
}

void MapCanvas::zoomOut()
{
    zoomBy(1 / ZoomStep, QPointF(width() / 2.0, height() / 2.0));
}

void MapCanvas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(250, 250, 247));
    p.translate(m_pan);
    p.scale(m_zoom, m_zoom);
    const QRectF visible(toMap(QPointF(0, 0)), toMap(QPointF(width(), height())));
    MapPainter::paint(p, m_adventure, m_map, visible.normalized());
}

void MapCanvas::wheelEvent(QWheelEvent* event)
{
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0)
        zoomBy(std::pow(ZoomStep, steps), event->position());
    event->accept();
}

void MapCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_dragFrom = event->position();
        setCursor(Qt::ClosedHandCursor);
    }
    QWidget::mousePressEvent(event);
}

void MapCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        m_pan += event->position() - m_dragFrom;
        m_dragFrom = event->position();
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void MapCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = false;
        setCursor(Qt::OpenHandCursor);
    }
    QWidget::mouseReleaseEvent(event);
}

void MapCanvas::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int index = MapLayout::boxAt(m_map, toMap(event->position()));
    if (index >= 0 && onOpen)
        onOpen(index);
    event->accept();
}

bool MapCanvas::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QString tip = MapLayout::tipAt(m_map, toMap(help->pos()), TipReach / m_zoom);
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this);
        return true;
    }
    return QWidget::event(event);
}

// ---------------------------------------------------------------- the window

frmVisualMap::frmVisualMap(MapHost& host, QWidget* parent) : QMainWindow(parent, Qt::Window), m_host(host)
{
    setObjectName(QStringLiteral("frmVisualMap"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Map"));
    resize(900, 650);

    canvas = new MapCanvas(this);
    canvas->setObjectName(QStringLiteral("canvas"));
    setCentralWidget(canvas);

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    mnuExportMap = file->addAction(QStringLiteral("Export Map\u2026"));
    mnuExportMap->setObjectName(QStringLiteral("mnuExportMap"));
    file->addSeparator();
    QAction* close = file->addAction(QStringLiteral("&Close"));
    close->setShortcut(QKeySequence::Close);

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    mnuZoomIn = view->addAction(QStringLiteral("Zoom &In"));
    mnuZoomIn->setObjectName(QStringLiteral("mnuZoomIn"));
    // Ctrl+= too, where plus needs Shift.
    mnuZoomIn->setShortcuts({QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    mnuZoomOut = view->addAction(QStringLiteral("Zoom &Out"));
    mnuZoomOut->setObjectName(QStringLiteral("mnuZoomOut"));
    mnuZoomOut->setShortcuts(QKeySequence::ZoomOut);
    mnuFit = view->addAction(QStringLiteral("Fit"));
    mnuFit->setObjectName(QStringLiteral("mnuFit"));
    mnuFit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    view->addSeparator();
    QAction* refresh = view->addAction(QStringLiteral("&Redraw"));
    refresh->setShortcut(QKeySequence::Refresh);

    QToolBar* bar = addToolBar(QStringLiteral("Map"));
    bar->setObjectName(QStringLiteral("tlbMap"));
    bar->setMovable(false);
    bar->addAction(mnuFit);
    bar->addAction(mnuZoomIn);
    bar->addAction(mnuZoomOut);

    lblSummary = new QLabel(this);
    statusBar()->addWidget(lblSummary, 1);

    connect(mnuExportMap, &QAction::triggered, this, &frmVisualMap::mnuExportMap_Click);
    connect(close, &QAction::triggered, this, &QWidget::close);
    connect(mnuZoomIn, &QAction::triggered, canvas, &MapCanvas::zoomIn);
    connect(mnuZoomOut, &QAction::triggered, canvas, &MapCanvas::zoomOut);
    connect(mnuFit, &QAction::triggered, canvas, &MapCanvas::fit);
    connect(refresh, &QAction::triggered, this, &frmVisualMap::redraw);
    canvas->onOpen = [this](int index) {
        const auto& locations = canvas->adventure().locations;
        if (index >= 0 && index < locations.size())
            m_host.editLocation(locations[index].rowid);
    };
}

void frmVisualMap::showMap(const ConnectionPtr& cn)
{
    m_cn = cn;
    show();
    redraw();
    StepRunner::quietly("a courtesy: the map is shown whether or not it comes forward", [&] {
        raise();
        activateWindow();
    });
}

void frmVisualMap::redraw()
{
    MapLayout::Adventure adventure;
    MapLayout::Map map;
    const ConnectionPtr cn = m_cn.lock();
    if (cn && cn->isOpen()) {
        if (StepRunner(QStringLiteral("DrawMap")).attempt([&] { adventure = MapLayout::read(*cn); })
            != StepRunner::Outcome::Done)
            adventure = {};
        map = MapLayout::layout(adventure);
    }
    int exits = 0, missing = 0;
    for (const MapLayout::Location& l : adventure.locations)
        for (const MapLayout::Exit& e : l.exits) {
            ++exits;
            missing += e.target < 0;
        }
    lblSummary->setText(QStringLiteral("%1 locations, %2 exits, %3 leading nowhere")
                            .arg(adventure.locations.size())
                            .arg(exits)
                            .arg(missing));
    canvas->setMap(std::move(adventure), std::move(map));
    // The first picture is fitted; later ones stay where the author was looking.
    if (!m_drawn) {
        canvas->fit();
        m_drawn = true;
    }
}

void frmVisualMap::mnuExportMap_Click()
{
    Prompts::OwnerScope owner(this);
    const std::optional<QString> path =
        Prompts::host().file({Prompts::FileDialog::Save, QStringLiteral("Export Map"),
                              QStringLiteral("PNG image (*.png);;SVG drawing (*.svg)"), QStringLiteral("Map.png")});
    // Asked about the file that is written, which may carry a suffix the name lacked.
    if (!path || path->isEmpty() || !Prompts::mayReplace(exportTarget(*path), QStringLiteral("Export Map")))
        return;
    exportMap(*path);
}

bool frmVisualMap::exportMap(const QString& path)
{
    const QString target = exportTarget(path);
    const bool svg = QFileInfo(target).suffix().toLower() == QLatin1String("svg");
    return StepRunner(QStringLiteral("mnuExportMap_Click")).attempt([&] {
        const bool written = svg ? MapPainter::writeSvg(target, canvas->adventure(), canvas->map())
                                 : MapPainter::writePng(target, canvas->adventure(), canvas->map());
        if (!written)
            throw VbError(VbError::PathFileAccessError, QStringLiteral("Path/File access error: ") + target);
    }) == StepRunner::Outcome::Done;
}
