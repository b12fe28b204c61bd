#pragma once
// Undo and redo of the author's changes to the open adventure, one step per command ("Edit
// Location 3", "Replace (7 records)"). A step is a changeset of SQLite's session extension,
// kept in memory only: nothing of the history is ever written to the file.
//
// How a step is taken:
// - While a command runs (begin()/end(), or record()), a session on the main database records
//   every table with a declared key, tables the command creates too.
// - Most of the adventure's tables have no declared key (their numbers are UNIQUE indexes, the
//   vocabulary and the settings row have none at all), and the session of the SQLite we link
//   (Debian's 3.40) records nothing of such tables. For those the history copies each table as
//   it stood when the command began into a private in-memory database, keyed by its rowid
//   (and by its number, loc_id and the like, where it has one, so that every change names its
//   record), and SQLite's diff (sqlite3session_diff) of that copy against the table afterwards
//   gives their part of the step, the rowid first, much as a later SQLite's session gives such
//   tables. Only the tables the command touched are compared.
// - A command that puts a whole file in place of the adventure (a restore of a backup, "New
//   Adventure from Text..." over the open file) is recorded by recordReplacement() from a full
//   copy of the file before it and the file after, the same way, for every table.
//
// How a step is applied: undo() applies the inverted changeset, redo() the changeset, each in
// one transaction on the connection. SQLite 3.40's own apply takes no rowid-keyed changes, so
// the history applies every row itself, through the connection's statements (which the
// statement hook sees), by SQLite's rules: a change that no longer applies cleanly is never
// forced. When the row it expects was changed since (texts compared exactly, case and all), is
// gone, or another record stands where it would go, nothing changes and the report names that
// record. A failure on the way rolls everything back.
//
// What a step leaves alone: AUTOINCREMENT counters (sqlite_sequence) are no part of it, so an
// undo never lowers one: a number once handed out is not handed out again, as after a delete.
// A table a command created stays after its undo, empty. A step never applies to another file:
// the history works through the connection it is bound to, and keeps its steps across a reopen
// only when the file is the same one, unchanged since.
//
// Headless; every call reports through Report (Common/Result.h) and shows nothing.

#include "Common/Result.h"
#include "Platform/Database/Connection.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>

class EditHistory {
public:
    enum class Outcome {
        Done,     // the command was recorded (or changed nothing), the step undone or redone
        Nothing,  // there is no step to undo or redo
        Conflict, // a record stands in the way (Report::record); nothing was changed
        Failed,   // the file could not be read or written; nothing was changed
        NotKept,  // the command's changes stand but cannot be undone; the history was dropped
        NotNow,   // no adventure is open, or a command or a transaction is under way
    };

    // The record that stands in the way of an undo or a redo: its table, and what names it
    // there (its key, or its number column, or its rowid for a table that has neither).
    struct Record {
        QString table;
        QStringList columns;
        QVariantList values;
        // The record as the author knows it, "Location 3", "Adventure Settings"; a record
        // named otherwise by its table and columns, "Walkthroughs (name 'Start')"; "" when
        // there is no record.
        QString text() const;
    };

    struct Report : Result<Outcome> {
        QString label; // the command recorded, undone or redone
        int rows = 0;  // its row changes (a record that took another number counts twice)
        Record record; // Conflict: the record in the way
    };

    // The oldest steps go once there are more, or once the steps hold more bytes; the newest
    // step is always kept.
    static constexpr int MaxSteps = 100;
    static constexpr qsizetype MaxBytes = qsizetype(256) * 1024 * 1024;

    EditHistory();
    ~EditHistory();
    EditHistory(const EditHistory&) = delete;
    EditHistory& operator=(const EditHistory&) = delete;

    // Binds the history to the adventure open on `cn`. Its steps are kept when `cn` is on the
    // same file as before and the file is unchanged since the history last changed it (the
    // adventure closed and opened again, as after an import); otherwise it starts empty.
    // Returns whether the steps were kept. No command may be recording.
    bool bind(const ConnectionPtr& cn);
    // Drops every step; the binding stays.
    void clear();
    // Drops every step and the binding: no adventure is open.
    void release();
    ConnectionPtr connection() const;

    // Starts recording a command: everything changed through the bound connection until end()
    // is one step. No transaction may be open. A begin() inside a recording command only
    // nests: the outer command is the step. When the command cannot be recorded the history is
    // dropped (the change about to be made could not be undone, nor anything before it) and
    // the report says why; the command should go on all the same.
    Report begin(const QString& label);
    // Ends the command: its changes become a step, unless there were none (then the history is
    // as it was, its redo steps too). A new step drops the redo steps. NotKept when the
    // changes could not be taken (another connection wrote to the file meanwhile, a table
    // was dropped or changed shape, the connection was closed, a transaction is still open).
    Report end();
    bool recording() const;
    // begin(), `work`, end(). When `work` throws, what it changed is still the step, and the
    // exception goes on to the caller.
    Report record(const QString& label, const std::function<void()>& work);

    // Records a command that put a whole file in place of the adventure's: `beforePath` is a
    // full copy of the adventure as it was before (a backup: Backups::take, takeOfFile), `cn`
    // the adventure reopened afterwards. The steps before it are kept when `cn` is on the file
    // the history is for; they apply again once this one is undone. A table the copy has and
    // the new file lacks is made again in the file, empty, so that the undo has somewhere to
    // put its rows. No transaction may be open.
    Report recordReplacement(const QString& label, const ConnectionPtr& cn, const QString& beforePath);

    Report undo();
    Report redo();
    // Drops the step the next undo (true) or redo would make, without applying it: after it
    // was refused, so that the steps behind it can be reached. False when there is none.
    bool drop(bool undoStep);

    bool canUndo() const;
    bool canRedo() const;
    // The labels for the menu: the step the next undo or redo would make, "" for none.
    QString undoLabel() const;
    QString redoLabel() const;
    int undoSteps() const;
    int redoSteps() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
