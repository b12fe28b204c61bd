#pragma once
// The adventure store of the desktop: the table reads of an adventure file over the database
// layer, and its saved games. The SQL of each read is built here, from the constant names the
// read gives.

#include "Core/AdventureStore.h"
#include "Engine/SavedGameStore.h"
#include "Platform/Database/Connection.h"

#include <QStringList>
#include <optional>

class StoryEngine;

class DesktopStore : public Core::AdventureStore {
public:
    // Where the saved games are kept: in the adventure file, or, for an adventure that cannot
    // be written, in the per-user saved-games file under the adventure's fingerprint.
    enum class Saves { InAdventure, PerUser };

    explicit DesktopStore(ConnectionPtr cn, Saves saves = Saves::InAdventure);
    // Reads through `cn`, its saved games kept in `saved`.
    DesktopStore(ConnectionPtr cn, SavedGameStore saved);

    std::unique_ptr<Core::RowCursor> read(const Core::TableRead& read) override;

    std::vector<Core::Text> savedNames() override;
    std::optional<Core::SavedGame> readSave(const Core::Text& name) override;
    bool containsSave(const Core::Text& name) override;
    std::optional<Core::Text> restoreWarning(const Core::Text& name) override;
    void writeSave(const Core::SavedGame& game) override;
    Core::Text fingerprint() override;

    const ConnectionPtr& connection() const { return m_cn; }
    // The saved games, picked when first asked for. Throws VbError when the file is closed or
    // its fingerprint cannot be read.
    SavedGameStore& savedGames();

    // The connection of the adventure the engine plays from a desktop store; none when it
    // plays none.
    static ConnectionPtr connectionOf(const StoryEngine& engine);
    // What the chooser shows beside each of the saved names the engine's store listed: empty
    // for the player's own, "read-only" for one shipped inside the adventure, "another
    // version" for one made with another version of it. Empty when the store cannot tell.
    static QStringList notesOf(StoryEngine& engine, const QStringList& names);

private:
    ConnectionPtr m_cn;
    Saves m_saves;
    std::optional<SavedGameStore> m_saved;
    bool m_savedGiven = false;
    Core::Text m_fingerprint; // read once, when first asked for
};
