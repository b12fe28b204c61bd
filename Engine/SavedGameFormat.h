#pragma once
// A saved game as a file of its own: a small versioned JSON text that carries the name and the
// fingerprint of the adventure it was saved in, and the saved game's values. Reading checks
// the form and the bounds of every value; what the values mean for an adventure is checked as
// a restore checks them, by the engine.

#include "Engine/SavedGameStore.h"

#include <QByteArray>
#include <QString>

namespace SavedGameFormat {

inline constexpr int Version = 1;
// No sound saved game comes near this size: 256 objects and 1025 flags.
inline constexpr qint64 MaxBytes = 1024 * 1024;

struct Contents {
    QString adventureName;
    QString fingerprint;
    Core::SavedGame game;
};

// The file's text. The values must be whole numbers (the engine checks them first).
QByteArray write(const Contents& contents);

// The contents of a file's text. Throws VbError naming the first fault: not JSON, another
// format or a newer version, a field missing or of the wrong type, a value beyond its bounds.
Contents read(const QByteArray& text);

} // namespace SavedGameFormat
