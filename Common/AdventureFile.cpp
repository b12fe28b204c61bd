/*
 * Opens, creates and deletes adventure files, which are SQLite databases marked with an
 * application id and a TaleweaveFile row of salt, verifier and iterations. open reads these marks,
 * turns any provider error on the way into "not a Taleweave adventure", and then derives the
 * verifier again from the database password and compares it. stamp writes the same marks into a
 * newly created database.
 */
#include "Common/AdventureFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace AdventureFile {

namespace {

constexpr int DefaultIterations = 4096;
// Opening checks iterations against this bound before deriving, which caps the work one open can
// do.
constexpr int MaxIterations = 1000000; // a damaged file must not make an open take forever

// PBKDF2-HMAC-SHA256, one block.
QByteArray deriveVerifier(const QString& password, const QByteArray& salt, int iterations)
{
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password.toUtf8());
    mac.addData(salt);
    // PBKDF2 appends the four-byte index of the block to the salt, and only block 1 is computed,
    // so the result is one SHA-256 length of 32 bytes.
    mac.addData(QByteArray::fromHex("00000001"));
    QByteArray u = mac.result();
    QByteArray t = u;
    // Each round hashes the previous one and folds it into t with XOR; with 1 iteration the loop
    // never runs and t equals the first round.
    for (int i = 1; i < iterations; ++i) {
        // reset clears the data fed in but keeps the password key, so every round is an HMAC under
        // the same key.
        mac.reset();
        mac.addData(u);
        u = mac.result();
        for (qsizetype k = 0; k < t.size(); ++k)
            t[k] = char(t[k] ^ u[k]);
    }
    return t;
}

bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    // Every byte is visited whatever the first difference is, and the differences are ORed
    // together, so a single unequal bit gives false.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

[[noreturn]] void notAnAdventure(const QString& path)
{
    throw VbError(VbError::ProviderError,
                  QStringLiteral("Unrecognized database format '%1'. The file is not a Taleweave adventure.").arg(path));
}

} // namespace

QString databasePassword()
{
    const QByteArray fromEnv = qgetenv("TALEWEAVE_DATABASE_PASSWORD");
    return fromEnv.isEmpty() ? QStringLiteral("TidesRunSlow") : QString::fromUtf8(fromEnv);
}

QString openText(const QString& path)
{
    return QStringLiteral("Provider=SQLite;Data Source=") + path + QStringLiteral(";");
}

ConnectionPtr open(const QString& path)
{
    ConnectionPtr cn = Connection::open(path);
    QByteArray salt, verifier;
    qint64 iterations = 0;
    try {
        if (cn->scalar(QStringLiteral("PRAGMA application_id")).toInt() != ApplicationId)
            notAnAdventure(path);
        QSqlQuery q = cn->run(QStringLiteral("SELECT salt, verifier, iterations FROM TaleweaveFile"));
        if (!q.next())
            notAnAdventure(path);
        salt = q.value(0).toByteArray();
        verifier = q.value(1).toByteArray();
        iterations = q.value(2).toLongLong();
    } catch (const VbError& e) {
        // Other error numbers are passed on unchanged; only provider errors mean the file is not
        // an adventure.
        if (e.number != VbError::ProviderError)
            throw;
        notAnAdventure(path); // not a database at all, or one without our marks
    }
    // A null or missing iterations value reads as 0 and is rejected here, before any derivation
    // runs.
    if (iterations < 1 || iterations > MaxIterations || salt.isEmpty())
        notAnAdventure(path);
    if (!sameBytes(deriveVerifier(databasePassword(), salt, int(iterations)), verifier))
        throw VbError(VbError::InvalidPassword,
                      QStringLiteral("Not a valid password. '%1' was made with another database password "
                                     "(setting TALEWEAVE_DATABASE_PASSWORD).").arg(path));
    return cn;
}

ConnectionPtr create(const QString& path)
{
    return Connection::create(path);
}

void stamp(Connection& cn)
{
    QByteArray salt(16, Qt::Uninitialized);
    // The 16 bytes are filled as four 32-bit words, which covers the salt exactly.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), salt.size() / 4);
    cn.Execute(QStringLiteral("PRAGMA application_id = %1").arg(ApplicationId));
    cn.Execute(QStringLiteral(
        "CREATE TABLE TaleweaveFile (salt BLOB NOT NULL, verifier BLOB NOT NULL, iterations INTEGER NOT NULL) STRICT"));
    cn.Execute(QStringLiteral("INSERT INTO TaleweaveFile (salt, verifier, iterations) VALUES (?, ?, ?)"),
               {salt, deriveVerifier(databasePassword(), salt, DefaultIterations), DefaultIterations});
}

bool exists(const QString& path)
{
    const QFileInfo info(path);
    // isSymLink also counts a link whose target is missing, which exists() reports as absent.
    return info.exists() || info.isSymLink();
}

void remove(const QString& path)
{
    if (exists(path) && !QFile::remove(path)) {
        throw VbError(VbError::PermissionDenied,
                      QStringLiteral("Permission denied: '%1' could not be deleted.").arg(path));
    }
    // The side files are removed without checking the result, since they may not be there at all.
    for (const char* side : {"-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(side));
}

} // namespace AdventureFile
