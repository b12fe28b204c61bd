#include "IDE/Tools/frmVisualMap.h"

#include "Common/Format/FileReplacing.h"
#include "Common/Registry.h"
#include "Common/StepRunner.h"
#include "Engine/Ui/WindowPlace.h"
#include "Map/MapPainter.h"
#include "Platform/Database/Connection.h"
#include "Platform/Prompts.h"
#include "Platform/Widgets/EscapeCloses.h"
#include "Platform/Widgets/HelpWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace {

constexpr double MinZoom = 0.02, MaxZoom = 4, ZoomStep = 1.25;
// How near a line the mouse must be for its tip, in widget pixels.
constexpr double TipReach = 5;
// A Ctrl+arrow key moves the view by this part of its width or height.
constexpr double PanPart = 8;
// A box brought into view keeps this far from the view's edge, in widget pixels.
constexpr double ViewMargin = 24;
// The zoom is kept in the settings in thousandths.
constexpr double ZoomKept = 1000;
// Room for the window manager's frame, which is not known before the window is first shown.
const QMargins FrameAllowance(8, 32, 8, 8);
// How long a burst of edits is gathered before the map is laid out again, in milliseconds.
constexpr int BurstMs = 80;
const QString LayingOut = QStringLiteral("Laying out\u2026");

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
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Map"));
    setAccessibleDescription(QStringLiteral("Tab, Shift+Tab and the arrow keys choose a location, Return opens it, "
                                            "Ctrl with an arrow key moves the view."));
}

void MapCanvas::setMap(MapLayout::Adventure adventure, MapLayout::Map map)
{
    std::optional<qint32> chosen;
    if (m_current >= 0 && m_current < m_adventure.locations.size())
        chosen = m_adventure.locations[m_current].number;
    const bool first = m_map.boxes.isEmpty();
    m_adventure = std::move(adventure);
    m_map = std::move(map);
    m_current = chosen ? indexOf(*chosen) : -1;
    if (m_current >= m_map.boxes.size())
        m_current = -1;
    // Focus that came to the map before its boxes did starts at the start location, as focus
    // coming to a drawn map does.
    if (m_current < 0 && first && hasFocus())
        m_current = firstChoice();
    describeCurrent();
    update();
}

void MapCanvas::setNotice(const QString& notice)
{
    if (m_notice == notice)
        return;
    m_notice = notice;
    update();
}

void MapCanvas::setCurrent(int index)
{
    moveCurrent(index >= 0 && index < m_map.boxes.size() ? index : -1);
}

int MapCanvas::firstChoice() const
{
    if (m_map.boxes.isEmpty())
        return -1;
    const int start = m_adventure.startIndex;
    return start >= 0 && start < m_map.boxes.size() ? start : 0;
}

void MapCanvas::moveCurrent(int index)
{
    m_current = index;
    if (index >= 0)
        bringIntoView(index);
    describeCurrent();
    update();
}

void MapCanvas::bringIntoView(int index)
{
    const QRectF& b = m_map.boxes[index];
    const QRectF box(toWidget(b.topLeft()), toWidget(b.bottomRight()));
    const QRectF view = QRectF(rect()).adjusted(ViewMargin, ViewMargin, -ViewMargin, -ViewMargin);
    const auto shift = [](double low, double high, double viewLow, double viewHigh) {
        if (high - low > viewHigh - viewLow)
            return (viewLow + viewHigh) / 2 - (low + high) / 2;
        if (low < viewLow)
            return viewLow - low;
        if (high > viewHigh)
            return viewHigh - high;
        return 0.0;
    };
    m_pan += QPointF(shift(box.left(), box.right(), view.left(), view.right()),
                     shift(box.top(), box.bottom(), view.top(), view.bottom()));
}

