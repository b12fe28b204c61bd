#include "Common/Format/Backups.h"

#include "Common/Format/AdventureFile.h"
#include "Common/Format/SpareFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <unistd.h>

namespace Backups {

namespace {

// Copies in one second beyond this are refused rather than searched for without end.
constexpr int MaxPerSecond = 1000;

std::function<QDateTime()>& clock()
{
    static std::function<QDateTime()> now;
    return now;
}

QDateTime now()
{
    const QDateTime t = clock() ? clock()() : QDateTime::currentDateTimeUtc();
    return t.toUTC();
}

const QRegularExpression& backupName()
{
    static const QRegularExpression re(QStringLiteral(
        "^(\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}-\\d{2})(?:_([1-9]\\d{0,3}))?(?:\\.([a-z]{1,16}))?\\.sk$"));
    return re;
}

// The word of each reason in a backup's name; none for a reason not known.
struct ReasonWord {
    Reason reason;
    QLatin1StringView word;
};
constexpr ReasonWord reasonWords[] = {
    {Reason::Import, QLatin1StringView("import")}, {Reason::Delete, QLatin1StringView("delete")},
    {Reason::Replace, QLatin1StringView("replace")}, {Reason::Text, QLatin1StringView("text")},
    {Reason::Restore, QLatin1StringView("restore")},
};

QString wordOf(Reason reason)
{
    for (const ReasonWord& w : reasonWords)
        if (w.reason == reason)
            return w.word;
    return {};
}

// A word this program does not know (a later one's) is listed as a backup of no known reason.
Reason reasonOf(const QString& word)
{
    for (const ReasonWord& w : reasonWords)
        if (w.word == word)
            return w.reason;
    return Reason::Unknown;
}

QString stampOf(const QDateTime& t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
}

struct Found {
    QString path;
    QDateTime taken;
    int sequence = 1;
    Reason reason = Reason::Unknown;
};

// The files of the backups' names in the folder, newest first.
QList<Found> backupsIn(const QString& folder)
{
    QList<Found> found;
    const QFileInfo info(folder);
    if (!info.isDir())
        return found;
    const QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral("*.sk")}, QDir::Files | QDir::NoSymLinks | QDir::Hidden);
    for (const QString& name : names) {
        const QRegularExpressionMatch m = backupName().match(name);
        if (!m.hasMatch())
            continue;
        QDateTime taken = QDateTime::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
        if (!taken.isValid())
            continue;
        taken.setTimeSpec(Qt::UTC);
        found.append({dir.filePath(name), taken, m.capturedLength(2) ? m.captured(2).toInt() : 1, reasonOf(m.captured(3))});
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        if (a.taken != b.taken)
            return a.taken > b.taken;
        return a.sequence > b.sequence;
    });
    return found;
}

// A path in the folder that nothing stands at, for a copy taken at `t` before `reason`. Its
// number in that second is one that no copy of any reason has, so that the order of the
// second's copies stays plain.
QString freshPath(const QString& folder, const QDateTime& t, Reason reason, QString* why)
{
    const QDir dir(folder);
    const QString stamp = stampOf(t);
    const QString word = wordOf(reason);
    const QString ending = word.isEmpty() ? QStringLiteral(".sk") : QStringLiteral(".%1.sk").arg(word);
    QSet<int> taken;
    const QStringList names = dir.entryList({stamp + QStringLiteral("*")}, QDir::Files | QDir::NoSymLinks | QDir::Hidden
                                                                              | QDir::System);
    for (QString name : names) {
        if (name.endsWith(QLatin1String(".part")))
            name.chop(5);
        const QRegularExpressionMatch m = backupName().match(name);
        if (m.hasMatch() && m.captured(1) == stamp)
            taken.insert(m.capturedLength(2) ? m.captured(2).toInt() : 1);
    }
    for (int n = 1; n <= MaxPerSecond; ++n) {
        if (taken.contains(n))
            continue;
        const QString name = n == 1 ? stamp + ending : QStringLiteral("%1_%2").arg(stamp).arg(n) + ending;
        const QString path = dir.filePath(name);
        if (!AdventureFile::exists(path) && !AdventureFile::exists(path + QStringLiteral(".part")))
            return path;
    }
    *why = QStringLiteral("too many backups were taken in one second");
    return {};
}

