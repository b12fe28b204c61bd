#pragma once
// Adventure files: one SQLite database each, marked as a Taleweave adventure and carrying a
// salted one-way verifier of the database password, which both programs share as a setting.
// The files themselves are not encrypted.

#include "Platform/Database/Connection.h"

#include <QString>

namespace AdventureFile {

inline constexpr qint32 ApplicationId = 0x54574156; // "TWAV"

// The database password: TALEWEAVE_DATABASE_PASSWORD from the environment, else the default.
QString databasePassword();

// For a database error that says another program holds the file (it is busy or locked):
// throws VbError saying so, in the words opening uses. Returns for any other error.
void throwIfInUse(const QString& path, const DatabaseError& e);

// The connection text shown for an open adventure. It names the file and carries no password.
QString openText(const QString& path);

// Opens an existing adventure for reading and writing. Throws VbError, creating and changing
// nothing, when the file is missing, is locked by another program, is damaged or no database,
// cannot be written, is a database without our marks (only this one is "not a Taleweave
// adventure"), or was made with another database password. The database's own reason ends
// the description where it has one.
ConnectionPtr open(const QString& path);

// Opens an existing adventure for reading only, checked as open() checks it except that the
// file need not be writable: for work that only reads it (a release for the web). Nothing
// through the connection can change the file.
ConnectionPtr openForReading(const QString& path);

// An adventure opened to be played.
struct Opened {
    ConnectionPtr cn;
    bool readOnly = false; // the file cannot be written: nothing through `cn` changes it
};
// As open(), except that a file which reads but cannot be written (its permissions, a folder
// that refuses the database engine's journal) is opened for reading only instead of refused,
// and so is a file of the installation's data folder.
Opened openForPlaying(const QString& path);

// Makes a new database file (never over an existing path) and opens it. The file is not an
// adventure until stamp() has run on it.
ConnectionPtr create(const QString& path);

// Marks the database as an adventure and stores the password verifier; run it inside the
// transaction that builds the new adventure.
void stamp(Connection& cn);

// True when anything stands at the path: a file of any kind, hidden ones too, or a link.
bool exists(const QString& path);

// A name to propose for a new adventure: `wanted` itself when nothing stands there, else the
// first free one of "name 2.sk", "name 3.sk" ... in the same folder.
QString unusedPath(const QString& wanted);

// Deletes the file and the side files the database engine may have left beside it.
// Throws VbError when the file stays.
void remove(const QString& path);

} // namespace AdventureFile
