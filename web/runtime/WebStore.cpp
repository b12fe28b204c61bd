/*
 * Serves the adventure's tables and saved games to the engine. WebStore::read finds the table and
 * lists its row indices in stored order. It then reorders them by the requested column with an
 * SQL-like ranking of values, cuts them to the limit and maps the requested column names to
 * indices. A WebCursor then walks that list one row at a time. The cursor holds the adventure's
 * shared pointer, so the table reference it keeps stays valid. Saved-game calls go through the
 * SavedGames pointer given at construction; MemorySavedGames matches names ignoring ASCII case.
 */
#include "web/runtime/WebStore.h"

#include "Core/VbError.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace Web {

namespace {

// The database engine's own failure, as the desktop's store reports it.
VbError providerError(const std::string& message)
{
    return VbError(VbError::ProviderError, Core::Text::fromUtf8(message));
}

// SQL's order of stored values: Null first, then numbers by value, then texts by their code
// points, then bytes.
int rankOf(const AdventureData::Value& v)
{
    switch (v.kind) {
    case AdventureData::Value::Kind::Null: return 0;
    // Integer and Real share one rank, so a mixed column orders by value: Integer 3 against Real
    // 2.5 is rank 1 on both sides and compareNumbers returns 1.
    case AdventureData::Value::Kind::Integer:
    case AdventureData::Value::Kind::Real: return 1;
    case AdventureData::Value::Kind::Text: return 2;
    case AdventureData::Value::Kind::Blob: return 3;
    }
    // Reached only for a kind outside the enumeration, which then ranks as Null.
    return 0;
}

int compareNumbers(const AdventureData::Value& a, const AdventureData::Value& b)
{
    using Kind = AdventureData::Value::Kind;
    // Two integers compare exactly; above 2^53 the double conversion below could make distinct
    // values equal.
    if (a.kind == Kind::Integer && b.kind == Kind::Integer)
        return a.integer < b.integer ? -1 : a.integer > b.integer ? 1 : 0;
    const double x = a.kind == Kind::Integer ? double(a.integer) : a.real;
    const double y = b.kind == Kind::Integer ? double(b.integer) : b.real;
    // A NaN is never stored by SQL (it becomes Null); it sorts first here, as Null does.
    if (x != x || y != y)
        return (x != x) == (y != y) ? 0 : (x != x) ? -1 : 1;
    return x < y ? -1 : x > y ? 1 : 0;
}

int compareValues(const AdventureData::Value& a, const AdventureData::Value& b)
{
    const int ra = rankOf(a), rb = rankOf(b);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    switch (ra) {
    case 1: return compareNumbers(a, b);
    case 2: {
        // UTF-8 byte order matches code point order, so characters beyond the basic plane sort as
        // rankOf's comment says, where UTF-16 unit order would not.
        const std::string x = AdventureData::toUtf8(a.text), y = AdventureData::toUtf8(b.text);
        return x.compare(y) < 0 ? -1 : x == y ? 0 : 1;
    }
    // A blob that is a prefix of the other sorts first.
    case 3: return a.blob.compare(b.blob) < 0 ? -1 : a.blob == b.blob ? 0 : 1;
    default: return 0;
    }
}

class WebCursor : public Core::RowCursor {
public:
    WebCursor(std::shared_ptr<const AdventureData::Adventure> adventure, const AdventureData::Table& table,
              std::vector<std::size_t> rows, std::vector<int> columns)
        : m_adventure(std::move(adventure)), m_table(table), m_rows(std::move(rows)), m_columns(std::move(columns))
    {
    }

    bool next() override
    {
        // Once past the end the cursor stays there, so every later call also returns false.
        if (m_at >= m_rows.size())
            return false;
        // The first call lands on row 0 without advancing. With two rows the calls return true
        // (row 0), true (row 1), then false.
        if (m_started)
            ++m_at;
        m_started = true;
        return m_at < m_rows.size();
    }

    Core::Value value(int k) const override
    {
        // No current row exists before the first next() or after the last row.
        if (!m_started || m_at >= m_rows.size())
            throw VbError(VbError::EofOrBof, u"Either BOF or EOF is True, or the current record has been deleted. "
                                             u"Requested operation requires a current record.");
        // A negative column index marks a requested name the table lacks; read accepts it, and the
        // error arises only here, when that value is asked for.
        if (k < 0 || std::size_t(k) >= m_columns.size() || m_columns[std::size_t(k)] < 0)
            throw VbError::itemNotFound();
        const std::vector<AdventureData::Value>& row = m_table.rows[m_rows[m_at]];
        const std::size_t c = std::size_t(m_columns[std::size_t(k)]);
        // A stored row shorter than the table's columns also reports the item as missing.
        if (c >= row.size())
            throw VbError::itemNotFound();
        return WebStore::valueOf(row[c]);
    }

private:
    std::shared_ptr<const AdventureData::Adventure> m_adventure; // keeps m_table alive
    const AdventureData::Table& m_table;
    std::vector<std::size_t> m_rows;
    std::vector<int> m_columns;
    std::size_t m_at = 0;
    bool m_started = false;
};

bool sameAsciiFolded(char16_t a, char16_t b)
{
    // Only A to Z fold; accented and other letters keep their case.
    const auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; };
    return fold(a) == fold(b);
}

} // namespace

