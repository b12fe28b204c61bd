#pragma once
// The colour values that an adventure's settings keep as decimal text: red in the low byte,
// then green, then blue. A value with the high bit set names a system colour by its index in
// the low bits, so a setting that was never chosen follows the desktop's colours.

#include <QColor>
#include <QString>

namespace ColourValue {

// The system's window background, the colour a box starts with.
inline constexpr qint32 WindowBackground = qint32(0x80000005u);

// The value's colour; a system colour takes the desktop's palette. Error 6 (overflow) for a
// value that names no colour.
QColor toColour(qint32 value);
// Error 6 (overflow) for a value that names no colour, as toColour throws it; a value that
// names one is let be. Reads no palette, so any thread may ask.
void check(qint32 value);

// The value of a colour of the picker (never a system colour).
qint32 ofColour(const QColor& colour);

// The value a setting's text holds: its whole number, blanks around it aside. Error 13 (type
// mismatch) when the text is not a number, an empty text included; error 6 when it does not
// fit in 32 bits.
qint32 ofText(const QString& text);

} // namespace ColourValue