bool makeFolder(const QString& folder, QString* why)
{
    const QFileInfo info(folder);
    if (info.isDir())
        return true;
    if (info.exists() || info.isSymLink()) {
        *why = QStringLiteral("'%1' is in the way of the backups folder").arg(folder);
        return false;
    }
    if (!QDir().mkdir(folder)) {
        *why = QStringLiteral("the backups folder '%1' could not be made").arg(folder);
        return false;
    }
    return true;
}

// Keeps the copy just made, whatever the clock said when the others were named (a clock set
// back, a machine restored from a snapshot), and the newest of the others up to `Kept` in all.
void prune(const QString& folder, const QString& justMade)
{
    const QList<Found> found = backupsIn(folder);
    qsizetype kept = 1;
    // An old copy that cannot be removed costs only its room; the new one is made.
    for (const Found& f : found) {
        if (f.path == justMade)
            continue;
        if (kept < Kept)
            ++kept;
        else
            QFile::remove(f.path);
    }
}

// What the file's own check finds wrong with it, or "" when it is sound. The quick check
// skips the comparison of indexes with their tables, which costs the most.
QString checkOf(Connection& cn, bool quick)
{
    QSqlQuery q = cn.run(quick ? QStringLiteral("PRAGMA quick_check(1)") : QStringLiteral("PRAGMA integrity_check(1)"));
    const QString found = q.next() ? q.value(0).toString() : QStringLiteral("the check gave no answer");
    return found == QLatin1String("ok") ? QString() : found;
}

Taken failed(const QString& adventurePath, const QString& why)
{
    Taken t;
    t.outcome = Outcome::NotTaken;
    t.reason = QStringLiteral("No backup of '%1' could be made: %2.").arg(QDir::toNativeSeparators(adventurePath), why);
    return t;
}

Taken refused(const QString& why)
{
    Taken t;
    t.outcome = Outcome::NotRestored;
    t.reason = why;
    return t;
}

void countInto(Connection& cn, Entry& e)
{
    if (cn.scalar(QStringLiteral("PRAGMA application_id")).toInt() != AdventureFile::ApplicationId)
        throw VbError(VbError::ProviderError, QStringLiteral("not an adventure"));
    QSqlQuery q = cn.run(QStringLiteral(
        "SELECT (SELECT count(*) FROM Locations), (SELECT count(*) FROM Objects), (SELECT count(*) FROM Messages), "
        "(SELECT count(*) FROM Events), (SELECT count(*) FROM Status), (SELECT count(*) FROM Words), "
        "(SELECT count(*) FROM TaleweaveFile)"));
    if (!q.next())
        throw VbError(VbError::ProviderError, QStringLiteral("no counts"));
    bool ok = true;
    const auto count = [&](int column) {
        bool good = false;
        const qlonglong n = q.value(column).toLongLong(&good);
        ok = ok && good && n >= 0 && n <= std::numeric_limits<int>::max();
        return int(n);
    };
    e.locations = count(0);
    e.objects = count(1);
    e.messages = count(2);
    e.events = count(3);
    e.status = count(4);
    e.words = count(5);
    if (!ok || count(6) < 1)
        throw VbError(VbError::ProviderError, QStringLiteral("not an adventure"));
}

bool syncFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    FILE* f = std::fopen(name.constData(), "rb");
    if (!f)
        return false;
    const bool ok = ::fsync(fileno(f)) == 0;
    std::fclose(f);
    return ok;
}

} // namespace

