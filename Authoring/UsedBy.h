#pragma once
// What refers to a record: the entries that print a message, the exits and gotos that lead to
// a location and the objects that start there, the actions on an object, where a flag is set
// and tested, and the exits, entries and objects that use a vocabulary word. Action and exit texts
// are read as the engine reads them. No widgets; it changes nothing in the database.

#include "Platform/Database/Connection.h"

#include <QList>
#include <QString>
#include <optional>

namespace UsedBy {

enum class Kind { Message, Location, Object, Flag, Word };

// The kind of the records of a table that something can refer to; none for the others.
std::optional<Kind> kindOfTable(const QString& table);

// One referring record: its kind as the catalogue names it, its table and rowid (for opening
// its editor), its number, and how it refers ("message 4", "exit u 3", "starts there").
struct Reference {
    QString kind;
    QString table;
    qint64 rowid = 0;
    QString number;
    QString how;
};

// Every reference to the record numbered `number` of `kind`, table by table in stored order.
// Throws what the database layer throws.
QList<Reference> find(Connection& cn, Kind kind, qint64 number);

// What the engine itself does to a flag at the start of every turn, whatever the actions do
// ("the engine counts it down by 1 every turn while it is above 0"): such a flag does not
// keep what an action sets. Empty for the flags it leaves alone from turn to turn.
QString engineChange(qint64 flag);
// The line that says so about a flag ("Flag 10 does not keep what an action sets: ..."), or
// empty.
QString engineChangeLine(qint64 flag);

} // namespace UsedBy
