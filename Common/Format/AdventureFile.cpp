#include "Common/Format/AdventureFile.h"

#include "Common/Format/Pbkdf2.h"
#include "Platform/DataFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace AdventureFile {

namespace {

constexpr int DefaultIterations = 4096;
constexpr int MaxIterations = 1000000; // a damaged file must not make an open take forever

[[noreturn]] void notAnAdventure(const QString& path)
{
    throw VbError(VbError::ProviderError,
                  QStringLiteral("Unrecognized database format '%1'. The file is not a Taleweave adventure.").arg(path));
}

// Why the database engine could not use the file, in its own words after ours. Only a
// statement that does not fit (a missing table or column) means the marks are missing.
[[noreturn]] void unusable(const QString& path, const DatabaseError& e)
{
    QString text;
    switch (e.code) {
    case DatabaseError::Error:
        notAnAdventure(path);
    case DatabaseError::Busy:
    case DatabaseError::Locked:
        AdventureFile::throwIfInUse(path, e);
        break;
    case DatabaseError::Corrupt:
    case DatabaseError::NotADatabase:
        text = QStringLiteral("Unrecognized database format '%1'. The file is damaged or is not a database file (%2).");
        break;
    case DatabaseError::ReadOnly:
        text = QStringLiteral("Could not use '%1'; the file or its folder cannot be written (%2).");
        break;
    default:
        text = QStringLiteral("Could not open '%1' (%2).");
        break;
    }
    throw VbError(VbError::ProviderError, text.arg(path, descriptionOf(e)));
}

} // namespace

void throwIfInUse(const QString& path, const DatabaseError& e)
{
    if (e.code == DatabaseError::Busy || e.code == DatabaseError::Locked)
        throw VbError(VbError::ProviderError,
                      QStringLiteral("Could not use '%1'; the file is in use by another program (%2).")
                          .arg(path, descriptionOf(e)));
}

QString databasePassword()
{
    const QByteArray fromEnv = qgetenv("TALEWEAVE_DATABASE_PASSWORD");
    return fromEnv.isEmpty() ? QStringLiteral("TidesRunSlow") : QString::fromUtf8(fromEnv);
}

QString openText(const QString& path)
{
    return QStringLiteral("Provider=SQLite;Data Source=") + path + QStringLiteral(";");
}

namespace {

// The write probe failed because the file or its folder cannot be written (not because the
// file is locked or damaged).
bool cannotBeWritten(const DatabaseError& e)
{
    return e.code == DatabaseError::ReadOnly || e.code == DatabaseError::CantOpen;
}

// Checks the marks and the password of an open connection; with `probe`, also that the file
// can be written. Closes the connection and throws when it fails; a failed probe is handed on
// as the DatabaseError it was when `probeFailure` is given.
void check(Connection& cn, const QString& path, bool probe, std::optional<DatabaseError>* probeFailure)
{
    QByteArray salt, verifier;
    qint64 iterations = 0;
    try {
        if (cn.scalar(QStringLiteral("PRAGMA application_id")).toInt() != ApplicationId)
            notAnAdventure(path);
        {
            QSqlQuery q = cn.run(QStringLiteral("SELECT salt, verifier, iterations FROM TaleweaveFile"));
            if (!q.next())
                notAnAdventure(path);
            salt = q.value(0).toByteArray();
            verifier = q.value(1).toByteArray();
            iterations = q.value(2).toLongLong();
        }
        if (probe) {
            // A change that is rolled back: a file that reads but cannot be written (its folder
            // refuses the engine's journal, say) fails here, not at the first save. It must
            // really change the row; the engine writes nothing for an unchanged one.
            try {
                Transaction trial(cn);
                cn.Execute(QStringLiteral("UPDATE TaleweaveFile SET iterations = iterations + 1"));
            } catch (const DatabaseError& e) {
                if (!probeFailure || !cannotBeWritten(e))
                    throw;
                cn.Close();
                probeFailure->emplace(e);
                return;
            }
        }
    } catch (const DatabaseError& e) {
        cn.Close();
        unusable(path, e);
    }
    if (iterations < 1 || iterations > MaxIterations || salt.isEmpty()) {
        cn.Close();
        notAnAdventure(path);
    }
    if (!Pbkdf2::sameBytes(Pbkdf2::derive(databasePassword(), salt, int(iterations)), verifier)) {
        cn.Close();
        throw VbError(VbError::InvalidPassword,
                      QStringLiteral("Not a valid password. '%1' was made with another database password "
                                     "(setting TALEWEAVE_DATABASE_PASSWORD).").arg(path));
    }
}

} // namespace

ConnectionPtr open(const QString& path)
{
    ConnectionPtr cn = Connection::open(path);
    check(*cn, path, true, nullptr);
    return cn;
}

ConnectionPtr openForReading(const QString& path)
{
    ConnectionPtr cn = Connection::openReadOnly(path);
    check(*cn, path, false, nullptr);
    return cn;
}

Opened openForPlaying(const QString& path)
{
    // The package's own adventures (the demo) are played as a file that cannot be written
    // is, also by a user who could write them: a reinstall would throw their saved games away.
    if (DataFiles::isInstalled(path))
        return {openForReading(path), true};
    ConnectionPtr cn = Connection::open(path);
    std::optional<DatabaseError> refused;
    check(*cn, path, true, &refused);
    if (!refused)
        return {cn, false};
    // The file reads but cannot be written: it is played through a connection that cannot
    // change it, checked like any other.
    return {openForReading(path), true};
}

ConnectionPtr create(const QString& path)
{
    return Connection::create(path);
}

void stamp(Connection& cn)
{
    const QByteArray salt = Pbkdf2::randomSalt();
    cn.Execute(QStringLiteral("PRAGMA application_id = %1").arg(ApplicationId));
    cn.Execute(QStringLiteral(
        "CREATE TABLE TaleweaveFile (salt BLOB NOT NULL, verifier BLOB NOT NULL, iterations INTEGER NOT NULL) STRICT"));
    cn.Execute(QStringLiteral("INSERT INTO TaleweaveFile (salt, verifier, iterations) VALUES (?, ?, ?)"),
               {salt, Pbkdf2::derive(databasePassword(), salt, DefaultIterations), DefaultIterations});
}

bool exists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

QString unusedPath(const QString& wanted)
{
    if (!exists(wanted))
        return wanted;
    const QFileInfo info(wanted);
    const QString suffix = info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
    const QString base = info.completeBaseName();
    // A folder of that many copies is past a proposal worth making; the dialog lets one be typed.
    constexpr int Tries = 1000;
    for (int n = 2; n <= Tries; ++n) {
        const QString path = info.dir().filePath(QStringLiteral("%1 %2%3").arg(base, QString::number(n), suffix));
        if (!exists(path))
            return path;
    }
    return wanted;
}

void remove(const QString& path)
{
    if (exists(path) && !QFile::remove(path)) {
        throw VbError(VbError::PermissionDenied,
                      QStringLiteral("Permission denied: '%1' could not be deleted.").arg(path));
    }
    for (const char* side : {"-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(side));
}

} // namespace AdventureFile
