#pragma once
// The main window's side of the adventure database: its questions around making a new
// adventure, which then becomes the open one. The file format itself (tables, standard
// content) is Common's.

#include "IDE/OpenAdventure.h"
#include "Platform/Database/Connection.h"

#include <QString>
#include <functional>

class AdventureDatabase {
public:
    explicit AdventureDatabase(OpenAdventure& adventure) : m_adventure(adventure) {}

    // The current creation or import does not go ahead.
    bool bCancelled = false;

    // Makes a new, empty adventure at sFile and makes it the open adventure. On success the new
    // file holds the eleven tables and the open adventure names it. When the user
    // declines to overwrite, or anything fails, bCancelled is set and the previously open
    // adventure stays open and untouched.
    // `fill`, when given, writes the first rows inside the same transaction; the new file
    // is kept only when it ran to its end without an abort (it sets bCancelled on abort).
    void CreateNewMDB(const QString& sFile, short iEngineType, const std::function<void(Connection&)>& fill = {});

    // The standard content of a new adventure, for CreateNewMDB's `fill`; an abort sets
    // bCancelled and leaves the rest unwritten. Does nothing once bCancelled is set.
    void LoadStandardContent(Connection& cn);

private:
    OpenAdventure& m_adventure;
};
