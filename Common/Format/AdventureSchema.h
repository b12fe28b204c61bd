#pragma once
// The adventure file format: the eleven tables and their indexes, and the making of a new,
// complete adventure file. No prompts of its own beyond the error box of each step, no
// globals: the caller decides what becomes of the new connection.

#include "Platform/Database/Catalog.h"
#include "Platform/Database/Connection.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

namespace AdventureSchema {

// What the author calls one record of `table`: "Location", "Status Entry", "Adventure
// Settings"; empty for a table that holds none of the author's records.
QString recordNoun(const QString& table);

// The creating statements, one per table and one per index, in the order they run.
const QStringList& tableStatements();
// The columns that accept the empty text, as (table, column).
const QList<QPair<QString, QString>>& zeroLengthColumns();

// The tables and their indexes as a catalog, the columns that take the empty text marked so:
// what CreateNewTables makes.
Catalog catalog();

// Runs the statements that create the tables and their indexes, after letting the columns
// that take the empty text accept it. False when the error box was answered Abort.
[[nodiscard]] bool CreateNewTables(Connection& cn);

void SetAllowZeroLength(Catalog& cat, const QString& sTable, const QString& sColumn, bool bValue);

// Makes a new adventure file at `path`: created exclusively, marked as an adventure, its
// tables made and `fill` (when given) run, all in one transaction. `fill` returns false to
// abandon the file. Failures ask the error box under "CreateNewMDB" (and the procedure that
// failed); Retry runs the step again, anything else gives up. Returns the open connection to
// the complete file, or nullptr, in which case no file is left at `path` (unless something
// already stood there, which is never touched).
ConnectionPtr createAdventure(const QString& path, const std::function<bool(Connection&)>& fill = {});
// The same for headless work, without a box: a failure throws VbError, and `fill` returning
// false gives nullptr; either way no file is left at `path` (unless something already stood
// there, which is never touched).
ConnectionPtr buildAdventure(const QString& path, const std::function<bool(Connection&)>& fill);

} // namespace AdventureSchema
