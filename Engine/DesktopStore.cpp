/*
 * Serves an adventure file's table reads and saved games to the engine core over a SQLite
 * connection. read builds a SELECT from the read's constant names and falls back to SELECT * when
 * that statement cannot be prepared. It returns a DesktopCursor that maps each requested column to
 * its position once and converts values row by row. The saved-game store is either given at
 * construction or created on first request, per user or inside the adventure. Every saved-game
 * method goes through savedGames; the fingerprint is read once and kept.
 */
#include "Engine/DesktopStore.h"

#include "Common/Format/AdventureFingerprint.h"
#include "Common/StepRunner.h"
#include "Platform/QtText.h"
#include "Platform/Database/SqliteStatement.h"
#include "Core/StoryEngine.h"

#include <QByteArray>
#include <QStringList>

namespace {

// A read of whole tables straight from SQLite's handle: QtSql's cost per value would be most
// of a load. Texts are read as QtSql reads them, in UTF-16 as SQLite converts them.
class DesktopCursor : public Core::RowCursor {
public:
    // Preparing the statement may throw VbError, which read catches; a limit below 0 binds
    // nothing, matching a query built without LIMIT ?.
    DesktopCursor(Connection& cn, const QByteArray& sql, int limit) : m_statement(cn, sql)
    {
        if (limit >= 0)
            m_statement.bind(1, limit);
    }

    // The read's columns found once among the statement's own (names ignore case); -1 where
    // it has none of that name.
    void find(const std::vector<const char*>& columns)
    {
        const int count = m_statement.columnCount();
        m_index.reserve(columns.size());
        for (const char* c : columns) {
            int found = -1;
            // The first column whose name matches wins; the scan stops there.
            for (int i = 0; i < count && found < 0; ++i)
                if (qstricmp(m_statement.columnName(i), c) == 0)
                    found = i;
            m_index.push_back(found);
        }
    }

    bool next() override { return m_statement.step(); }

    Core::Value value(int k) const override
    {
        // k is the position within the columns given to find, so find must have run before any
        // value is read.
        const int i = m_index[std::size_t(k)];
        // A column the statement lacks is reported only when its value is asked for, as item not
        // found.
        if (i < 0)
            throw VbError::itemNotFound();
        switch (m_statement.type(i)) {
        case SqliteStatement::Type::Null:
            return {};
        case SqliteStatement::Type::Integer:
            return static_cast<long long>(m_statement.integer(i));
        case SqliteStatement::Type::Float:
            return m_statement.real(i);
        // Blob bytes are taken as UTF-8 and returned as text.
        case SqliteStatement::Type::Blob: {
            const QByteArrayView bytes = m_statement.blob(i);
            return Core::Text::fromUtf8(std::string_view(bytes.data(), std::size_t(bytes.size())));
        }
        // Text and every other type are read in SQLite's UTF-16 form.
        default: {
            const std::u16string_view text = m_statement.text16(i);
            return Core::Text(text.data(), Core::Size(text.size()));
        }
        }
    }

private:
    SqliteStatement m_statement;
    std::vector<int> m_index;
};

} // namespace

DesktopStore::DesktopStore(ConnectionPtr cn, Saves saves) : m_cn(std::move(cn)), m_saves(saves) {}

// A given store fixes m_saves from its own per-user mark, and m_savedGiven makes savedGames return
// it without checking the connection.
DesktopStore::DesktopStore(ConnectionPtr cn, SavedGameStore saved)
    : m_cn(std::move(cn)), m_saves(saved.perUser() ? Saves::PerUser : Saves::InAdventure), m_saved(std::move(saved)),
      m_savedGiven(true)
{
}

ConnectionPtr DesktopStore::connectionOf(const StoryEngine& engine)
{
    const auto* store = dynamic_cast<const DesktopStore*>(engine.adventureStore());
    // An engine whose store is absent or not a DesktopStore yields a null connection.
    return store ? store->m_cn : ConnectionPtr();
}

