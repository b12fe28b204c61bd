#pragma once
// What identifies an adventure to a saved game kept outside it: a fingerprint of the tables
// that make it play (not its saved games, walkthroughs or password verifier), and the name it
// calls itself. A saved game carries both, so that it finds its way back to the same
// adventure, or to a changed version of it, and never to another one.

#include "Platform/Database/Connection.h"

#include <QString>

namespace AdventureFingerprint {

// SHA-256, as 64 lower-case hex digits, over every row of the playable tables in stored
// order, each value written with its kind and length so that no two contents give the same
// bytes. One read of each table. Throws VbError when a table cannot be read.
QString of(Connection& cn);

// The adventure's caption setting (its first settings row); the file's base name when it has
// none. Throws VbError when the settings cannot be read.
QString nameOf(Connection& cn);

} // namespace AdventureFingerprint
