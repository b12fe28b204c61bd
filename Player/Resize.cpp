/*
 * Scales a window's controls in proportion to its inner size through the Control and Window
 * interfaces, and adapts Qt widgets to those interfaces in twips. ResizeForm calls ResizeControl
 * for each control. For a window not yet seen, the first percentage request makes AddForm record
 * the window and, through AddControl, its controls. The records sit in the single Resizer's two
 * vectors and are found by a linear search on names, so a window or control is known only by its
 * name and index. WidgetWindow keeps each adapter it hands out, since recording asks for the
 * control list while a walk over that list is running.
 */
#include "Player/Resize.h"

#include "Platform/Database/QtVbError.h"

#include <QMdiSubWindow>
#include <QMetaProperty>
#include <QScopeGuard>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Resize {

namespace {

// A fixed ratio, not read from the screen: 15 twips to a pixel is 1440 twips to an inch at 96
// pixels per inch.
constexpr int TwipsPerPixel = 15;

// Saturates instead of wrapping: a 64-bit result past the 32-bit range becomes qint32's minimum or
// maximum.
qint32 clamp32(qint64 v)
{
    return qint32(std::clamp<qint64>(v, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

// A real from the window system as a whole number, halves to the even neighbour (the
// default rounding mode); no value for a value that has none.
std::optional<qint32> whole(std::optional<double> v)
{
    if (!v || !std::isfinite(*v))
        return std::nullopt;
    const double r = std::nearbyint(*v);
    if (r < double(std::numeric_limits<qint32>::min()) || r > double(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return qint32(r);
}

// For sizes the resize cannot do without: a value whole() rejects becomes the overflow error
// instead of being skipped.
qint32 wholeOrFail(double v)
{
    if (const std::optional<qint32> w = whole(v))
        return *w;
    throw VbError::overflow();
}

// Whole-number division by 100, cut toward zero.
qint32 scaled(qint32 percent, qint32 value)
{
    // Example: 150 percent of 1000 is 1500; 33 percent of -75 is -2475 / 100, which gives -24.
    return clamp32(qint64(percent) * value / 100);
}

bool below0(std::optional<double> v)
{
    return v && *v < 0;
}

int pixels(qint32 twips)
{
    // Rounds to the nearest pixel: 1000 twips is 66.7, so 67; 7 twips is 0.47, so 0.
    return int(std::nearbyint(double(twips) / TwipsPerPixel));
}

// A widget placed on its window.
class WidgetControl final : public Control {
public:
    // The widget is held by a QPointer, so once it is destroyed every position read gives no value
    // and every set returns false.
    explicit WidgetControl(QWidget* w) : m_w(w) {}
    // The widget, while it lives.
    const QWidget* widget() const { return m_w; }

    QString name() const override { return m_w ? m_w->objectName() : QString(); }
    std::optional<qint32> index() const override
    {
        // Qt has no control arrays; a widget may say its index in one with the "index" property.
        bool ok = false;
        // toInt reports ok only when the property exists and converts, so a widget without it has
        // no index.
        const int i = m_w ? m_w->property("index").toInt(&ok) : 0;
        return ok ? std::optional<qint32>(i) : std::nullopt;
    }
    std::optional<double> left() const override { return read(m_w ? m_w->x() : 0); }
    std::optional<double> top() const override { return read(m_w ? m_w->y() : 0); }
    std::optional<double> width() const override { return read(m_w ? m_w->width() : 0); }
    std::optional<double> height() const override { return read(m_w ? m_w->height() : 0); }
    bool move(qint32 left, qint32 top, std::optional<qint32> width, std::optional<qint32> height) override
    {
        if (!m_w)
            return false;
        const int w = width ? std::max(0, pixels(*width)) : m_w->width();
        const int h = height ? std::max(0, pixels(*height)) : m_w->height();
        m_w->setGeometry(pixels(left), pixels(top), w, h);
        return true;
    }
    bool setIntegralHeight(bool on) override
    {
        if (!m_w)
            return false;
        // Only a declared, writable property is set: setProperty on an undeclared name would add a
        // dynamic property and return false.
        const int i = m_w->metaObject()->indexOfProperty("integralHeight");
        if (i < 0 || !m_w->metaObject()->property(i).isWritable())
            return false;
        return m_w->setProperty("integralHeight", on);
    }

private:
    std::optional<double> read(int px) const
    {
        if (!m_w)
            return std::nullopt;
        return double(px) * TwipsPerPixel;
    }

    QPointer<QWidget> m_w;
};

} // namespace

Resizer& Resizer::instance()
{
    static Resizer resizer;
    return resizer;
}

void Resizer::ResizeForm(Window& frm)
{
    // A resize set off by this one, such as one from setOuterSize, returns at once instead of
    // recursing.
    if (m_resizing)
        return;
    m_resizing = true;
    // Whatever ends the call, the next resize must run.
    const auto done = qScopeGuard([this] { m_resizing = false; });

    // Asked before any percentage, because the first percentage request records the window.
    const bool isNew = FindForm(frm) == -1;
    // 30000 twips is 2000 pixels down; such a window, like a minimised one, is neither recorded
    // nor scaled. top() may throw for a closed window, which ends the call.
    if (frm.top() >= OffScreenTop || frm.isMinimised())
        return;
    const bool visible = frm.isVisible();

    bool mdiChild = false;
    try {
        mdiChild = frm.isMdiChild();
    } catch (const std::exception&) {
    }
    qint32 outerHeight = 0, outerWidth = 0;
    // On first sight of an MDI child, its outer size is saved and the window is grown to hold its
    // controls, 200 twips past the rightmost edge and 500 below the lowest, so the record is taken
    // at that size. Example: one control at left 1000 with width 3000 makes it 4200 across.
    if (mdiChild && isNew) {
        try {
            outerHeight = wholeOrFail(frm.outerHeight());
            outerWidth = wholeOrFail(frm.outerWidth());
        } catch (const std::exception&) {
        }
        qint64 across = 0, down = 0;
        try {
            for (Control* c : frm.controls()) {
                const auto l = whole(c->left()), w = whole(c->width());
                const auto t = whole(c->top()), h = whole(c->height());
                if (l && w)
                    across = std::max(across, qint64(*l) + *w + 200);
                if (t && h)
                    down = std::max(down, qint64(*t) + *h + 500);
                if (const auto x = whole(c->x1()))
                    across = std::max(across, qint64(*x) + 200);
                if (const auto x = whole(c->x2()))
                    across = std::max(across, qint64(*x) + 200);
                if (const auto y = whole(c->y1()))
                    down = std::max(down, qint64(*y) + 500);
                if (const auto y = whole(c->y2()))
                    down = std::max(down, qint64(*y) + 500);
            }
        } catch (const std::exception&) {
        }
        frm.setOuterSize(clamp32(across), clamp32(down));
    }

    // For a new window the record is taken inside this pass, at the first ResizeControl call; for
    // a known window the pass only scales.
    for (Control* c : frm.controls())
        ResizeControl(*c, frm);

    // With the saved size back, a second pass scales the controls from the enlarged record to the
    // window's real size.
    if (mdiChild && isNew) {
        try {
            frm.setOuterSize(outerWidth, outerHeight);
            for (Control* c : frm.controls())
                ResizeControl(*c, frm);
        } catch (const std::exception&) {
        }
    }
    if (!mdiChild)
        frm.setVisible(visible);
}

// Both percentages are worked out anew for each control; a throw from either, such as AddForm
// refusing a window with no inner size, is caught here.
void Resizer::ResizeControl(Control& ctl, Window& frm)
{
    std::optional<qint32> hp, wp;
    try {
        hp = qint32(HeightPercent(frm));
    } catch (const std::exception&) {
    }
    try {
        wp = WidthPercent(frm);
    } catch (const std::exception&) {
    }
    // Without both percentages (no snapshot could be taken) the control stays where it is.
    if (!hp || !wp)
        return;
    // A control made after the snapshot has no entry, and nothing to be scaled from.
    const qint32 i = FindControl(ctl, frm.name());
    if (i < 0)
        return;
    const ResizeEntry& e = m_controls[size_t(i)];

    if (ctl.isLine()) {
        // The park offset is taken off again while the end is still negative: a stored 1000
        // (normalised from -74000) at 100 percent gives 1000 - 75000 = -74000, so a parked line
        // stays parked.
        ctl.setX1(scaled(*wp, e.Left) - (below0(ctl.x1()) ? ParkOffset : 0));
        ctl.setY1(scaled(*hp, e.Top));
        ctl.setX2(scaled(*wp, e.Width) - (below0(ctl.x2()) ? ParkOffset : 0));
        ctl.setY2(scaled(*hp, e.Height));
        return;
    }
    const qint32 left = scaled(*wp, e.Left) - (below0(ctl.left()) ? ParkOffset : 0);
    const qint32 top = scaled(*hp, e.Top);
    const qint32 width = scaled(*wp, e.Width);
    const qint32 height = scaled(*hp, e.Height);
    // A control that takes no size is at least placed; each call is skipped when refused.
    ctl.move(left, top, width, height);
    ctl.move(left, top, width, std::nullopt);
    ctl.move(left, top, std::nullopt, std::nullopt);
}

// Whole percent, truncated: recorded 9000 twips, now 13500, gives 1350000 / 9000 = 150. A window
// not yet seen is recorded first, and a throw from AddForm passes out.
qint32 Resizer::WidthPercent(Window& frm)
{
    qint32 i = FindForm(frm);
    if (i < 0)
        i = AddForm(frm);
    const qint32 recorded = m_forms[size_t(i)].ScaleWidth;
    // Snapshots are never taken at a size of 0; guarded all the same.
    if (recorded <= 0)
        throw VbError::invalidProcedureCall();
    return clamp32(qint64(wholeOrFail(frm.scaleWidth() * 100)) / recorded);
}

float Resizer::HeightPercent(Window& frm)
{
    qint32 i = FindForm(frm);
    if (i < 0)
        i = AddForm(frm);
    const qint32 recorded = m_forms[size_t(i)].ScaleHeight;
    if (recorded <= 0)
        throw VbError::invalidProcedureCall();
    return float(clamp32(qint64(wholeOrFail(frm.scaleHeight() * 100)) / recorded));
}

// Returns the first entry with the name, so windows sharing a name share one record.
qint32 Resizer::FindForm(const Window& frm) const
{
    const QString name = frm.name();
    for (size_t i = 0; i < m_forms.size(); ++i)
        if (m_forms[i].Name == name)
            return qint32(i);
    return -1;
}

qint32 Resizer::AddForm(Window& frm)
{
    ResizeEntry entry;
    entry.Name = frm.name();
    entry.ScaleHeight = wholeOrFail(frm.scaleHeight());
    entry.ScaleWidth = wholeOrFail(frm.scaleWidth());
    // A window without an inner size gives nothing to scale against: it is recorded once it
    // has one.
    if (entry.ScaleHeight <= 0 || entry.ScaleWidth <= 0)
        throw VbError::invalidProcedureCall();
    const qint32 index = FormCount();
    m_forms.push_back(entry);
    for (Control* c : frm.controls())
        if (FindControl(*c, entry.Name) == -1)
            AddControl(*c, entry.Name);
    return index;
}

// A control with no index matches the first entry of its name on that window, whatever that
// entry's index.
qint32 Resizer::FindControl(const Control& ctl, const QString& formName) const
{
    const QString name = ctl.name();
    const std::optional<qint32> index = ctl.index();
    for (size_t i = 0; i < m_controls.size(); ++i) {
        const ResizeEntry& e = m_controls[i];
        if (e.FormName == formName && e.Name == name && (!index || e.Index == *index))
            return qint32(i);
    }
    return -1;
}

qint32 Resizer::AddControl(Control& ctl, const QString& formName)
{
    const qint32 index = ControlCount();
    m_controls.emplace_back();
    ResizeEntry& e = m_controls.back();
    e.Name = ctl.name();
    e.Index = ctl.index().value_or(0);
    e.FormName = formName;
    // A property the control lacks, or one whole() rejects, leaves the field at 0.
    const auto set = [](qint32& field, std::optional<double> v, bool normalise) {
        if (const std::optional<qint32> w = whole(v))
            field = normalise ? NormaliseX(*w) : *w;
    };
    // Only horizontal values are normalised, so a parked x of -74000 is stored as 1000; for other
    // controls only Left is normalised, since width gets no park offset.
    if (ctl.isLine()) {
        set(e.Top, ctl.y1(), false);
        set(e.Left, ctl.x1(), true);
        set(e.Height, ctl.y2(), false);
        set(e.Width, ctl.x2(), true);
    } else {
        set(e.Top, ctl.top(), false);
        set(e.Left, ctl.left(), true);
        set(e.Height, ctl.height(), false);
        set(e.Width, ctl.width(), false);
    }
    ctl.setIntegralHeight(false);
    return index;
}

// ---- A Qt window ----

WidgetWindow::WidgetWindow(QWidget* window, QWidget* container) : m_window(window), m_container(container) {}

WidgetWindow::~WidgetWindow() = default;

// An MDI child is framed by its QMdiSubWindow parent, so that frame is what is read and resized.
QWidget* WidgetWindow::outer() const
{
    if (m_window && isMdiChild())
        return m_window->parentWidget();
    return m_window;
}

QString WidgetWindow::name() const
{
    return m_window ? m_window->objectName() : QString();
}

double WidgetWindow::scaleWidth() const
{
    // The container's size in twips; 0 once the container is gone, which AddForm refuses.
    return m_container ? double(m_container->width()) * TwipsPerPixel : 0;
}

double WidgetWindow::scaleHeight() const
{
    return m_container ? double(m_container->height()) * TwipsPerPixel : 0;
}

double WidgetWindow::top() const
{
    if (!outer())
        throw VbError::objectClosed();
    return double(outer()->frameGeometry().y()) * TwipsPerPixel;
}

bool WidgetWindow::isMinimised() const
{
    return outer() && outer()->isMinimized();
}

bool WidgetWindow::isVisible() const
{
    return m_window && m_window->isVisible();
}

void WidgetWindow::setVisible(bool visible)
{
    // Only a change: a window being shown reports itself hidden until it is.
    if (m_window && m_window->isVisible() != visible)
        m_window->setVisible(visible);
}

bool WidgetWindow::isMdiChild() const
{
    return m_window && qobject_cast<QMdiSubWindow*>(m_window->parentWidget());
}

double WidgetWindow::outerWidth() const
{
    return outer() ? double(outer()->frameGeometry().width()) * TwipsPerPixel : 0;
}

double WidgetWindow::outerHeight() const
{
    return outer() ? double(outer()->frameGeometry().height()) * TwipsPerPixel : 0;
}

void WidgetWindow::setOuterSize(qint32 width, qint32 height)
{
    if (QWidget* w = outer())
        w->resize(std::max(0, pixels(width)), std::max(0, pixels(height)));
}

QList<Control*> WidgetWindow::controls()
{
    QList<Control*> out;
    if (!m_container)
        return out;
    for (QObject* child : m_container->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        // Only named, non-window, direct children of the container count; nested or unnamed
        // widgets are not scaled.
        if (!w || w->isWindow() || w->objectName().isEmpty())
            continue;
        std::unique_ptr<Control>& adapter = m_controls[w];
        // A new widget at the address of one that is gone gets its own adapter; the old one
        // is kept, inert, since a walk may still hold it.
        if (adapter && static_cast<const WidgetControl*>(adapter.get())->widget() != w)
            m_retired.push_back(std::move(adapter));
        if (!adapter)
            adapter = std::make_unique<WidgetControl>(w);
        out << adapter.get();
    }
    return out;
}

} // namespace Resize
