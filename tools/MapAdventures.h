#pragma once
// Adventures that are hard to lay out as a map, for its tests, its benchmark and checks of
// `tw-tool map`: many blocks of locations that compass exits do not join, tied together by
// up, down, in and out. Every kind is made from a fixed seed: the same kind is always the
// same adventure.

#include "Common/Result.h"
#include "tools/LargestAdventure.h"

#include <QList>
#include <QString>

namespace MapAdventures {

enum class Kind {
    // 255 locations in 2x2 squares joined by compass exits (63 squares and one of three: 64
    // blocks); each location has four more exits, up, down, in and out, to locations drawn at
    // random.
    Squares,
    // 255 locations without compass exits, each with up, down, in and out to locations drawn
    // at random: 255 blocks.
    NoCompass,
    // A tower of 100 floors, each a pair of rooms joined east and west; the first room of a
    // floor has stairs up to the floor above and down to the one below: 100 blocks.
    Tower,
};

// One location: its number, its text and its twelve exit texts (empty for none).
struct Row {
    int number = 0;
    QString text;
    QString exits[12];
};

// The kind's locations, by number; the start is location 0.
QList<Row> rows(Kind kind);

// Makes the adventure as a new file at `path` (which must not exist yet), with the standard
// content and the kind's locations, the start at location 0, in the creation's one
// transaction; the reason says why when it could not be made.
using Outcome = LargestAdventure::Outcome;
Result<Outcome> generate(const QString& path, Kind kind);

} // namespace MapAdventures
