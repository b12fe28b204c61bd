#pragma once
// Copies of an adventure taken before a step that removes data, kept in a folder beside the
// file: "castle.sk" keeps its copies in "castle.backups/", one complete adventure file each,
// named by the time it was taken in UTC ("2026-12-16_06-47-12.sk", with "_2", "_3" ... for
// further copies in the same second) and, when known, by what it was taken before
// ("2026-12-16_06-47-12.import.sk"). Copies named by the time alone, as older programs made
// them, have no reason and list and restore as the others do. The newest `Kept` stay; older ones are removed as new ones come,
// but never the copy just made, whatever the clock says.
//
// Headless: results carry their outcome and its reason, and the window that started the step
// shows it.

#include "Common/Result.h"
#include "Platform/Database/Connection.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

namespace Backups {

inline constexpr int Kept = 20;

// NotTaken: no backup could be made; NotRestored: the backup was not put in place.
enum class Outcome { Done, NotTaken, NotRestored };

// A backup taken: its path when it was made.
struct Taken : Result<Outcome> {
    QString path;
};

// What a backup was taken before. The word of each stands in the backup's file name.
enum class Reason { Unknown, Import, Delete, Replace, Text, Restore };

// How a reason is shown ("before an import" ...); "" for none known.
QString reasonText(Reason reason);

struct Entry {
    QString path;
    QDateTime taken; // UTC
    Reason reason = Reason::Unknown;
    // The record counts; -1 each when the file could not be read as an adventure.
    int locations = -1, objects = -1, messages = -1, events = -1, status = -1, words = -1;
    bool damaged = false;
    // What is wrong with a damaged backup, as the file's read or check gave it.
    QString problem;
};

// The folder that holds the backups of the adventure at `adventurePath`.
QString folderOf(const QString& adventurePath);

// Copies the adventure open on `cn` (its file `adventurePath`) into its backups folder with
// SQLite's VACUUM INTO, then keeps it and the newest others up to `Kept`. A part-made copy
// that a killed run left in the folder is removed first. No transaction may be open on `cn`.
// Returns the backup's path, or NotTaken with the reason; nothing but a new backup (and the
// removal of the oldest) is ever written.
Taken take(Connection& cn, const QString& adventurePath, Reason reason = Reason::Unknown);

// The same for a file that is not open, such as one a step is about to replace: it is opened
// for reading only. A file that is no database cannot be backed up.
Taken takeOfFile(const QString& adventurePath, Reason reason = Reason::Unknown);

// The backups of the adventure, newest first. A file of the backups' names that does not read
// as an adventure, or fails SQLite's quick check, is listed as damaged; files of other names
// are left out.
QList<Entry> list(const QString& adventurePath);

// Puts the backup in place of the adventure: a copy is made beside the adventure and checked
// to open as one and to pass SQLite's integrity check, the adventure as it stands is backed
// up, then the copy is renamed over it,
// so the adventure is either the old file or the whole backup. No connection may be open on
// the adventure. A failure leaves the adventure unchanged: NotRestored with the reason, or
// NotTaken when the adventure as it stands could not be backed up. Done carries the path of
// that backup of the adventure as it stood ("" when there was no file to back up).
Taken restore(const QString& backupPath, const QString& adventurePath);

// The clock the backups are stamped with; tests set their own. An empty function puts the
// system clock back.
void setClock(std::function<QDateTime()> now);

} // namespace Backups
