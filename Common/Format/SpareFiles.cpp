/*
 * Creates, locks and removes spare files and folders, using an exclusive non-blocking flock on an
 * open descriptor as the sign that a live run owns the spare. createFile, createFolder and hold
 * all follow the same order: open without following links, take the lock, then check by device and
 * inode that the name still leads to the opened file, and only then hand the descriptor to a Held.
 * A Held drops its lock by closing its descriptor, whether through release, remove, its destructor
 * or being moved over. sweep runs the same open, lock and check on each match, and removes a spare
 * only while holding its lock.
 */
#include "Common/Format/SpareFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SpareFiles {

namespace {

// The suffixes of SQLite's side files. Spare files are removed together with them, and sweep looks
// for them as well.
constexpr const char* Journals[] = {"-journal", "-wal", "-shm"};
// A name taken in the moment between its making and its lock is made again, a few times.
constexpr int Attempts = 8;

QString systemError()
{
    // Reads errno, so it must be called straight after the system call that failed, before
    // anything else can change it.
    return QString::fromLocal8Bit(std::strerror(errno));
}

// True when `fd` is still the file at `path`: nothing removed or replaced it before the lock.
bool stillThere(int fd, const QString& path)
{
    // lstat rather than stat: a link now standing at the name counts as a different file, not as
    // the file it points to.
    struct stat opened {}, named {};
    const QByteArray name = QFile::encodeName(path);
    return ::fstat(fd, &opened) == 0 && ::lstat(name.constData(), &named) == 0 && opened.st_dev == named.st_dev
        && opened.st_ino == named.st_ino;
}

bool lockNow(int fd)
{
    // With LOCK_NB, a lock held by another process fails at once instead of waiting. Only a signal
    // interruption is retried.
    int rc;
    do
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    return rc == 0;
}

void removeWithJournals(const QString& path)
{
    QFile::remove(path);
    for (const char* side : Journals)
        QFile::remove(path + QLatin1String(side));
}

bool isJournal(const QString& name, QString* mainName)
{
    for (const char* side : Journals) {
        if (name.endsWith(QLatin1String(side))) {
            *mainName = name.chopped(qsizetype(std::strlen(side)));
            return true;
        }
    }
    return false;
}

} // namespace

Held holdOpened(int fd, const QString& path, bool folder)
{
    Held h;
    h.m_fd = fd;
    h.m_path = path;
    h.m_folder = folder;
    return h;
}

// The source is left at -1, so its destructor closes nothing and the lock passes over whole.
Held::Held(Held&& other) noexcept : m_fd(other.m_fd), m_path(std::move(other.m_path)), m_folder(other.m_folder)
{
    other.m_fd = -1;
}

Held& Held::operator=(Held&& other) noexcept
{
    if (this != &other) {
        // This object's own spare is let go before it takes the other's, so no descriptor leaks.
        release();
        m_fd = other.m_fd;
        m_path = std::move(other.m_path);
        m_folder = other.m_folder;
        other.m_fd = -1;
    }
    return *this;
}

Held::~Held()
{
    release();
}

void Held::release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void Held::remove()
{
    // A Held that holds nothing removes nothing, so an empty result from a failed create never
    // deletes another run's file.
    if (m_fd < 0)
        return;
    // Removed while still locked, so that no sweep of another run takes it half gone.
    if (m_folder)
        QDir(m_path).removeRecursively();
    else
        removeWithJournals(m_path);
    release();
}

Held createFile(const QString& path, QString* why)
{
    const QByteArray name = QFile::encodeName(path);
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        // O_EXCL makes any existing entry, including a link, fail here. That error is returned at
        // once and not retried.
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0) {
            *why = systemError();
            return {};
        }
        // Until the lock is taken, another run's sweep can lock and remove the new file.
        // stillThere detects this, and the loop makes the file again.
        if (lockNow(fd) && stillThere(fd, path))
            return holdOpened(fd, path, false);
        ::close(fd);
    }
    *why = QStringLiteral("another run kept removing the spare file");
    return {};
}

Held createFolder(const QString& parent, const QString& prefix, QString* why)
{
    const QDir dir(parent);
    for (int attempt = 0; attempt < Attempts * 4; ++attempt) {
        const QString path = dir.filePath(
            prefix + QStringLiteral("%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0')));
        const QByteArray name = QFile::encodeName(path);
        // A name already in use just draws another random name. Any other mkdir error stops the
        // attempt.
        if (::mkdir(name.constData(), 0700) != 0) {
            if (errno == EEXIST)
                continue;
            *why = systemError();
            return {};
        }
        const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) {
            *why = systemError();
            // A folder that cannot be opened also cannot be held, so it is taken away again.
            QDir().rmdir(path);
            return {};
        }
        if (lockNow(fd) && stillThere(fd, path))
            return holdOpened(fd, path, true);
        ::close(fd);
    }
    *why = QStringLiteral("no new folder could be made in '%1'").arg(QDir::toNativeSeparators(parent));
    return {};
}

Held hold(const QString& path, QString* why)
{
    const QByteArray name = QFile::encodeName(path);
    // There is no O_DIRECTORY flag, so the path may be a file or a folder. fstat then decides
    // which kind of removal remove() uses.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        *why = systemError();
        return {};
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !lockNow(fd) || !stillThere(fd, path)) {
        ::close(fd);
        *why = QStringLiteral("the spare file '%1' was taken by another run").arg(QDir::toNativeSeparators(path));
        return {};
    }
    return holdOpened(fd, path, S_ISDIR(st.st_mode));
}

QStringList sweep(const QString& folder, const QStringList& patterns)
{
    QStringList removed;
    // Each pattern is also tried with each journal suffix. For example, "x*.part" also gives
    // "x*.part-wal".
    QStringList filters = patterns;
    for (const QString& p : patterns) {
        for (const char* side : Journals)
            filters << p + QLatin1String(side);
    }
    const QDir dir(folder);
    const QStringList names =
        dir.entryList(filters, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks | QDir::System);
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        QString mainName;
        // A journal name here is a name matched only through a suffix filter. A name matching a
        // main pattern counts as a spare even if it ends in a suffix.
        if (isJournal(name, &mainName) && !QDir::match(patterns, name)) {
            // A journal whose file is gone belongs to no run; one beside its file goes with it.
            if (!QFileInfo::exists(dir.filePath(mainName)) && QFile::remove(path))
                removed << name;
            continue;
        }
        const QByteArray encoded = QFile::encodeName(path);
        const int fd = ::open(encoded.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        struct stat st {};
        // Failing to get the lock means a live run holds the spare, so it is left in place.
        if (::fstat(fd, &st) == 0 && lockNow(fd) && stillThere(fd, path)) {
            if (S_ISDIR(st.st_mode))
                QDir(path).removeRecursively();
            else
                removeWithJournals(path);
            removed << name;
        }
        ::close(fd);
    }
    return removed;
}

QString literal(const QString& name)
{
    // Each wildcard character is wrapped in brackets, so "a*b" becomes "a[*]b" and "[" becomes
    // "[[]".
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        if (c == u'*' || c == u'?' || c == u'[')
            out += u'[' + QString(c) + u']';
        else
            out += c;
    }
    return out;
}

} // namespace SpareFiles
