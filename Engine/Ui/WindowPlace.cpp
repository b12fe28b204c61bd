/*
 * Keeps a window's rectangle in the user's settings, in twips (pixels times TwipsPerPixel), and
 * puts it back the first time the window is shown. The helper is a child QObject of the window and
 * filters the window's events; on the first Show it calls restore. restore uses the kept place
 * only when Left, Top, Width and Height are all whole numbers and the rectangle lies inside one
 * screen's free area. save writes the normal geometry and a Maximised flag. placeWithin is a
 * separate calculation that does not touch the settings.
 */
#include "Engine/Ui/WindowPlace.h"

#include "Common/Registry.h"
#include "Common/StepRunner.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <optional>

namespace {

constexpr int TwipsPerPixel = 15;

// A number kept in the settings; no value when it is missing or not a number.
std::optional<int> number(const QString& subKey, const QString& name)
{
    const QVariant v = GetRegValue(HKEY_CURRENT_USER, subKey, name);
    // Any value that is not an Int counts as missing, so restore gives up and the window keeps the
    // place it chose itself.
    if (v.typeId() != QMetaType::Int)
        return std::nullopt;
    return v.toInt();
}

} // namespace

WindowPlace::WindowPlace(QWidget* window, QString key) : QObject(window), m_window(window), m_key(std::move(key))
{
    window->installEventFilter(this);
}

QString WindowPlace::subKey() const
{
    return TaleweaveKey + u'\\' + m_key;
}

void WindowPlace::save()
{
    const bool maximised = m_window->isMaximized();
    // A maximised, minimised or full-screen window's current geometry is not its normal one.
    // restore sets the geometry and then maximises separately, so the normal rectangle is the one
    // it needs.
    const QRect g = (m_window->isMinimized() || maximised || m_window->isFullScreen()) ? m_window->normalGeometry()
                                                                                       : m_window->geometry();
    if (!g.isValid())
        return;
    StepRunner steps(QStringLiteral("WindowPlace::save"));
    const QList<QPair<QString, QVariant>> values = {
        {QStringLiteral("Left"), g.left() * TwipsPerPixel},   {QStringLiteral("Top"), g.top() * TwipsPerPixel},
        {QStringLiteral("Width"), g.width() * TwipsPerPixel}, {QStringLiteral("Height"), g.height() * TwipsPerPixel},
        {QStringLiteral("Maximised"), maximised},
    };
    for (const auto& entry : values)
        if (!steps.run([&] { SetRegValue(HKEY_CURRENT_USER, subKey(), entry.first, entry.second); }))
            return;
}

bool WindowPlace::restore()
{
    const QString key = subKey();
    const std::optional<int> left = number(key, QStringLiteral("Left")), top = number(key, QStringLiteral("Top"));
    const std::optional<int> width = number(key, QStringLiteral("Width")), height = number(key, QStringLiteral("Height"));
    if (!left || !top || !width || !height)
        return false;
    // Example: Left 1500 twips becomes 100 pixels. Integer division drops any remainder, so 1507
    // twips also gives 100.
    const QRect g(*left / TwipsPerPixel, *top / TwipsPerPixel, *width / TwipsPerPixel, *height / TwipsPerPixel);
    if (!fitsAScreen(g))
        return false;
    m_window->setGeometry(g);
    if (number(key, QStringLiteral("Maximised")).value_or(0) != 0)
        m_window->setWindowState(m_window->windowState() | Qt::WindowMaximized);
    return true;
}

bool WindowPlace::fitsAScreen(const QRect& place)
{
    if (place.width() <= 0 || place.height() <= 0)
        return false;
    for (const QScreen* s : QGuiApplication::screens())
        if (s->availableGeometry().contains(place))
            return true;
    return false;
}

QRect WindowPlace::placeWithin(QSize size, QPoint centre, const QRect& available, const QMargins& frame)
{
    const QRect room = available.marginsRemoved(frame);
    // With no room left once the frame is removed, the size is kept unchanged at the area's
    // top-left corner.
    if (room.width() <= 0 || room.height() <= 0)
        return QRect(available.topLeft(), size);
    const QSize fitted = size.boundedTo(room.size()).expandedTo(QSize(1, 1));
    QRect place(centre - QPoint(fitted.width() / 2, fitted.height() / 2), fitted);
    // Example: room 0,0 by 1000x800 with size 1200x500 and centre (900,400). fitted is 1000x500
    // and left starts at 400, which is clamped to 0 (range 0..0). top is 150, which stays within
    // 0..300.
    place.moveLeft(std::clamp(place.left(), room.left(), room.right() - fitted.width() + 1));
    place.moveTop(std::clamp(place.top(), room.top(), room.bottom() - fitted.height() + 1));
    return place;
}

bool WindowPlace::eventFilter(QObject* watched, QEvent* event)
{
    // Put back when first shown, after the window has placed itself and laid out its
    // controls at their own size, so a window that scales its controls scales them from there.
    if (watched == m_window && event->type() == QEvent::Show && !m_shown) {
        m_shown = true;
        // The result is ignored: with no usable kept place, the window stays where it placed
        // itself.
        restore();
    }
    return QObject::eventFilter(watched, event);
}
