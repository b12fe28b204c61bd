/*
 * Builds, once, the list of sections the adventure text holds, in the order the text writes them,
 * and ties each one to a table. A section's fields come from one of three places: the adventure
 * schema's catalog, the walkthrough store, or the fixed layout of the spelling tables. Each field
 * carries the checks the reader applies to it: its range, its length, whether it may be Null or
 * empty, and the values it allows. Each section also gets its SELECT and INSERT statements and the
 * key prefixes the export writes, all built up front. sectionNamed and the reader then look
 * sections up in that one static list.
 */
#include "TextFormat/TextFields.h"

#include "Common/Format/AdventureSchema.h"
#include "Common/Format/SpellingTables.h"
#include "Platform/Database/Catalog.h"
#include "TextFormat/AdventureText.h"
#include "Walkthrough/WalkthroughStore.h"

namespace AdventureText {

namespace {

// The min..max range is the one the reader's number check enforces; a value outside it is refused
// with both bounds named.
Field integerField(const QString& name, qint64 min, qint64 max, bool notNull)
{
    Field f;
    f.name = name;
    f.integer = true;
    f.min = min;
    f.max = max;
    f.notNull = notNull;
    return f;
}

// A maxLength of -1 means any length is accepted.
Field textField(const QString& name, bool notNull, int maxLength = -1)
{
    Field f;
    f.name = name;
    f.maxLength = maxLength;
    f.notNull = notNull;
    return f;
}

// The fields of one of the adventure's own tables, as its schema defines them.
QList<Field> schemaFields(const QString& table)
{
    // The catalog is built on the first call only. The primary lambda compares table and column
    // names without regard to case, and a primary-key column is marked notNull.
    static const Catalog catalog = AdventureSchema::catalog();
    const auto primary = [&](const QString& column) {
        for (const Catalog::Index& i : catalog.indexes())
            if (i.primary && i.table.compare(table, Qt::CaseInsensitive) == 0
                && i.column.compare(column, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    QList<Field> fields;
    for (const Catalog::Table& t : catalog.tables()) {
        // Table names match here with case, so a table name that the catalog spells differently
        // yields no fields.
        if (t.name != table)
            continue;
        for (const Catalog::Column& c : t.columns) {
            Field f;
            switch (c.type) {
            case Catalog::Column::Long:
                // A Long column is notNull only when it is a primary key; otherwise it may be ~.
                f = integerField(c.name, Int32Min, Int32Max, primary(c.name));
                break;
            case Catalog::Column::Counter:
                f = integerField(c.name, Int32Min, Int32Max, true);
                break;
            case Catalog::Column::Bit:
                f = integerField(c.name, 0, 1, true);
                break;
            case Catalog::Column::Text:
            case Catalog::Column::Memo:
                // Only Text columns carry the catalog size as a length limit; Memo takes any
                // length. nonEmpty turns an empty string into a refusal unless the column allows
                // zero length.
                f = textField(c.name, primary(c.name), c.type == Catalog::Column::Text ? c.size : -1);
                f.nonEmpty = !c.allowsZeroLength();
                break;
            case Catalog::Column::DateTime:
                // The database itself checks that it is a date.
                f = textField(c.name, false);
                break;
            }
            fields << f;
        }
    }
    return fields;
}

// The fields of one of the walkthroughs' tables, as their store defines them; none when the
// table is not one of theirs.
QList<Field> walkthroughFields(const QString& table)
{
    QList<Field> fields;
    for (const Walkthrough::Store::Table& t : Walkthrough::Store::tables()) {
        if (t.name != table)
            continue;
        for (const Walkthrough::Store::Column& c : t.columns) {
            Field f = c.integer ? integerField(c.name, c.min, c.max, c.notNull) : textField(c.name, c.notNull);
            f.oneOf = c.oneOf;
            fields << f;
        }
    }
    return fields;
}

// The fields of the adventure's own spelling tables, as SpellingTables makes them.
QList<Field> spellingFields(const QString& table)
{
    if (table == QLatin1String(SpellingTables::WordsTable)) {
        Field word = textField(QStringLiteral("adw_text"), true, SpellingTables::LongestWord);
        word.nonEmpty = true;
        // The words table takes the full 64-bit range for adw_id, and a non-empty word no longer
        // than SpellingTables::LongestWord.
        return {integerField(QStringLiteral("adw_id"), Int64Min, Int64Max, true), word};
    }
    // Any other table reaching here is the language table; its lng_id accepts only the value 1.
    return {integerField(QStringLiteral("lng_id"), 1, 1, true),
            textField(QStringLiteral("lng_name"), true, SpellingTables::LongestLanguage)};
}

} // namespace

const QList<Section>& sections()
{
    // Built once on the first call and never changed afterwards. The reader depends on this,
    // because it turns a Section pointer into an index by subtracting sections().constData().
    static const QList<Section> all = [] {
        struct Layout {
            const char* name;
            const char* table;
            const char* orderBy;
            Presence presence;
            void (*ensure)(Connection&) = nullptr;
        };
        // The vocabulary and the settings keep their stored order: the engine reads the words
        // in that order, and the first of two equal spellings is the one it finds.
        const Layout layouts[] = {
            {"settings", "Sys", "rowid", Presence::Always},
            {"locations", "Locations", "loc_id, rowid", Presence::Always},
            {"objects", "Objects", "obj_id, rowid", Presence::Always},
            {"messages", "Messages", "msg_id, rowid", Presence::Always},
            {"system-messages", "SysMsg", "sys_id, rowid", Presence::Always},
            {"vocabulary", "Words", "rowid", Presence::Always},
            {"events", "Events", "evt_id", Presence::Always},
            {"status", "Status", "evt_id", Presence::Always},
            {"walkthroughs", "Walkthroughs", "wlk_id", Presence::WhenStored, &Walkthrough::Store::ensureTables},
            {"walkthrough-steps", "WalkthroughSteps", "wlk_id, stp_no", Presence::WhenStored,
             &Walkthrough::Store::ensureTables},
            {"adventure-words", SpellingTables::WordsTable, "adw_id", Presence::WhenStored, &SpellingTables::ensureWords},
            {"adventure-language", SpellingTables::LanguageTable, "lng_id", Presence::WhenStored,
             &SpellingTables::ensureLanguage},
            {"saves", "Saves", "sav_id, rowid", Presence::SavedGames},
            {"saves-flags", "SavesFlags", "sav_id, rowid", Presence::SavedGames},
            {"saves-objects", "SavesObjects", "rowid", Presence::SavedGames},
        };
        QList<Section> list;
        for (const Layout& layout : layouts) {
            Section s;
            s.name = layout.name;
            s.table = QString::fromLatin1(layout.table);
            s.orderBy = QString::fromLatin1(layout.orderBy);
            s.presence = layout.presence;
            s.ensure = layout.ensure;
            // Tables without WhenStored take their fields from the schema. Among WhenStored
            // tables, a name starting with "walkthrough" goes to the store and anything else to
            // the spelling tables.
            s.fields = s.presence != Presence::WhenStored ? schemaFields(s.table)
                       : s.name.startsWith("walkthrough")  ? walkthroughFields(s.table)
                                                           : spellingFields(s.table);
            QStringList names;
            QStringList marks;
            for (const Field& f : s.fields) {
                names << f.name;
                marks << QStringLiteral("?");
            }
            for (int i = 0; i < s.fields.size(); ++i)
                s.keys << (i == 0 ? "  - " : "    ") + s.fields[i].name.toLatin1() + ": ";
            // SELECT and INSERT list the columns in field order, so a value's position in a row is
            // also its field index and its bind position.
            s.selectSql = QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                              .arg(names.join(QStringLiteral(", ")), s.table, s.orderBy);
            s.insertSql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(s.table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
            list << s;
        }
        return list;
    }();
    return all;
}

const QStringList& counterTables()
{
    static const QStringList tables = {QStringLiteral("Events"), QStringLiteral("Status")};
    return tables;
}
bool hasTable(Connection& cn, const QString& table)
{
    // The name is compared with NOCASE, so "events" finds the Events table.
    return cn.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                     {table})
               .toLongLong()
        > 0;
}

const Section* sectionNamed(const QByteArray& name)
{
    for (const Section& s : sections())
        if (s.name == name)
            return &s;
    // Returns nullptr for any name that is not a section, including counters, hand-written and
    // record-counts.
    return nullptr;
}

QByteArray formatLine()
{
    // Gives "taleweave-adventure: 1".
    return QByteArray(FormatKey) + ": " + FormatVersion;
}

} // namespace AdventureText
