#pragma once
// The adventure store of the desktop: the table reads of an adventure file over the database
// layer. The SQL of each read is built here, from the constant names the read gives.

#include "Engine/Core/AdventureStore.h"
#include "Platform/Database/Connection.h"

#include <functional>

class SavedGameStore;

class DesktopStore : public Core::AdventureStore {
public:
    // Reads through `cn`; the saved games are those of `saved`, which the engine picks (the
    // adventure file's own, or the per-user file's) and which must outlive the store's use.
    explicit DesktopStore(ConnectionPtr cn, std::function<SavedGameStore&()> saved = {});

    std::unique_ptr<Core::RowCursor> read(const Core::TableRead& read) override;

    std::vector<Core::Text> savedNames() override;
    std::optional<Core::SavedGame> readSave(const Core::Text& name) override;
    bool containsSave(const Core::Text& name) override;
    void writeSave(const Core::SavedGame& game) override;
    Core::Text fingerprint() override;

    // A database value in the store's terms, and back.
    static Core::Value valueOf(const QVariant& v);
    static QVariant variantOf(const Core::Value& v);

private:
    SavedGameStore& saved();

    ConnectionPtr m_cn;
    std::function<SavedGameStore&()> m_saved;
    Core::Text m_fingerprint; // read once, when first asked for
};
