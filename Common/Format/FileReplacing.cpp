#include "Common/Format/FileReplacing.h"

#include "Common/Format/SpareFiles.h"
#include "Platform/Prompts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace FileReplacing {

namespace {

QString osError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

Report failed(Outcome outcome, const QString& place, const QString& cause)
{
    Report r;
    r.outcome = outcome;
    r.place = place;
    r.cause = cause;
    const QString shown = QDir::toNativeSeparators(place);
    r.reason = outcome == Outcome::NotPlaced || outcome == Outcome::PartlyPlaced
        ? QStringLiteral("%1 could not be put in place (%2).").arg(shown, cause)
        : QStringLiteral("%1 could not be written (%2).").arg(shown, cause);
    return r;
}

// What stands at `place` when it may not be replaced; empty when nothing does, or a regular
// file or a link. `mode` gets what stands there (0 when nothing does).
QString refusal(const QString& place, mode_t& mode)
{
    struct stat st {};
    mode = 0;
    if (::lstat(QFile::encodeName(place).constData(), &st) != 0)
        return QString();
    mode = st.st_mode;
    if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))
        return QString();
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("a folder stands there");
    return QStringLiteral("it is a device, a pipe or a socket, not a file");
}

// Writes `bytes` to a new spare beside `place`, synced to the disk; the system's reason when
// it cannot. The spare is made exclusively, so a link under its name is refused, never followed.
QString writeSpare(SpareFiles::Held& spare, const QString& place, mode_t placeMode, const QByteArray& bytes)
{
    const QFileInfo info(place);
    for (int attempt = 0;; ++attempt) {
        const QString path = info.dir().filePath(QStringLiteral(".%1.%2.part")
                                                     .arg(info.fileName())
                                                     .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        QString why;
        spare = SpareFiles::createFile(path, &why);
        if (spare.isHeld())
            break;
        // A name already taken is drawn again; anything else is the folder's fault.
        if ((!QFileInfo(path).isSymLink() && !QFileInfo::exists(path)) || attempt == 8)
            return why;
    }
    const int fd = spare.handle();
    // A file replaced keeps its permissions, as an editor's save does; a link's target is
    // none of this file's, and lends it nothing.
    if (S_ISREG(placeMode))
        ::fchmod(fd, placeMode & 07777);
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return osError(n < 0 ? errno : ENOSPC);
        done += n;
    }
    if (::fsync(fd) != 0)
        return osError(errno);
    return QString();
}

} // namespace

bool sameFile(const QString& a, const QString& b)
{
    struct stat sa {}, sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0
        && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool mayWriteOver(const QString& path, const QString& adventure, const QString& title)
{
    if (!adventure.isEmpty() && sameFile(path, adventure)) {
        Prompts::msgBox(QStringLiteral("%1 is the open adventure itself, which is never written over. Please choose "
                                       "another file.")
                            .arg(QDir::toNativeSeparators(path)),
                        Prompts::Buttons::OkOnly, Prompts::Icon::Exclamation, title);
        return false;
    }
    return Prompts::mayReplace(path, title);
}

QString sparePattern(const QString& fileName)
{
    return u'.' + SpareFiles::literal(fileName) + QStringLiteral(".*.part");
}

Report replaceTogether(const QList<File>& files)
{
    std::vector<SpareFiles::Held> spares(std::size_t(files.size()));
    const auto removeSpares = [&] {
        for (SpareFiles::Held& s : spares)
            s.remove();
    };
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString& place = files[i].place;
        mode_t mode = 0;
        if (const QString why = refusal(place, mode); !why.isEmpty()) {
            removeSpares();
            return failed(Outcome::NotAFile, place, why);
        }
        const QFileInfo info(place);
        SpareFiles::sweep(info.path(), {sparePattern(info.fileName())});
        if (const QString why = writeSpare(spares[std::size_t(i)], place, mode, files[i].bytes); !why.isEmpty()) {
            removeSpares();
            return failed(Outcome::NotWritten, place, why);
        }
    }
    for (qsizetype i = 0; i < files.size(); ++i) {
        SpareFiles::Held& spare = spares[std::size_t(i)];
        const QString& place = files[i].place;
        // Looked at again just before: a folder or a device made there meanwhile is not replaced.
        mode_t mode = 0;
        QString why = refusal(place, mode);
        if (why.isEmpty()
            && std::rename(QFile::encodeName(spare.path()).constData(), QFile::encodeName(place).constData()) != 0)
            why = osError(errno);
        if (!why.isEmpty()) {
            removeSpares();
            return failed(i == 0 ? Outcome::NotPlaced : Outcome::PartlyPlaced, place, why);
        }
        spare.release();
    }
    return {};
}

Report putInPlace(const QString& spare, const QString& place)
{
    mode_t mode = 0;
    if (const QString why = refusal(place, mode); !why.isEmpty())
        return failed(Outcome::NotAFile, place, why);
    if (S_ISREG(mode))
        ::chmod(QFile::encodeName(spare).constData(), mode & 07777);
    if (std::rename(QFile::encodeName(spare).constData(), QFile::encodeName(place).constData()) != 0)
        return failed(Outcome::NotPlaced, place, osError(errno));
    return {};
}

Report replace(const QString& place, const QByteArray& bytes)
{
    return replaceTogether({File{place, bytes}});
}

} // namespace FileReplacing
