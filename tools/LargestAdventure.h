#pragma once
// The largest adventure the file format holds, for benchmarks and load checks: every
// location, object, message, system message and vocabulary slot in use, and both tables
// full with action texts of the kind authors write (conditions that mostly fail late, flag
// actions).

#include "Common/Result.h"

#include <QString>

#include <functional>

class Connection;

namespace LargestAdventure {

// The typed line whose verb and noun select every event entry but the six standard ones.
QString fullWalkCommand();

// Makes the adventure as a new file at `path` (which must not exist yet), with the
// standard content and then every row, in the creation's one transaction; the reason says
// why when it could not be made.
enum class Outcome { Made, Exists, NotMade };
Result<Outcome> generate(const QString& path);

// Makes a new adventure at `path` the same way, with the standard content and then the rows
// that `fill` writes (it throws VbError to fail), for the other generated adventures.
Result<Outcome> generateWith(const QString& path, const std::function<void(Connection&)>& fill);

} // namespace LargestAdventure
