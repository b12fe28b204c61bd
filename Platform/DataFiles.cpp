/*
 * Finds the program's data files either in an installed share folder beside its bin folder or
 * beside the program itself, and tells whether a path lies inside that installed folder. Each
 * function taking no programDir uses the program's own folder, unless setProgramDir() has put
 * another in its place.
 */
#include "Platform/DataFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <utility>

namespace DataFiles {

QString installedFolder(const QString& programDir)
{
    return QDir::cleanPath(programDir + QStringLiteral("/../share/taleweave"));
}

bool runsInstalled(const QString& programDir)
{
    return QFileInfo(installedFolder(programDir)).isDir();
}

QString find(const QString& name, const QString& programDir)
{
    const QString folder = installedFolder(programDir);
    const QString installed = folder + QLatin1Char('/') + name;
    const QString beside = QDir::cleanPath(programDir + QLatin1Char('/') + name);
    if (QFileInfo(installed).isFile())
        return installed;
    if (QFileInfo(beside).isFile())
        return beside;
    // When neither file exists, the presence of the installed folder decides which path is named.
    return runsInstalled(programDir) ? installed : beside;
}

namespace {

// Empty means QCoreApplication::applicationDirPath() is used; setProgramDir() swaps it and returns
// the old one.
QString programDirInstead;

QString programDir()
{
    return programDirInstead.isEmpty() ? QCoreApplication::applicationDirPath() : programDirInstead;
}

} // namespace

QString find(const QString& name)
{
    return find(name, programDir());
}

bool isInstalled(const QString& path, const QString& programDir)
{
    // Both sides without links, so that another name for the file is known too.
    const QString folder = QFileInfo(installedFolder(programDir)).canonicalFilePath();
    const QString file = QFileInfo(path).canonicalFilePath();
    // canonicalFilePath() is empty for a path that does not exist, so a missing file or folder
    // never counts. The appended '/' keeps out the folder itself and any sibling whose name merely
    // begins the same.
    return !folder.isEmpty() && !file.isEmpty() && file.startsWith(folder + QLatin1Char('/'));
}

bool isInstalled(const QString& path)
{
    return isInstalled(path, programDir());
}

QString setProgramDir(const QString& dir)
{
    return std::exchange(programDirInstead, dir);
}

} // namespace DataFiles
