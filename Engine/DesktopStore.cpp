#include "Engine/DesktopStore.h"

#include "Common/Format/AdventureFingerprint.h"
#include "Common/StepRunner.h"
#include "Platform/QtText.h"
#include "Core/StoryEngine.h"

#include <sqlite3.h>

#include <QStringList>

namespace {

// A read of whole tables straight from SQLite's handle: QtSql's cost per value would be most
// of a load. Texts are read as QtSql reads them, in UTF-16 as SQLite converts them.
class DesktopCursor : public Core::RowCursor {
public:
    DesktopCursor(sqlite3* db, const QByteArray& sql, int limit) : m_db(db)
    {
        if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &m_statement, nullptr) != SQLITE_OK)
            fail();
        if (limit >= 0 && sqlite3_bind_int(m_statement, 1, limit) != SQLITE_OK)
            fail();
    }
    ~DesktopCursor() override { sqlite3_finalize(m_statement); }
    DesktopCursor(const DesktopCursor&) = delete;
    DesktopCursor& operator=(const DesktopCursor&) = delete;

    // The read's columns found once among the statement's own (names ignore case); -1 where
    // it has none of that name.
    void find(const std::vector<const char*>& columns)
    {
        const int count = sqlite3_column_count(m_statement);
        m_index.reserve(columns.size());
        for (const char* c : columns) {
            int found = -1;
            for (int i = 0; i < count && found < 0; ++i)
                if (sqlite3_stricmp(sqlite3_column_name(m_statement, i), c) == 0)
                    found = i;
            m_index.push_back(found);
        }
    }

    bool next() override
    {
        const int rc = sqlite3_step(m_statement);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            fail();
        return false;
    }

    Core::Value value(int k) const override
    {
        const int i = m_index[std::size_t(k)];
        if (i < 0)
            throw VbError::itemNotFound();
        switch (sqlite3_column_type(m_statement, i)) {
        case SQLITE_NULL:
            return {};
        case SQLITE_INTEGER:
            return static_cast<long long>(sqlite3_column_int64(m_statement, i));
        case SQLITE_FLOAT:
            return sqlite3_column_double(m_statement, i);
        case SQLITE_BLOB: {
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(m_statement, i));
            return Core::Text::fromUtf8(std::string_view(bytes ? bytes : "", std::size_t(sqlite3_column_bytes(m_statement, i))));
        }
        default: {
            const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(m_statement, i));
            const int bytes = sqlite3_column_bytes16(m_statement, i);
            return Core::Text(text ? text : u"", bytes / 2);
        }
        }
    }

private:
    [[noreturn]] void fail() const
    {
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(m_db)), sqlite3_errcode(m_db) & 0xff);
    }

    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
    std::vector<int> m_index;
};

} // namespace

DesktopStore::DesktopStore(ConnectionPtr cn, Saves saves) : m_cn(std::move(cn)), m_saves(saves) {}

DesktopStore::DesktopStore(ConnectionPtr cn, SavedGameStore saved)
    : m_cn(std::move(cn)), m_saves(saved.perUser() ? Saves::PerUser : Saves::InAdventure), m_saved(std::move(saved)),
      m_savedGiven(true)
{
}

ConnectionPtr DesktopStore::connectionOf(const StoryEngine& engine)
{
    const auto* store = dynamic_cast<const DesktopStore*>(engine.adventureStore());
    return store ? store->m_cn : ConnectionPtr();
}

QStringList DesktopStore::notesOf(StoryEngine& engine, const QStringList& names)
{
    QStringList notes;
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
    if (!StepRunner::quietly("the notes are a courtesy beside names already listed; the chooser lists the names "
                             "without them",
                             note)
        || notes.size() != names.size())
        return QStringList();
    return notes;
}

std::unique_ptr<Core::RowCursor> DesktopStore::read(const Core::TableRead& read)
{
    if (!m_cn || !m_cn->isOpen())
        throw VbError::objectClosed();
    // The names are the program's own constants, never typed or listed text.
    QStringList columns;
    columns.reserve(qsizetype(read.columns.size()));
    for (const char* c : read.columns)
        columns << QString::fromLatin1(c);
    const QString tail = QStringLiteral(" FROM %1 ORDER BY %2%3")
                             .arg(QLatin1String(read.table), QLatin1String(read.order),
                                  read.limit >= 0 ? QStringLiteral(" LIMIT ?") : QString());
    auto* db = static_cast<sqlite3*>(m_cn->sqliteHandle());
    std::unique_ptr<DesktopCursor> cursor;
    try {
        cursor = std::make_unique<DesktopCursor>(
            db, (QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + tail).toUtf8(), read.limit);
    } catch (const VbError&) {
        // The whole rows instead: a missing column is then met where its value is asked for.
        cursor = std::make_unique<DesktopCursor>(db, (QStringLiteral("SELECT *") + tail).toUtf8(), read.limit);
    }
    cursor->find(read.columns);
    return cursor;
}

SavedGameStore& DesktopStore::savedGames()
{
    if (m_savedGiven)
        return *m_saved;
    if (!m_cn || !m_cn->isOpen())
        throw VbError::objectClosed();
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
    if (m_fingerprint.isEmpty()) {
        if (!m_cn || !m_cn->isOpen())
            throw VbError::objectClosed();
        m_fingerprint = Core::fromQString(AdventureFingerprint::of(*m_cn));
    }
    return m_fingerprint;
}
