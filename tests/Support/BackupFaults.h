#pragma once
// Makes the backups of an adventure fail, for tests of the steps that must stop without one.

#include "Common/Format/Backups.h"

#include <QFile>
#include <QString>

namespace TestSupport {

// A file stands where the backups folder of `adventure` would be made; false when it could
// not be written.
inline bool blockBackups(const QString& adventure)
{
    QFile f(Backups::folderOf(adventure));
    return f.open(QIODevice::WriteOnly) && f.write("in the way") > 0;
}

} // namespace TestSupport
