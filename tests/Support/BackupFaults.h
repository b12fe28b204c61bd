#pragma once
// Makes the backups of an adventure fail, for tests of the steps that must stop without one.

#include "Common/Format/Backups.h"
#include "Platform/Database/Connection.h"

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

// Overwrites the first 300 bytes of the page that holds the table's rows, as a failing disk
// might: the counts still read (through an index), but the table's page is broken. False when
// the file could not be changed.
inline bool damageTablePage(const QString& path, const QString& table)
{
    qint64 page = 0, pageSize = 0;
    {
        ConnectionPtr cn = Connection::openReadOnly(path);
        page = cn->scalar(QStringLiteral("SELECT rootpage FROM sqlite_schema WHERE type = 'table' AND name = ?"), {table})
                   .toLongLong();
        pageSize = cn->scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
        cn->Close();
    }
    QFile f(path);
    if (page < 2 || pageSize <= 0 || !f.open(QIODevice::ReadWrite) || !f.seek((page - 1) * pageSize))
        return false;
    return f.write(QByteArray(300, '\xa5')) == 300;
}

} // namespace TestSupport
