#pragma once
// The adventure text's sections and fields: one section for each table the text holds, its
// fields the table's columns with what each takes, as the adventure's schema and the
// walkthroughs' store define them. Shared by the writer and the reader of the text.

#include "Platform/Database/Connection.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <limits>

namespace AdventureText {

inline constexpr char FormatKey[] = "taleweave-adventure";
inline constexpr char FormatVersion[] = "1";
// Far beyond the largest adventure (whose text is under 1 MB); the parser counts its place in
// the text in an int, and needs several times the text's size to read it.
inline constexpr qsizetype MaxTextSize = qsizetype(1) << 28;
// The names at the top of the text beside the sections.
inline constexpr char CountersName[] = "counters";
inline constexpr char HandWrittenName[] = "hand-written";
inline constexpr char RecordCountsName[] = "record-counts";

inline constexpr qint64 Int32Min = std::numeric_limits<qint32>::min();
inline constexpr qint64 Int32Max = std::numeric_limits<qint32>::max();
inline constexpr qint64 Int64Min = std::numeric_limits<qint64>::min();
inline constexpr qint64 Int64Max = std::numeric_limits<qint64>::max();

// One field of a record: a column, with what the column holds.
struct Field {
    QString name;
    bool integer = false;
    qint64 min = 0;
    qint64 max = 0;
    int maxLength = -1; // in characters; -1 when any length
    bool notNull = false;
    bool nonEmpty = false;
    QStringList oneOf; // when not empty, the only texts the column takes
};

enum class Presence { Always, SavedGames, WhenStored };

// One section of the text: the rows of one table.
struct Section {
    QByteArray name; // in the text
    QString table;
    QString orderBy;
    Presence presence = Presence::Always;
    // For a table of its own (Presence::WhenStored): makes it, when missing, before its first row.
    void (*ensure)(Connection&) = nullptr;
    QList<Field> fields;
    QString selectSql;
    QString insertSql;
    QList<QByteArray> keys; // each field's line up to its value, as the export writes it
};

// Every section, in the order the text holds them.
const QList<Section>& sections();
// The section of that name in the text, or nullptr.
const Section* sectionNamed(const QByteArray& name);
// The tables whose numbers the database counts; their next numbers stand under `counters`.
const QStringList& counterTables();
bool hasTable(Connection& cn, const QString& table);

} // namespace AdventureText
