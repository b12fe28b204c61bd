#pragma once
// The adventure most tests start from: a new file with the standard content, then the test's
// own statements.

#include "Common/Format/AdventureSchema.h"
#include "Common/Format/StandardContent.h"
#include "Platform/Database/Connection.h"

#include <QString>
#include <QStringList>

namespace TestSupport {

// A new adventure with the standard content at `path`, then `sql` run on it in order, closed;
// its path, or "" when it could not be made.
inline QString seededAdventure(const QString& path, const QStringList& sql = {})
{
    const ConnectionPtr cn = AdventureSchema::createAdventure(path, &StandardContent::LoadStandardContent);
    if (!cn)
        return {};
    for (const QString& s : sql)
        cn->Execute(s);
    cn->Close();
    return path;
}

} // namespace TestSupport