// A screen reader says the canvas's name: it names the chosen location.
void MapCanvas::describeCurrent()
{
    QString name = QStringLiteral("Map");
    if (m_current >= 0 && m_current < m_adventure.locations.size()) {
        const MapLayout::Location& l = m_adventure.locations[m_current];
        name = QStringLiteral("Location %1: %2").arg(l.number).arg(l.caption);
        if (m_current == m_adventure.startIndex)
            name += QStringLiteral(" (start)");
    }
    if (accessibleName() != name)
        setAccessibleName(name);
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

void MapCanvas::centreAt(double zoom)
{
    m_zoom = std::clamp(zoom, MinZoom, MaxZoom);
    const QPointF middle = m_map.bounds.isEmpty() ? QPointF() : m_map.bounds.center();
    m_pan = QPointF(width() / 2.0, height() / 2.0) - middle * m_zoom;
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
    // The focus mark, drawn at the same width at any zoom.
    if (hasFocus() && m_current >= 0 && m_current < m_map.boxes.size()) {
        const QRectF& b = m_map.boxes[m_current];
        p.resetTransform();
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(palette().color(QPalette::Highlight), 3));
        p.drawRect(QRectF(toWidget(b.topLeft()), toWidget(b.bottomRight())).adjusted(-4, -4, 4, 4));
    }
    if (!m_notice.isEmpty()) {
        // In the middle while there is no map yet; in a corner over one being laid out again.
        p.resetTransform();
        const QFontMetrics metrics(font());
        const QSize text = metrics.size(0, m_notice) + QSize(24, 12);
        const QPoint at = m_map.boxes.isEmpty() ? rect().center() - QPoint(text.width() / 2, text.height() / 2)
                                                : QPoint(8, 8);
        const QRect box(at, text);
        p.setPen(QPen(palette().color(QPalette::Mid), 1));
        p.setBrush(palette().color(QPalette::ToolTipBase));
        p.drawRect(box);
        p.setPen(palette().color(QPalette::ToolTipText));
        p.drawText(box, Qt::AlignCenter, m_notice);
    }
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
        // A box clicked is chosen where it stands: the view does not move under the mouse.
        const int index = MapLayout::boxAt(m_map, toMap(event->position()));
        if (index >= 0 && index != m_current) {
            m_current = index;
            describeCurrent();
            update();
        }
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

void MapCanvas::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (mods & ~Qt::ControlModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    int dx = 0, dy = 0;
    switch (event->key()) {
    case Qt::Key_Left: dx = -1; break;
    case Qt::Key_Right: dx = 1; break;
    case Qt::Key_Up: dy = -1; break;
    case Qt::Key_Down: dy = 1; break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mods == Qt::NoModifier && m_current >= 0 && onOpen)
            onOpen(m_current);
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    if (mods == Qt::ControlModifier) {
        // The view moves that way: the map slides the other way.
        m_pan -= QPointF(dx * width() / PanPart, dy * height() / PanPart);
        update();
    } else if (m_current < 0) {
        moveCurrent(firstChoice());
    } else if (const int next = MapLayout::boxToward(m_map, m_current, dx, dy); next >= 0) {
        moveCurrent(next);
    }
    event->accept();
}

void MapCanvas::focusInEvent(QFocusEvent* event)
{
    // Coming to the map, the keyboard starts at the start location; the view stays put.
    if (m_current < 0 && (m_current = firstChoice()) >= 0)
        describeCurrent();
    update();
    QWidget::focusInEvent(event);
}

void MapCanvas::focusOutEvent(QFocusEvent* event)
{
    update();
    QWidget::focusOutEvent(event);
}

bool MapCanvas::event(QEvent* event)
{
    // Tab and Shift+Tab go round the boxes in order of their numbers; Ctrl+Tab leaves the map.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const int count = int(m_map.boxes.size());
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && count > 0
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
            if (m_current < 0)
                moveCurrent(back ? count - 1 : 0);
            else
                moveCurrent((m_current + (back ? count - 1 : 1)) % count);
            return true;
        }
    }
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

// A layout on its worker: the adventure it lays out (a copy of its own goes to the worker),
// the flag that gives it up and what tells of its end.
struct frmVisualMap::Job {
    quint64 generation = 0;
    MapLayout::Adventure adventure;
    std::shared_ptr<std::atomic<bool>> cancelled;
    QFutureWatcher<std::optional<MapLayout::Map>>* watcher = nullptr;
};

frmVisualMap::frmVisualMap(MapHost& host, QWidget* parent) : QMainWindow(parent, Qt::Window), m_host(host)
{
    setObjectName(QStringLiteral("frmVisualMap"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Map"));
    HelpWindow::bindPage(*this, QStringLiteral("tools/map.html"));
    resize(900, 650);
    // Where no place is kept (or the kept one fits no screen now), the middle of the screen,
    // within its free area.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect free = screen->availableGeometry();
        setGeometry(WindowPlace::placeWithin(size(), free.center(), free, FrameAllowance));
    }
    m_place = new WindowPlace(this, QStringLiteral("Map Window"));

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

    m_burst = new QTimer(this);
    m_burst->setSingleShot(true);
    m_burst->setInterval(BurstMs);
    connect(m_burst, &QTimer::timeout, this, &frmVisualMap::layOutAfresh);
    layOut = [](const MapLayout::Adventure& adventure, const std::atomic<bool>& cancelled) {
        return MapLayout::layout(adventure, cancelled);
    };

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
    // A map still open when the program ends keeps its place too.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (isVisible())
            keepPlace();
    });
}

