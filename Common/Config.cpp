/*
 * Returns the web and mail addresses, each taken from its environment variable when that is set
 * and not empty, and from a built-in default otherwise.
 */
#include "Common/Config.h"

#include <QtGlobal>

namespace {
QString fromEnvironment(const char* name, const char* fallback)
{
    const QByteArray v = qgetenv(name);
    return v.isEmpty() ? QString::fromLatin1(fallback) : QString::fromUtf8(v);
}
} // namespace

namespace Config {

QString webAddress()
{
    return fromEnvironment("TALEWEAVE_WEB_ADDRESS", "https://taleweave.example.org/");
}

QString mailAddress()
{
    return fromEnvironment("TALEWEAVE_MAIL_ADDRESS", "authors@taleweave.example.org");
}

} // namespace Config
