/*
 * Turns a password into a "scheme$iterations$salt$hash" string using PBKDF2-SHA256 and a fresh
 * random salt. It checks typed text by deriving again with the stored salt and iteration count. A
 * stored value not in that form is compared byte for byte.
 */
#include "Common/Format/AdventurePassword.h"

#include "Common/Format/Pbkdf2.h"
#include "Platform/Database/QtVbError.h"

#include <QStringList>

namespace AdventurePassword {

namespace {
const QString Scheme = QStringLiteral("pbkdf2-sha256");
constexpr int Iterations = 20000;
constexpr int MaxIterations = 1000000;
} // namespace

QString storedForm(const QString& password)
{
    // size() counts UTF-16 code units, not characters.
    if (password.isEmpty() || password.size() > MaxLength)
        throw VbError(VbError::ProviderError,
                      QStringLiteral("The adventure password must have 1 to %1 characters.").arg(MaxLength));
    const QByteArray salt = Pbkdf2::randomSalt();
    // Gives "pbkdf2-sha256$20000$" followed by the base64 salt, a '$' and the base64 hash.
    return QStringList{Scheme, QString::number(Iterations), QString::fromLatin1(salt.toBase64()),
                       QString::fromLatin1(Pbkdf2::derive(password, salt, Iterations).toBase64())}
        .join(u'$');
}

bool matches(const QString& stored, const QString& typed)
{
    const QStringList parts = stored.split(u'$');
    if (parts.size() == 4 && parts.at(0) == Scheme) {
        bool ok = false;
        const int iterations = parts.at(1).toInt(&ok);
        // An out-of-range count is refused outright rather than compared as plain text, which
        // bounds the work one stored value can demand.
        if (!ok || iterations < 1 || iterations > MaxIterations)
            return false;
        const QByteArray salt = QByteArray::fromBase64(parts.at(2).toLatin1());
        const QByteArray hash = QByteArray::fromBase64(parts.at(3).toLatin1());
        return Pbkdf2::sameBytes(Pbkdf2::derive(typed, salt, iterations), hash);
    }
    return Pbkdf2::sameBytes(stored.toUtf8(), typed.toUtf8());
}

} // namespace AdventurePassword
