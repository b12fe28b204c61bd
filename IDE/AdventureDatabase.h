#pragma once
// The main window's side of the adventure database: making a new adventure file and its
// tables, and the members that name the open adventure.

#include "Platform/Database/Catalog.h"
#include "Platform/Database/Connection.h"

#include <QString>
#include <functional>

class AdventureDatabase {
public:
    // Full path of the open adventure; "" while none is open.
    QString sAdventureFile;
    // The connection text of the open adventure (it carries no password).
    QString sConnect;
    // The main window has an open connection in cnAdventure.
    bool bConnectionOpen = false;
    // The current creation or import does not go ahead.
    bool bCancelled = false;

    // Makes a new, empty adventure at sFile and opens it in cnAdventure. On success the new
    // file holds the eleven tables and sAdventureFile and sConnect name it. When the user
    // declines to overwrite, or anything fails, bCancelled is set and the previously open
    // adventure stays open and untouched.
    // `fill`, when given, writes the first rows inside the same transaction; the new file
    // is kept only when it ran to its end without an abort (it sets bCancelled on abort).
    void CreateNewMDB(const QString& sFile, short iEngineType, const std::function<void(Connection&)>& fill = {});

    // Runs the statements that create the tables and their indexes, after letting the
    // columns that take the empty text accept it. Sets bCancelled when aborted.
    void CreateNewTables(Connection& cn);

    void SetAllowZeroLength(Catalog& cat, const QString& sTable, const QString& sColumn, bool bValue);

    // The standard content of a new adventure, one step per row. An abort sets bCancelled
    // and leaves the rest unwritten; the caller then discards the whole new file.
    void LoadStandardVocab(Connection& cn);
    void LoadStandardSysMessages(Connection& cn);
    void LoadStandardObjects(Connection& cn);
    void LoadStandardEvents(Connection& cn);
    // All four, in the order a new adventure gets them; stops at the first abort.
    void LoadStandardContent(Connection& cn);

    // The settings row that every new adventure starts from, with a carry limit of the
    // caller's (the listing importer passes the listing's own).
    static QString settingsRowStatement();
    static QVariantList settingsRowValues(const QVariant& carryLimit);

    // The creating statements, one per table and one per index, in the order they run.
    static const QStringList& tableStatements();
    // The columns that accept the empty text, as (table, column).
    static const QList<QPair<QString, QString>>& zeroLengthColumns();
};
