#pragma once
// An exit text ("u 3") as the engine's move reads it: which typed direction it takes, and to
// which location. Read-only, for checks outside play; the move itself is in Movement.cpp.

#include <QStringView>
#include <optional>

namespace ExitText {

// The direction word: the text up to its first blank, blanks trimmed; empty when the text
// has no blank (such an exit leads nowhere).
QStringView direction(QStringView exitText);

// The destination the exit's own direction word leads to: the leading number of the token
// behind it. No value when the text has no destination or its number does not fit.
std::optional<qint32> destination(QStringView exitText);

// The location the exit moves the player to when `typed` (lower case) is typed, trying every
// blank-separated word of the text as its direction word in turn, as the move does: the whole
// word lower-cased, or its first character. No value when the exit does not take it.
std::optional<qint32> destinationFor(QStringView exitText, QStringView typed);

} // namespace ExitText
