#pragma once
// Saved games as files of their own (.twsave): the desktop's export and import over the
// engine's adventure, with the player's file dialogs and boxes.

#include <QString>

class StoryEngine;

namespace SavedGameCommands {

// Writes the saved game `name` to a file the player picks. False when nothing was written.
bool exportSavedGame(StoryEngine& engine, const QString& name);
// Adds the saved game of a file the player picks to the adventure's saved games, after
// checking it as a restore would. False when nothing was added.
bool importSavedGame(StoryEngine& engine);

} // namespace SavedGameCommands