frmVisualMap::~frmVisualMap()
{
    dropLayout();
}

void frmVisualMap::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        keepPlace();
}

void frmVisualMap::keepPlace()
{
    if (m_kept)
        return;
    m_kept = true;
    m_place->save();
    if (m_drawn)
        StepRunner::once(QStringLiteral("frmVisualMap::keepPlace"), [&] {
            SetRegValue(HKEY_CURRENT_USER, m_place->subKey(), QStringLiteral("Zoom"), qRound(canvas->zoom() * ZoomKept));
        });
}

void frmVisualMap::showMap(const ConnectionPtr& cn)
{
    m_cn = cn;
    show();
    if (layingOut()) {
        layOutAfresh();
    } else if (std::optional<MapLayout::Adventure> adventure = readAdventure()) {
        if (!relabelInPlace(*adventure))
            startLayout(std::move(*adventure));
    }
    StepRunner::quietly("a courtesy: the map is shown whether or not it comes forward", [&] {
        raise();
        activateWindow();
    });
}

void frmVisualMap::redraw()
{
    // Within a burst, or while a layout runs, the edit waits for the burst's one layout.
    if (layingOut()) {
        if (!m_burst->isActive())
            m_burst->start();
        return;
    }
    // A read that failed has said so once; the burst would read, and say so, again.
    if (const std::optional<MapLayout::Adventure> adventure = readAdventure(); adventure && !relabelInPlace(*adventure))
        m_burst->start();
}

std::optional<MapLayout::Adventure> frmVisualMap::readAdventure()
{
    MapLayout::Adventure adventure;
    const ConnectionPtr cn = m_cn.lock();
    if (cn && cn->isOpen()
        && StepRunner(QStringLiteral("DrawMap")).attempt([&] { adventure = MapLayout::read(*cn); })
               != StepRunner::Outcome::Done) {
        // A layout still running is of the adventure as it was: it is not shown either.
        dropLayout();
        fallBehind(QStringLiteral("The adventure could not be read; the map is not up to date."));
        return std::nullopt;
    }
    return adventure;
}

void frmVisualMap::layOutAfresh()
{
    // Stopped first: a read that fails says so in a box, whose wait would let the burst's
    // end read, and say so, again.
    m_burst->stop();
    if (std::optional<MapLayout::Adventure> adventure = readAdventure())
        startLayout(std::move(*adventure));
}

void frmVisualMap::fallBehind(const QString& why)
{
    m_behind = why;
    canvas->setNotice({});
    lblSummary->setText(why);
}

bool frmVisualMap::refuseToExportBehind()
{
    if (m_behind.isEmpty())
        return false;
    Prompts::msgBox(m_behind + QStringLiteral(" Nothing was exported."), Prompts::Buttons::OkOnly,
                    Prompts::Icon::Exclamation, QStringLiteral("Export Map"));
    return true;
}

bool frmVisualMap::relabelInPlace(const MapLayout::Adventure& adventure)
{
    if (!m_drawn || !MapLayout::sameShape(adventure, canvas->adventure()))
        return false;
    MapLayout::Map map = canvas->map();
    MapLayout::relabel(adventure, map);
    showLayout(adventure, std::move(map));
    return true;
}

bool frmVisualMap::layingOut() const
{
    return m_job || m_burst->isActive();
}

void frmVisualMap::startLayout(MapLayout::Adventure adventure)
{
    m_burst->stop();
    dropLayout();
    if (!m_cn.lock()) {
        // Nothing open to lay out: the map shows nothing.
        showLayout({}, {});
        return;
    }
    auto job = std::make_unique<Job>();
    job->generation = ++m_generation;
    job->adventure = adventure;
    job->cancelled = std::make_shared<std::atomic<bool>>(false);
    job->watcher = new QFutureWatcher<std::optional<MapLayout::Map>>(this);
    connect(job->watcher, &QFutureWatcherBase::finished, this,
            [this, generation = job->generation] { layoutEnded(generation); });
    // The worker holds its own copy of the adventure and its flag: nothing of the window's.
    job->watcher->setFuture(QtConcurrent::run(
        [adventure = std::move(adventure), cancelled = job->cancelled, layOut = layOut]() -> std::optional<MapLayout::Map> {
            try {
                return layOut(adventure, *cancelled);
            } catch (const std::exception&) {
                return std::nullopt; // told as a layout that failed
            }
        }));
    m_job = std::move(job);
    lblSummary->setText(LayingOut);
    canvas->setNotice(LayingOut);
}