QString folderOf(const QString& adventurePath)
{
    const QFileInfo info(adventurePath);
    QString name = info.fileName();
    if (name.endsWith(QLatin1String(".sk"), Qt::CaseInsensitive) && name.size() > 3)
        name.chop(3);
    return info.absoluteDir().filePath(name + QStringLiteral(".backups"));
}

QString reasonText(Reason reason)
{
    switch (reason) {
    case Reason::Unknown: return {};
    case Reason::Import: return QStringLiteral("before an import");
    case Reason::Delete: return QStringLiteral("before a delete");
    case Reason::Replace: return QStringLiteral("before a replace");
    case Reason::Text: return QStringLiteral("before it was replaced from a text");
    case Reason::Restore: return QStringLiteral("before a restore");
    }
    return {};
}

Taken take(Connection& cn, const QString& adventurePath, Reason reason)
{
    if (!cn.isOpen())
        return failed(adventurePath, QStringLiteral("the adventure is not open"));
    // SQLite copies only outside a transaction; a half-made change must not be copied anyway.
    if (cn.transactionDepth() != 0)
        return failed(adventurePath, QStringLiteral("a change to it is still under way"));
    const QString folder = folderOf(adventurePath);
    QString why;
    if (!makeFolder(folder, &why))
        return failed(adventurePath, why);
    SpareFiles::sweep(folder, {QStringLiteral("*.sk.part")});
    const QString target = freshPath(folder, now(), reason, &why);
    if (target.isEmpty())
        return failed(adventurePath, why);
    // Written under another name first, so that a copy cut short is never listed as a backup.
    // The path is absolute, so SQLite never reads it as a URI with options of its own.
    // The copy is held while it is written, so that a run that is killed leaves a copy that the
    // next backup recognises as nobody's and removes.
    const QString part = QFileInfo(target).absoluteFilePath() + QStringLiteral(".part");
    SpareFiles::Held held = SpareFiles::createFile(part, &why);
    if (!held.isHeld()) {
        return failed(adventurePath,
                      QFileInfo(folder).isWritable() ? QStringLiteral("the copy could not be made in '%1' (%2)")
                                                           .arg(QDir::toNativeSeparators(folder), why)
                                                     : QStringLiteral("the backups folder '%1' cannot be written (%2)")
                                                           .arg(QDir::toNativeSeparators(folder), why));
    }
    try {
        cn.Execute(QStringLiteral("VACUUM INTO ?"), {part});
    } catch (const VbError& e) {
        held.remove();
        return failed(adventurePath, descriptionOf(e));
    }
    if (!syncFile(part) || !QFile::rename(part, target)) {
        held.remove();
        return failed(adventurePath, QStringLiteral("the copy could not be stored in '%1'").arg(folder));
    }
    held.release();
    prune(folder, target);
    Taken made;
    made.path = target;
    return made;
}

Taken takeOfFile(const QString& adventurePath, Reason reason)
{
    ConnectionPtr cn;
    try {
        cn = Connection::openReadOnly(adventurePath);
    } catch (const VbError& e) {
        return failed(adventurePath, descriptionOf(e));
    }
    Taken made = take(*cn, adventurePath, reason);
    cn->Close();
    return made;
}

QList<Entry> list(const QString& adventurePath)
{
    QList<Entry> entries;
    for (const Found& f : backupsIn(folderOf(adventurePath))) {
        Entry e;
        e.path = f.path;
        e.taken = f.taken;
        e.reason = f.reason;
        ConnectionPtr cn;
        try {
            cn = Connection::openReadOnly(f.path);
            countInto(*cn, e);
            // A damaged page the counts did not read is found here; the full check is left to
            // the copy that is restored.
            if (const QString found = checkOf(*cn, true); !found.isEmpty())
                throw VbError(VbError::ProviderError, found);
        } catch (const std::exception& failure) {
            e = Entry{};
            e.path = f.path;
            e.taken = f.taken;
            e.reason = f.reason;
            e.damaged = true;
            e.problem = QString::fromUtf8(failure.what());
        }
        if (cn)
            cn->Close();
        entries.append(e);
    }
    return entries;
}

