#pragma once
// Play in a browser: the adventure's data for the page (`adventure.json`, read there by
// web/runtime/AdventureData.h, which describes the format) and the release folder that holds
// the page, its runtime and that data.

#include "Common/Result.h"
#include "Platform/Database/Connection.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace WebRelease {

// The tables the story engine's loader reads, in the order it reads them. The settings row
// goes without its password verifier; saved games and walkthroughs stay out.
QStringList tables();

// The adventure's data for the page. One read of each table, in stored order. Throws VbError
// when a table cannot be read.
QByteArray adventureJson(Connection& cn);
// The same for any `tables` of `cn` (each must exist), under the given name and fingerprint.
QByteArray tablesJson(Connection& cn, const QStringList& tables, const QString& name, const QString& fingerprint);

// The files a release writes, besides the runtime's: the page (titled with the adventure's
// name), its style, script and icon, and the adventure's data.
QStringList pageFiles();
// The runtime file the page loads (with its module taleweave-web.wasm when the runtime was
// built with one beside it).
inline constexpr const char* RuntimeFile = "taleweave-web.js";
// The runtime a release copies: TALEWEAVE_WEB_RUNTIME (environment) when set, else the one in
// share/taleweave/ of the program's install prefix, else the one beside the program (where
// make web puts it for the build's programs); Platform/DataFiles.h.
QString builtRuntime();

struct Options {
    QString runtime;          // the runtime to copy; empty: builtRuntime()
    bool fakeRuntime = false; // the page's test stand-in instead: only for testing the page
};

enum class Outcome { Released, NoRuntime, NotAFolder, Unreadable, WriteFailed };

// `reason` says what happened in a sentence to show, the release made as well as a failure.
struct Report : Result<Outcome> {
    QStringList written; // the file names written into the folder
};

// Writes the release into `folder` (made when missing; a file there is refused). Only the
// release's own files are written, all of them beside their places first and then renamed
// over them, so that a failure (a full disk, say, named in the reason) leaves the earlier
// release whole and no spare file behind; anything else in the folder stays. Nothing is
// written unless the whole release could be gathered.
Report release(Connection& cn, const QString& folder, const Options& options = {});

} // namespace WebRelease
