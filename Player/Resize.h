#pragma once
// The proportional resizer: the first time it sees a window it records the window's inner
// size and every control's place and size; from then on each resize scales every control from
// that record by the whole percentages of the window's inner width and height. Fonts are not
// touched. Positions are in the window's scale units (twips for the story window).
//
// The resizer reaches windows and controls through the small interfaces below, so that any
// window can be handed to it; WidgetWindow adapts a Qt window.

#include <QList>
#include <QPointer>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace Resize {

// A control as the resizer sees it. A read without a value is a property the control lacks;
// a set that returns false is one the control refuses. Either is skipped.
class Control {
public:
    virtual ~Control() = default;
    virtual QString name() const = 0;
    // The index in its control array; no value for a control that is not in one.
    virtual std::optional<qint32> index() const { return std::nullopt; }
    virtual bool isLine() const { return false; }

    virtual std::optional<double> left() const { return std::nullopt; }
    virtual std::optional<double> top() const { return std::nullopt; }
    virtual std::optional<double> width() const { return std::nullopt; }
    virtual std::optional<double> height() const { return std::nullopt; }
    virtual bool move(qint32 left, qint32 top, std::optional<qint32> width, std::optional<qint32> height)
    {
        (void)left, (void)top, (void)width, (void)height;
        return false;
    }

    // A line's end points.
    virtual std::optional<double> x1() const { return std::nullopt; }
    virtual std::optional<double> y1() const { return std::nullopt; }
    virtual std::optional<double> x2() const { return std::nullopt; }
    virtual std::optional<double> y2() const { return std::nullopt; }
    virtual bool setX1(qint32) { return false; }
    virtual bool setY1(qint32) { return false; }
    virtual bool setX2(qint32) { return false; }
    virtual bool setY2(qint32) { return false; }

    virtual bool setIntegralHeight(bool) { return false; }
};

// A window as the resizer sees it. The window-level reads and writes may throw: that ends
// the resize and reaches the window's own resize handler.
class Window {
public:
    virtual ~Window() = default;
    virtual QString name() const = 0;
    virtual double scaleWidth() const = 0;  // inner size
    virtual double scaleHeight() const = 0;
    virtual double top() const = 0;
    // A minimised window has no inner size worth scaling to.
    virtual bool isMinimised() const { return false; }
    virtual bool isVisible() const = 0;
    virtual void setVisible(bool visible) = 0;
    virtual bool isMdiChild() const { return false; }
    virtual double outerWidth() const { return 0; }
    virtual double outerHeight() const { return 0; }
    virtual void setOuterSize(qint32 width, qint32 height) { (void)width, (void)height; }
    // In the window's own order. The window owns them.
    virtual QList<Control*> controls() = 0;
};

struct ResizeEntry {
    QString Name;
    qint32 Index = 0;
    QString FormName;
    qint32 Top = 0;
    qint32 Left = 0;
    qint32 Height = 0;
    qint32 Width = 0;
    qint32 ScaleHeight = 0;
    qint32 ScaleWidth = 0;
};

class Resizer {
public:
    // A control parked out of sight stands this far left of its place.
    static constexpr qint32 ParkOffset = 75000;
    // A window whose top is this far down is off the screen and is left alone.
    static constexpr qint32 OffScreenTop = 30000;

    // The program's one resizer.
    static Resizer& instance();

    void ResizeForm(Window& frm);

    qint32 WidthPercent(Window& frm);
    float HeightPercent(Window& frm);
    qint32 FindForm(const Window& frm) const;
    qint32 AddForm(Window& frm);
    qint32 FindControl(const Control& ctl, const QString& formName) const;
    qint32 AddControl(Control& ctl, const QString& formName);
    static qint32 NormaliseX(qint32 x) { return x < 0 ? x + ParkOffset : x; }

    const std::vector<ResizeEntry>& FormEntries() const { return m_forms; }
    const std::vector<ResizeEntry>& ControlEntries() const { return m_controls; }
    qint32 FormCount() const { return qint32(m_forms.size()); }
    qint32 ControlCount() const { return qint32(m_controls.size()); }
    bool Resizing() const { return m_resizing; }

private:
    void ResizeControl(Control& ctl, Window& frm);

    std::vector<ResizeEntry> m_forms;
    std::vector<ResizeEntry> m_controls;
    bool m_resizing = false;
};

// A Qt window: its controls are the named widgets placed directly on `container` (the
// central widget of a main window, or the window itself); sizes are in twips, 15 to a pixel.
class WidgetWindow final : public Window {
public:
    WidgetWindow(QWidget* window, QWidget* container);
    ~WidgetWindow() override;

    QString name() const override;
    double scaleWidth() const override;
    double scaleHeight() const override;
    double top() const override;
    bool isMinimised() const override;
    bool isVisible() const override;
    void setVisible(bool visible) override;
    bool isMdiChild() const override;
    double outerWidth() const override;
    double outerHeight() const override;
    void setOuterSize(qint32 width, qint32 height) override;
    QList<Control*> controls() override;

private:
    QWidget* outer() const;

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_container;
    // One adapter per widget, kept while the window lives: a resize walks one list of
    // controls while taking its snapshot asks for the list again, so no handed-out adapter
    // may go.
    std::map<const QWidget*, std::unique_ptr<Control>> m_controls;
    std::vector<std::unique_ptr<Control>> m_retired;
};

} // namespace Resize
