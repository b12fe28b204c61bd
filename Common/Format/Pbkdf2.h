#pragma once
// Salted, slow one-way forms of secrets, compared in constant time.

#include <QByteArray>
#include <QString>

namespace Pbkdf2 {

// PBKDF2-HMAC-SHA256, one 32-byte block.
QByteArray derive(const QString& secret, const QByteArray& salt, int iterations);
QByteArray randomSalt(int bytes = 16);
bool sameBytes(const QByteArray& a, const QByteArray& b);

} // namespace Pbkdf2