QStringList DesktopStore::notesOf(StoryEngine& engine, const QStringList& names)
{
    QStringList notes;
    // When the engine's store is not a DesktopStore, no notes are added, so the size check below
    // returns an empty list for any non-empty names.
    const auto note = [&] {
        auto* store = dynamic_cast<DesktopStore*>(&engine.store());
        if (!store)
            return;
        for (const QString& name : names) {
            switch (store->savedGames().originOf(name)) {
            case SavedGameStore::Origin::Own: notes << QString(); break;
            case SavedGameStore::Origin::Shipped: notes << QStringLiteral("read-only"); break;
            case SavedGameStore::Origin::OtherVersion: notes << QStringLiteral("another version"); break;
            }
        }
    };
    // The whole list is dropped when the quiet step fails or any name got no note, so notes never
    // misalign with names.
    if (!StepRunner::quietly("the notes are a courtesy beside names already listed; the chooser lists the names "
                             "without them",
                             note)
        || notes.size() != names.size())
        return QStringList();
    return notes;
}

std::unique_ptr<Core::RowCursor> DesktopStore::read(const Core::TableRead& read)
{
    // A missing or closed connection fails before any SQL is built.
    if (!m_cn || !m_cn->isOpen())
        throw VbError::objectClosed();
    // The names are the program's own constants, never typed or listed text.
    QStringList columns;
    columns.reserve(qsizetype(read.columns.size()));
    for (const char* c : read.columns)
        columns << QString::fromLatin1(c);
    // For columns a and b, table T, order a and limit 5, the query is "SELECT a, b FROM T ORDER BY
    // a LIMIT ?", and the cursor binds 5 to parameter 1.
    const QString tail = QStringLiteral(" FROM %1 ORDER BY %2%3")
                             .arg(QLatin1String(read.table), QLatin1String(read.order),
                                  read.limit >= 0 ? QStringLiteral(" LIMIT ?") : QString());
    std::unique_ptr<DesktopCursor> cursor;
    try {
        cursor = std::make_unique<DesktopCursor>(
            *m_cn, (QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + tail).toUtf8(), read.limit);
    } catch (const VbError&) {
        // The whole rows instead: a missing column is then met where its value is asked for.
        cursor = std::make_unique<DesktopCursor>(*m_cn, (QStringLiteral("SELECT *") + tail).toUtf8(), read.limit);
    }
    // find runs for both queries; under SELECT * the named columns are looked up among all of the
    // table's columns.
    cursor->find(read.columns);
    return cursor;
}

SavedGameStore& DesktopStore::savedGames()
{
    if (m_savedGiven)
        return *m_saved;
    if (!m_cn || !m_cn->isOpen())
        throw VbError::objectClosed();
    // The store is created once and reused, so a later change to m_saves has no effect. The
    // per-user store is keyed by the fingerprint, which requires the open connection checked
    // above.
    if (!m_saved) {
        // The saved games shipped inside the file are offered beside the player's own, and so
        // are those the player made with an earlier version of it.
        if (m_saves == Saves::PerUser)
            m_saved = SavedGameStore::perUser(SavedGameStore::perUserFile(), Core::toQString(fingerprint()),
                                              AdventureFingerprint::nameOf(*m_cn), m_cn);
        else
            m_saved = SavedGameStore::inAdventure(m_cn);
    }
    return *m_saved;
}

std::vector<Core::Text> DesktopStore::savedNames()
{
    std::vector<Core::Text> out;
    // Each saved-game call goes through savedGames, so a closed file throws VbError here.
    for (const QString& name : savedGames().names())
        out.push_back(Core::fromQString(name));
    return out;
}

std::optional<Core::SavedGame> DesktopStore::readSave(const Core::Text& name)
{
    return savedGames().read(Core::toQString(name));
}

bool DesktopStore::containsSave(const Core::Text& name)
{
    return savedGames().contains(Core::toQString(name));
}

std::optional<Core::Text> DesktopStore::restoreWarning(const Core::Text& name)
{
    const std::optional<QString> warning = savedGames().restoreWarning(Core::toQString(name));
    // No warning from the store passes through as no value.
    if (!warning)
        return std::nullopt;
    return Core::fromQString(*warning);
}

void DesktopStore::writeSave(const Core::SavedGame& game)
{
    savedGames().write(game);
}

Core::Text DesktopStore::fingerprint()
{
    // The cache is tested by emptiness, so the connection is needed only while no fingerprint has
    // been stored.
    if (m_fingerprint.isEmpty()) {
        if (!m_cn || !m_cn->isOpen())
            throw VbError::objectClosed();
        m_fingerprint = Core::fromQString(AdventureFingerprint::of(*m_cn));
    }
    return m_fingerprint;
}
