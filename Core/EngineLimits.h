#pragma once
// What the story engine holds of an adventure. The engine sizes its tables by these, and the
// importer warns of records past them: the file itself holds more than a game can use.

namespace EngineLimits {

// Locations, objects, messages, system messages and words are numbered 0 to 255, and the
// engine reads at most this many rows of each.
inline constexpr int Records = 256;
inline constexpr int HighestNumber = Records - 1;
// Event and status entries, 0 to 1024.
inline constexpr int Entries = 1025;
// Flags 0 to 1024.
inline constexpr int Flags = 1025;

} // namespace EngineLimits
