#pragma once
// Writing a file over its place: the one way that the writers of a file the user names (the
// map's export, an adventure's text, a test report, the web release) put their bytes there.
// Each file is written whole to a spare beside its place (".NAME.XXXXXXXX.part", held as
// Format/SpareFiles.h holds a spare, synced to the disk) and only then renamed over it, so
// that a failure leaves what stood there whole. Nothing at the place is opened or followed:
// a link there is replaced as a link, and only a regular file or a link is replaced at all,
// never a device, a pipe or a folder. A file replaced keeps its permissions.
//
// Headless; failures carry the system's reason.

#include "Common/Result.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace FileReplacing {

// True when `a` and `b` are one file, whatever names or links lead to it (its device and
// inode); false when either is not there.
bool sameFile(const QString& a, const QString& b);

// Whether a command of a window may write the file `path` the user named while the adventure
// `adventure` is open (empty: none is): never over the adventure itself, whatever name or
// link leads to it, which a box under `title` says; otherwise as Prompts::mayReplace asks.
bool mayWriteOver(const QString& path, const QString& adventure, const QString& title);

enum class Outcome {
    Replaced,
    NotAFile,     // a folder, a device, a pipe or a socket stands at the place
    NotWritten,   // the spare could not be made or written (the place is left as it was)
    NotPlaced,    // the first rename failed: every place is left as it was
    PartlyPlaced, // a later rename failed: the files before it are in place, the others not
};

struct Report : Result<Outcome> {
    QString place; // the file that failed
    QString cause; // why, as a phrase: the system's reason, or what stands there
};

struct File {
    QString place;
    QByteArray bytes;
};

// Puts every file in its place, or (up to a rename that fails) none: all are written beside
// their places first. The spares that a killed run left beside these places go first.
Report replaceTogether(const QList<File>& files);
Report replace(const QString& place, const QByteArray& bytes);

// Puts `spare`, a whole file that a step made beside `place` (a database built there, an
// outside tool's output), in its place: refused as replaceTogether refuses, a regular file's
// permissions kept. The spare stays where it was when this fails.
Report putInPlace(const QString& spare, const QString& place);

// The names of the spares that replacing the file `fileName` makes beside it, as a pattern
// for SpareFiles::sweep.
QString sparePattern(const QString& fileName);

} // namespace FileReplacing
