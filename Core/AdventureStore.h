#pragma once
// What the story engine reads from and writes to the adventure it plays, in the core's own
// types: each table the loader reads as a forward cursor of typed values, and the saved
// games. The desktop implements it over its database layer; any other place that keeps an
// adventure (a page with the tables dumped as data, say) implements the same few calls.
// Only constant table and column names cross this interface, never SQL: what a read asks
// for is named here, how it is fetched is the implementation's.
// Failures are thrown as the engine's errors (VbError numbers), as the database layer does.

#include "Core/Text.h"

#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace Core {

// A column's value as stored: Null, a whole number, a real or a text.
using Value = std::variant<std::monostate, long long, double, Text>;

inline bool isNull(const Value& v)
{
    return std::holds_alternative<std::monostate>(v);
}

// One read of a table: its rows in `order` (a column name, or "rowid" for stored order), of
// them only `columns`, at most `limit` rows when it is not negative.
struct TableRead {
    const char* table = "";
    std::vector<const char*> columns;
    const char* order = "rowid";
    int limit = -1;
};

// One forward pass over a read's rows: only the current row is held.
class RowCursor {
public:
    virtual ~RowCursor() = default;
    // Steps to the next row; false at the end. A read that fails throws; it is never taken
    // for the end of the rows.
    virtual bool next() = 0;
    // The value of the read's column `k` (in the order the read named them) in the current
    // row; error 3265 when the table has no such column.
    virtual Value value(int k) const = 0;
};

// One saved game as stored; its values are checked by whoever restores it.
struct SavedObject {
    Value id, desc, name, location, startloc, carried, worn;
};
struct SavedGame {
    Text name;
    Value location;
    std::vector<SavedObject> objects;
    std::optional<Text> flags; // no flags row: every flag was 0
};

class AdventureStore {
public:
    virtual ~AdventureStore() = default;

    // The rows of a table. When the named columns cannot be read (one is missing, say), the
    // cursor reads the whole rows instead, so that what fails is met where the column is asked
    // for; when the table itself cannot be read, this throws.
    virtual std::unique_ptr<RowCursor> read(const TableRead& read) = 0;

    // ---- Saved games ----
    // The saved names, in stored order.
    virtual std::vector<Text> savedNames() = 0;
    // The saved game of that name (names ignore case); none when there is none.
    virtual std::optional<SavedGame> readSave(const Text& name) = 0;
    virtual bool containsSave(const Text& name) = 0;
    // What the player must hear, and agree to, before the saved game of that name is
    // restored (it was made with another version of the adventure, say); none for most.
    virtual std::optional<Text> restoreWarning(const Text& name)
    {
        (void)name;
        return std::nullopt;
    }
    // Writes the saved game at once, over the one of the same name or as a new one; a failure
    // keeps what was saved before.
    virtual void writeSave(const SavedGame& game) = 0;

    // The adventure's fingerprint (hex digits), which tells saved games of this adventure
    // from those of any other; the same for the same playable tables wherever they are kept.
    virtual Text fingerprint() = 0;
};

// An adventure opened for playing: its store, whether it is played from a file that cannot
// be written (its saved games are then kept elsewhere), and how it was opened, in words, for
// the debugging aids.
struct OpenedAdventure {
    std::unique_ptr<AdventureStore> store;
    bool readOnly = false;
    Text description;
};

} // namespace Core
