/*
 * Converts between stored colour values and QColor. A value with the high bit set picks a role of
 * the desktop palette by index, and any other value packs red, green and blue into its low three
 * bytes. check rejects values outside either range with an overflow error.
 */
#include "Common/ColourValue.h"

#include "Platform/QtText.h"
#include "Core/StoryHost.h"
#include "Platform/Database/QtVbError.h"

#include <QGuiApplication>
#include <QPalette>
#include <array>
#include <limits>

namespace ColourValue {

namespace {

constexpr quint32 SystemBit = 0x80000000u;

// The desktop's colours by their classic indexes, from the scroll bar (0) to the tooltip
// background (24).
constexpr std::array<QPalette::ColorRole, 25> SystemRoles = {
    QPalette::Button,          QPalette::Dark,   QPalette::Highlight,       QPalette::Mid,
    QPalette::Window,          QPalette::Base,   QPalette::Shadow,          QPalette::WindowText,
    QPalette::Text,            QPalette::HighlightedText, QPalette::Mid,    QPalette::Midlight,
    QPalette::Dark,            QPalette::Highlight, QPalette::HighlightedText, QPalette::Button,
    QPalette::Dark,            QPalette::PlaceholderText, QPalette::ButtonText, QPalette::Light,
    QPalette::Light,           QPalette::Shadow, QPalette::Midlight,        QPalette::ToolTipText,
    QPalette::ToolTipBase,
};

// A program with no QGuiApplication instance (none at all, or only a QCoreApplication) gets a
// palette built from a light grey.
QPalette desktopPalette()
{
    // Headless programs have no desktop; they get the standard light palette.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QGuiApplication::palette();
    return QPalette(QColor(240, 240, 240));
}

} // namespace

void check(qint32 value)
{
    const auto v = quint32(value);
    // A negative value always has the high bit, so -1 reads as system index 0x7FFFFFFF and
    // overflows. 0x80000005 is index 5 and passes, and a plain value passes up to 0xFFFFFF.
    if ((v & SystemBit) ? (v & ~SystemBit) >= SystemRoles.size() : v > 0xFFFFFFu)
        throw VbError::overflow();
}

QColor toColour(qint32 value)
{
    check(value);
    const auto v = quint32(value);
    if (v & SystemBit)
        return desktopPalette().color(QPalette::Active, SystemRoles[v & ~SystemBit]);
    // For example, 0x0000FF gives red 255 with green and blue 0.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

qint32 ofColour(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    // Alpha is dropped and the high bit is never set, so the result never names a system colour.
    return qint32(quint32(rgb.red()) | (quint32(rgb.green()) << 8) | (quint32(rgb.blue()) << 16));
}

qint32 ofText(const QString& text)
{
    return Core::Colour::ofText(Core::fromQString(text)).value;
}

} // namespace ColourValue
