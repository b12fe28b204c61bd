#pragma once
// The adventure store of the web runtime: the tables of adventure.json read as the desktop
// reads them from the adventure file (the read's columns, in its order, at most its limit; a
// missing column met where its value is asked for, with the same error numbers), and the
// saved games through whatever keeps them where the runtime plays (the browser's database in
// the page, memory under node).

#include "Core/AdventureStore.h"
#include "web/runtime/AdventureData.h"

#include <memory>
#include <vector>

namespace Web {

// Where the saved games of one adventure are kept. Names ignore ASCII case, as SQL's do; a
// write replaces the game of the same name and keeps its place among the names.
class SavedGames {
public:
    virtual ~SavedGames() = default;
    virtual std::vector<Core::Text> names() = 0;
    virtual std::optional<Core::SavedGame> read(const Core::Text& name) = 0;
    virtual bool contains(const Core::Text& name) = 0;
    virtual void write(const Core::SavedGame& game) = 0;
};

// Saved games kept for as long as the runtime runs.
class MemorySavedGames : public SavedGames {
public:
    std::vector<Core::Text> names() override;
    std::optional<Core::SavedGame> read(const Core::Text& name) override;
    bool contains(const Core::Text& name) override;
    void write(const Core::SavedGame& game) override;

private:
    std::vector<Core::SavedGame> m_games; // in the order first saved
};

// The name as SQL compares it: ASCII letters ignore case, nothing else does.
Core::Text foldedName(const Core::Text& name);

class WebStore : public Core::AdventureStore {
public:
    // `saved` (may be null: no saved games can be kept) must outlive the store.
    WebStore(std::shared_ptr<const AdventureData::Adventure> adventure, SavedGames* saved);

    std::unique_ptr<Core::RowCursor> read(const Core::TableRead& read) override;

    std::vector<Core::Text> savedNames() override;
    std::optional<Core::SavedGame> readSave(const Core::Text& name) override;
    bool containsSave(const Core::Text& name) override;
    void writeSave(const Core::SavedGame& game) override;
    Core::Text fingerprint() override;

    // A value of adventure.json as the desktop's store gives the same stored value.
    static Core::Value valueOf(const AdventureData::Value& v);

private:
    SavedGames& saved();

    std::shared_ptr<const AdventureData::Adventure> m_adventure;
    SavedGames* m_saved;
};

} // namespace Web