void frmVisualMap::dropLayout()
{
    if (!m_job)
        return;
    // The worker ends at its next look at the flag; what it leaves is never shown.
    m_job->cancelled->store(true, std::memory_order_relaxed);
    m_job->watcher->disconnect(this);
    m_job->watcher->deleteLater();
    m_job.reset();
}

void frmVisualMap::layoutEnded(quint64 generation)
{
    // A layout given up, whose end was already on its way: it is not shown.
    if (!m_job || m_job->generation != generation)
        return;
    const QFuture<std::optional<MapLayout::Map>> future = m_job->watcher->future();
    std::optional<MapLayout::Map> map;
    if (future.resultCount() > 0)
        map = future.result();
    MapLayout::Adventure adventure = std::move(m_job->adventure);
    m_job->watcher->disconnect(this);
    m_job->watcher->deleteLater();
    m_job.reset();
    if (map)
        showLayout(std::move(adventure), std::move(*map));
    else
        fallBehind(QStringLiteral("The map could not be laid out; it is not up to date."));
}

void frmVisualMap::flushLayout()
{
    if (m_burst->isActive())
        layOutAfresh();
}

void frmVisualMap::finishLayout()
{
    flushLayout();
    if (!m_job)
        return;
    m_job->watcher->waitForFinished();
    layoutEnded(m_job->generation);
}

void frmVisualMap::showLayout(MapLayout::Adventure adventure, MapLayout::Map map)
{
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
    m_behind.clear();
    canvas->setNotice({});
    canvas->setMap(std::move(adventure), std::move(map));
    // The first picture is fitted, or shown at the zoom kept from the last time; later ones
    // stay where the author was looking.
    if (!m_drawn) {
        const QVariant kept = GetRegValue(HKEY_CURRENT_USER, m_place->subKey(), QStringLiteral("Zoom"));
        if (kept.typeId() == QMetaType::Int && kept.toInt() > 0)
            canvas->centreAt(kept.toInt() / ZoomKept);
        else
            canvas->fit();
        m_drawn = true;
    }
}

void frmVisualMap::mnuExportMap_Click()
{
    Prompts::OwnerScope owner(this);
    // Said before a file is asked for: a map behind the adventure is not written.
    finishLayout();
    if (refuseToExportBehind())
        return;
    const std::optional<QString> path =
        Prompts::host().file({Prompts::FileDialog::Save, QStringLiteral("Export Map"),
                              QStringLiteral("PNG image (*.png);;SVG drawing (*.svg)"), proposedExport()});
    // Asked about the file that is written, which may carry a suffix the name lacked.
    const ConnectionPtr cn = m_cn.lock();
    if (!path || path->isEmpty()
        || !FileReplacing::mayWriteOver(exportTarget(*path), cn ? cn->path() : QString(), QStringLiteral("Export Map")))
        return;
    exportMap(*path);
}

QString frmVisualMap::proposedExport() const
{
    // Named after the adventure, beside it, as its text export is.
    const ConnectionPtr cn = m_cn.lock();
    const QString adventure = cn ? cn->path() : QString();
    const QString base = QFileInfo(adventure).completeBaseName();
    return Prompts::besideFile(adventure, (base.isEmpty() ? QStringLiteral("Map") : base) + QStringLiteral(".png"));
}

bool frmVisualMap::exportMap(const QString& path)
{
    finishLayout();
    if (refuseToExportBehind())
        return false;
    const QString target = exportTarget(path);
    const bool svg = QFileInfo(target).suffix().toLower() == QLatin1String("svg");
    return StepRunner(QStringLiteral("mnuExportMap_Click")).attempt([&] {
        const FileReplacing::Report written = svg ? MapPainter::writeSvg(target, canvas->adventure(), canvas->map())
                                                  : MapPainter::writePng(target, canvas->adventure(), canvas->map());
        if (!written.ok())
            throw VbError(VbError::PathFileAccessError,
                          QStringLiteral("Path/File access error: %1 (%2)").arg(target, written.cause));
    }) == StepRunner::Outcome::Done;
}

void frmVisualMap::keyPressEvent(QKeyEvent* event)
{
    if (!EscapeCloses::closeOnEscape(*this, event))
        QMainWindow::keyPressEvent(event);
}
