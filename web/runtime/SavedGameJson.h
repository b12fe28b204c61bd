#pragma once
// A saved game as the page keeps it: {name, location, objects: [{id, desc, name, location,
// startloc, carried, worn}], flags}, flags a text or null. Numbers stay whole numbers where
// they were, texts stay texts, Nulls stay Null.

#include "Core/AdventureStore.h"

#include <string>

namespace Web {

std::string savedGameJson(const Core::SavedGame& game);
// Throws VbError 13 (type mismatch) for a record of another shape.
Core::SavedGame savedGameOfJson(const std::string& json);

} // namespace Web
