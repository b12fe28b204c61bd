#include "Platform/DataFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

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
    return runsInstalled(programDir) ? installed : beside;
}

QString find(const QString& name)
{
    return find(name, QCoreApplication::applicationDirPath());
}

} // namespace DataFiles
