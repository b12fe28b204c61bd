#include "Common/Format/Pbkdf2.h"

#include "Platform/Database/QtVbError.h"

#include <QRandomGenerator>

#include <openssl/evp.h>

namespace Pbkdf2 {

QByteArray derive(const QString& secret, const QByteArray& salt, int iterations)
{
    // libcrypto's derivation gives the same bytes as the textbook loop, several times faster.
    // Fewer than one round has always meant one.
    const QByteArray key = secret.toUtf8();
    QByteArray out(32, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(key.constData(), int(key.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                          int(salt.size()), qMax(1, iterations), EVP_sha256(), int(out.size()),
                          reinterpret_cast<unsigned char*>(out.data()))
        != 1)
        throw VbError(VbError::ProviderError, QStringLiteral("The password could not be checked."));
    return out;
}

QByteArray randomSalt(int bytes)
{
    QByteArray salt(qMax(4, bytes) / 4 * 4, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), salt.size() / 4);
    return salt;
}

bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace Pbkdf2