Taken restore(const QString& backupPath, const QString& adventurePath)
{
    const QFileInfo target(adventurePath);
    const QString shown = QDir::toNativeSeparators(backupPath);
    QFile source(backupPath);
    if (!source.open(QIODevice::ReadOnly))
        return refused(QStringLiteral("The backup '%1' could not be read (%2).").arg(shown, source.errorString()));

    // The spare copy stands beside the adventure, so the rename that puts it in place stays
    // on one disk and either happens whole or not at all.
    QTemporaryFile spare(target.absoluteDir().filePath(QStringLiteral(".%1.restore-XXXXXX").arg(target.fileName())));
    if (!spare.open())
        return refused(QStringLiteral("No spare file could be made beside '%1' (%2).")
                                  .arg(QDir::toNativeSeparators(adventurePath), spare.errorString()));
    constexpr qint64 Chunk = 1 << 20;
    while (!source.atEnd()) {
        const QByteArray bytes = source.read(Chunk);
        if (bytes.isEmpty() && source.error() != QFileDevice::NoError)
            return refused(QStringLiteral("The backup '%1' could not be read (%2).").arg(shown, source.errorString()));
        if (spare.write(bytes) != bytes.size())
            return refused(QStringLiteral("The backup could not be copied beside '%1' (%2).")
                                      .arg(QDir::toNativeSeparators(adventurePath), spare.errorString()));
    }
    if (!spare.flush() || ::fsync(spare.handle()) != 0)
        return refused(QStringLiteral("The backup could not be copied beside '%1'.")
                                  .arg(QDir::toNativeSeparators(adventurePath)));
    spare.close();
    // The restored file keeps the adventure's own permissions, not the spare file's private ones.
    if (target.exists())
        spare.setPermissions(QFile::permissions(target.absoluteFilePath()));
    const QString sparePath = spare.fileName();

    // Only a copy that opens as an adventure with this program's password takes the place of
    // the adventure.
    try {
        ConnectionPtr cn = AdventureFile::open(sparePath);
        // A copy that opens may still hold a damaged page, which would make the adventure
        // unreadable later; the copy itself is checked, as it will be put in place.
        const QString damage = checkOf(*cn, false);
        cn->Close();
        if (!damage.isEmpty())
            return refused(
                QStringLiteral("The backup '%1' is damaged (%2), so it was not restored.").arg(shown, damage));
    } catch (const VbError& e) {
        return refused(QStringLiteral("The backup '%1' is not an adventure that can be opened: %2")
                                  .arg(shown, descriptionOf(e)));
    }

    // The adventure as it stands is kept too. The chosen copy is already beside it, so the
    // oldest backup may be chosen even though this new one makes it go.
    Taken kept;
    if (target.exists()) {
        kept = takeOfFile(target.absoluteFilePath(), Reason::Restore);
        if (!kept.ok())
            return kept;
    }

    const QByteArray from = QFile::encodeName(sparePath);
    const QByteArray to = QFile::encodeName(target.absoluteFilePath());
    if (std::rename(from.constData(), to.constData()) != 0)
        return refused(QStringLiteral("'%1' could not be replaced (%2).")
                                  .arg(QDir::toNativeSeparators(adventurePath), QString::fromLocal8Bit(std::strerror(errno))));
    spare.setAutoRemove(false);
    // A journal left by the old file would be played into the restored one.
    for (const char* side : {"-journal", "-wal", "-shm"})
        QFile::remove(target.absoluteFilePath() + QLatin1String(side));
    return kept;
}

void setClock(std::function<QDateTime()> now)
{
    clock() = std::move(now);
}

} // namespace Backups