Core::Text foldedName(const Core::Text& name)
{
    Core::Text out = name;
    for (Core::Size i = 0; i < out.size(); ++i)
        if (out[i] >= u'A' && out[i] <= u'Z')
            out[i] = char16_t(out[i] - u'A' + u'a');
    return out;
}

// ---- MemorySavedGames ----

std::vector<Core::Text> MemorySavedGames::names()
{
    std::vector<Core::Text> out;
    out.reserve(m_games.size());
    for (const Core::SavedGame& g : m_games)
        out.push_back(g.name);
    return out;
}

namespace {
template <typename Games>
auto findGame(Games& games, const Core::Text& name)
{
    return std::find_if(games.begin(), games.end(), [&](const Core::SavedGame& g) {
        // Lengths are checked first because this std::equal reads as many units of name as g.name
        // has.
        return g.name.size() == name.size()
               && std::equal(g.name.begin(), g.name.end(), name.begin(), sameAsciiFolded);
    });
}
} // namespace

std::optional<Core::SavedGame> MemorySavedGames::read(const Core::Text& name)
{
    const auto it = findGame(m_games, name);
    if (it == m_games.end())
        return std::nullopt;
    return *it;
}

bool MemorySavedGames::contains(const Core::Text& name)
{
    return findGame(m_games, name) != m_games.end();
}

void MemorySavedGames::write(const Core::SavedGame& game)
{
    const auto it = findGame(m_games, game.name);
    if (it == m_games.end())
        m_games.push_back(game);
    else
        *it = game;
}

// ---- WebStore ----

WebStore::WebStore(std::shared_ptr<const AdventureData::Adventure> adventure, SavedGames* saved)
    : m_adventure(std::move(adventure)), m_saved(saved)
{
}

Core::Value WebStore::valueOf(const AdventureData::Value& v)
{
    switch (v.kind) {
    case AdventureData::Value::Kind::Null: return {};
    case AdventureData::Value::Kind::Integer: return static_cast<long long>(v.integer);
    case AdventureData::Value::Kind::Real: return v.real;
    case AdventureData::Value::Kind::Text: return Core::Text(v.text);
    // The desktop reads stored bytes as UTF-8 text.
    case AdventureData::Value::Kind::Blob: return Core::Text::fromUtf8(v.blob);
    }
    return {};
}

std::unique_ptr<Core::RowCursor> WebStore::read(const Core::TableRead& read)
{
    // A null adventure makes every read fail as a closed object.
    if (!m_adventure)
        throw VbError::objectClosed();
    const AdventureData::Table* table = m_adventure->table(read.table);
    if (!table)
        throw providerError(std::string("no such table: ") + read.table);

    std::vector<std::size_t> rows(table->rows.size());
    std::iota(rows.begin(), rows.end(), std::size_t(0));
    // No order, or "rowid" in any ASCII case such as "ROWID", keeps stored order and skips the
    // sort.
    const std::string_view order = read.order ? read.order : "rowid";
    if (order.size() != 5 || !std::equal(order.begin(), order.end(), "rowid", [](char a, char b) {
            // Only the order's letters are folded; the literal it is compared with is already
            // lowercase.
            return (a >= 'A' && a <= 'Z' ? char(a - 'A' + 'a') : a) == b;
        })) {
        const int by = table->column(order);
        if (by < 0)
            throw providerError("no such column: " + std::string(order));
        // Equal values keep their stored order; rows stored in order stay as they are.
        const auto before = [&](std::size_t a, std::size_t b) {
            const auto& ra = table->rows[a];
            const auto& rb = table->rows[b];
            static const AdventureData::Value null;
            // A row too short for the column counts as Null there and sorts first.
            const AdventureData::Value& x = std::size_t(by) < ra.size() ? ra[std::size_t(by)] : null;
            const AdventureData::Value& y = std::size_t(by) < rb.size() ? rb[std::size_t(by)] : null;
            return compareValues(x, y) < 0;
        };
        // The check avoids sorting data already in order; stable_sort keeps equal values in stored
        // order.
        if (!std::is_sorted(rows.begin(), rows.end(), before))
            std::stable_sort(rows.begin(), rows.end(), before);
    }
    // A negative limit means no limit; a limit of 0 leaves an empty cursor whose first next()
    // returns false.
    if (read.limit >= 0 && rows.size() > std::size_t(read.limit))
        rows.resize(std::size_t(read.limit));

    std::vector<int> columns;
    columns.reserve(read.columns.size());
    for (const char* c : read.columns)
        columns.push_back(table->column(c));
    return std::make_unique<WebCursor>(m_adventure, *table, std::move(rows), std::move(columns));
}

SavedGames& WebStore::saved()
{
    // Without a SavedGames every saved-game call fails as a closed object.
    if (!m_saved)
        throw VbError::objectClosed();
    return *m_saved;
}

std::vector<Core::Text> WebStore::savedNames()
{
    return saved().names();
}

std::optional<Core::SavedGame> WebStore::readSave(const Core::Text& name)
{
    return saved().read(name);
}

bool WebStore::containsSave(const Core::Text& name)
{
    return saved().contains(name);
}

void WebStore::writeSave(const Core::SavedGame& game)
{
    saved().write(game);
}

Core::Text WebStore::fingerprint()
{
    if (!m_adventure)
        throw VbError::objectClosed();
    // The fingerprint's bytes become text one character per byte.
    return Core::Text::fromLatin1(m_adventure->fingerprint);
}

} // namespace Web
