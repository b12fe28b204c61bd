#pragma once
// Where the programs find their own data files (the help page, the web runtime): an installed
// program in PREFIX/share/taleweave beside its PREFIX/bin, a program run from the build tree
// beside itself, where the build puts them. Found from the program's own folder, so an
// installation never depends on the build or source folder, and one moved whole still works.

#include <QString>

namespace DataFiles {

// PROGRAMDIR/../share/taleweave, cleaned.
QString installedFolder(const QString& programDir);

// Whether the program in `programDir` runs from an installation: its installed folder is there.
bool runsInstalled(const QString& programDir);

// The data file `name`: the installed one when it is there, else the one beside the program
// when that is there; when neither is, the place it should be (the installed one when its
// folder exists, as in an installation that lacks the file, else the one beside the program),
// for a message that names it.
QString find(const QString& name, const QString& programDir);
// The same for this program (QCoreApplication::applicationDirPath()).
QString find(const QString& name);

// Whether `path` (through any link) is a file of the installation's data folder: such a file
// belongs to the package and is never written, whoever runs the program.
bool isInstalled(const QString& path, const QString& programDir);
// The same for this program.
bool isInstalled(const QString& path);

// Puts `programDir` in the place of this program's folder (empty: the program's own again),
// for tests; returns the one it replaces.
QString setProgramDir(const QString& programDir);

} // namespace DataFiles
