#include "Common/Format/Pbkdf2.h"

#include "Platform/Database/QtVbError.h"

#include <QLibrary>
#include <QRandomGenerator>

#include <openssl/evp.h>
#include <openssl/opensslv.h>

namespace Pbkdf2 {

namespace {

// libcrypto is loaded when a password is first derived, not with the program: binding its
// thousands of symbols was a noticeable part of the programs' start. The first file opened,
// whose check derives one, loads it, after the window is up.
struct Crypto {
    decltype(&PKCS5_PBKDF2_HMAC) pbkdf2 = nullptr;
    decltype(&EVP_sha256) sha256 = nullptr;
    QString error;
};

const Crypto& crypto()
{
    static const Crypto loaded = [] {
        Crypto c;
        QLibrary lib(QStringLiteral("crypto"), OPENSSL_VERSION_MAJOR);
        if (!lib.load()) {
            c.error = lib.errorString();
            return c;
        }
        // A QLibrary that goes does not unload: the functions stay for as long as the program runs.
        c.pbkdf2 = reinterpret_cast<decltype(c.pbkdf2)>(lib.resolve("PKCS5_PBKDF2_HMAC"));
        c.sha256 = reinterpret_cast<decltype(c.sha256)>(lib.resolve("EVP_sha256"));
        if (!c.pbkdf2 || !c.sha256)
            c.error = lib.errorString();
        return c;
    }();
    return loaded;
}

} // namespace

QByteArray derive(const QString& secret, const QByteArray& salt, int iterations)
{
    // libcrypto's derivation gives the same bytes as the textbook loop, several times faster.
    // Fewer than one round has always meant one.
    const Crypto& c = crypto();
    if (!c.pbkdf2 || !c.sha256)
        throw VbError(VbError::ProviderError,
                      QStringLiteral("The password could not be checked: libcrypto could not be loaded (%1).").arg(c.error));
    const QByteArray key = secret.toUtf8();
    QByteArray out(32, Qt::Uninitialized);
    if (c.pbkdf2(key.constData(), int(key.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                 int(salt.size()), qMax(1, iterations), c.sha256(), int(out.size()),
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
