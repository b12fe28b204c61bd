#include "Common/Format/FileReplacing.h"
#include "Common/Format/SpareFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void write(const QString& path, const QByteArray& bytes = "some bytes")
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

// Spare files are told apart by whether a live process holds them, not by their age.
class TestSpareFiles : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    int serial = 0;

    QString folder()
    {
        const QString path = dir.filePath(QStringLiteral("f%1").arg(++serial));
        QDir().mkdir(path);
        return path;
    }

    static QStringList namesIn(const QString& folder)
    {
        QStringList names = QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
        names.sort();
        return names;
    }

private slots:
    // What a killed run left goes, with its journal; a journal whose file is gone goes too;
    // names of other patterns stay.
    void leftSparesAreSwept_data()
    {
        QTest::addColumn<QStringList>("patterns");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("a backup's part") << QStringList{QStringLiteral("*.sk.part")}
                                         << QStringList{QStringLiteral("2026-12-16_06-47-12.sk.part")}
                                         << QStringList{QStringLiteral("2026-12-16_06-47-12.sk")};
        QTest::newRow("a text import's spare with its journal")
            << QStringList{QStringLiteral(".castle.sk.*.part")}
            << QStringList{QStringLiteral(".castle.sk.0a1b2c3d.part"), QStringLiteral(".castle.sk.0a1b2c3d.part-journal"),
                           QStringLiteral(".castle.sk.99999999.part-journal")}
            << QStringList{QStringLiteral("castle.sk"), QStringLiteral(".other.sk.0a1b2c3d.part")};
        // A name's own wildcard characters match only themselves.
        QTest::newRow("a name with wildcards")
            << QStringList{QStringLiteral(".") + SpareFiles::literal(QStringLiteral("a*[1]?.sk")) + QStringLiteral(".*.part")}
            << QStringList{QStringLiteral(".a*[1]?.sk.0a1b2c3d.part")}
            << QStringList{QStringLiteral(".abc1x.sk.0a1b2c3d.part"), QStringLiteral(".a*1?.sk.0a1b2c3d.part")};
    }

    void leftSparesAreSwept()
    {
        QFETCH(QStringList, patterns);
        QFETCH(QStringList, left);
        QFETCH(QStringList, kept);
        const QString f = folder();
        for (const QString& name : left + kept)
            write(QDir(f).filePath(name));
        QStringList removed = SpareFiles::sweep(f, patterns);
        removed.sort();
        QStringList expected = left;
        // A journal beside its file goes with it, under the file's name.
        expected.removeIf([&](const QString& n) {
            return n.endsWith(QLatin1String("-journal")) && left.contains(n.chopped(8));
        });
        expected.sort();
        QCOMPARE(removed, expected);
        kept.sort();
        QCOMPARE(namesIn(f), kept);
    }

    // A spare held by this process, or by another live one, stays; once that process is
    // killed, the next sweep removes it.
    void aHeldSpareStaysUntilItsProcessEnds()
    {
        const QString f = folder();
        QString why;
        SpareFiles::Held mine = SpareFiles::createFile(QDir(f).filePath(QStringLiteral("mine.sk.part")), &why);
        QVERIFY2(mine.isHeld(), qPrintable(why));
        SpareFiles::Held folderOfMine = SpareFiles::createFolder(f, QStringLiteral("copy-"), &why);
        QVERIFY2(folderOfMine.isHeld(), qPrintable(why));
        write(QDir(folderOfMine.path()).filePath(QStringLiteral("castle.sk")));

        const QString theirs = QDir(f).filePath(QStringLiteral("theirs.sk.part"));
        int ready[2];
        int hold[2];
        QCOMPARE(::pipe(ready), 0);
        QCOMPARE(::pipe(hold), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // The other run: holds its spare, says so, and waits to be killed.
            QString childWhy;
            SpareFiles::Held held = SpareFiles::createFile(theirs, &childWhy);
            const char byte = held.isHeld() ? 'y' : 'n';
            if (::write(ready[1], &byte, 1) != 1)
                ::_exit(1);
            char none;
            while (::read(hold[0], &none, 1) > 0) {
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(hold[0]);
        char byte = 0;
        QCOMPARE(::read(ready[0], &byte, 1), ssize_t(1));
        QCOMPARE(byte, 'y');

        const QStringList patterns{QStringLiteral("*.sk.part"), QStringLiteral("copy-*")};
        QCOMPARE(SpareFiles::sweep(f, patterns), QStringList{});
        QVERIFY(QFile::exists(mine.path()) && QFile::exists(theirs));
        QVERIFY(QFile::exists(QDir(folderOfMine.path()).filePath(QStringLiteral("castle.sk"))));

        ::kill(child, SIGKILL);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        ::close(ready[0]);
        ::close(hold[1]);
        QCOMPARE(SpareFiles::sweep(f, patterns), QStringList{QStringLiteral("theirs.sk.part")});
        QVERIFY(QFile::exists(mine.path()));

        // Let go without removing: the spare is nobody's, and the next sweep takes it.
        const QString folderPath = folderOfMine.path();
        folderOfMine.release();
        QCOMPARE(SpareFiles::sweep(f, patterns), QStringList{QFileInfo(folderPath).fileName()});
        QVERIFY(!QFileInfo::exists(folderPath));
        mine.remove();
        QCOMPARE(namesIn(f), QStringList{});
    }

    // Holding a file this process made itself; one that is gone cannot be held.
    void holdingWhatWasMade()
    {
        const QString f = folder();
        const QString path = QDir(f).filePath(QStringLiteral(".castle.sk.0a1b2c3d.part"));
        write(path);
        QString why;
        SpareFiles::Held held = SpareFiles::hold(path, &why);
        QVERIFY2(held.isHeld(), qPrintable(why));
        QCOMPARE(SpareFiles::sweep(f, {QStringLiteral(".castle.sk.*.part")}), QStringList{});
        SpareFiles::Held moved = std::move(held);
        QVERIFY(!held.isHeld());
        QVERIFY(moved.isHeld());
        QCOMPARE(SpareFiles::sweep(f, {QStringLiteral(".castle.sk.*.part")}), QStringList{});
        moved.remove();
        QVERIFY(!QFile::exists(path));
        QVERIFY(!SpareFiles::hold(path, &why).isHeld());
        QVERIFY(!why.isEmpty());
        // A name already taken is not made again.
        write(path);
        QVERIFY(!SpareFiles::createFile(path, &why).isHeld());
        QVERIFY(QFile::exists(path));
    }

    // One file whatever name leads to it: itself, a hard link, a link; another file with the
    // same bytes is not it, and what is not there is nothing.
    void sameFileIsTheDeviceAndInode()
    {
        const QString f = folder();
        const QString file = f + QStringLiteral("/game.sk"), copy = f + QStringLiteral("/copy.sk");
        write(file);
        write(copy);
        QVERIFY(::link(QFile::encodeName(file).constData(), QFile::encodeName(f + QStringLiteral("/hard.sk")).constData()) == 0);
        QVERIFY(QFile::link(file, f + QStringLiteral("/soft.sk")));
        QVERIFY(FileReplacing::sameFile(file, file));
        QVERIFY(FileReplacing::sameFile(f + QStringLiteral("/./game.sk"), file));
        QVERIFY(FileReplacing::sameFile(f + QStringLiteral("/hard.sk"), file));
        QVERIFY(FileReplacing::sameFile(f + QStringLiteral("/soft.sk"), file));
        QVERIFY(!FileReplacing::sameFile(copy, file));
        QVERIFY(!FileReplacing::sameFile(f + QStringLiteral("/missing.sk"), f + QStringLiteral("/missing.sk")));
    }

    // A file takes the place of a regular file (keeping its permissions) or of a link (the link
    // itself goes, what it pointed at stays); a pipe or a folder is refused and left, with the
    // system's words for why; nothing is left beside the place.
    void replaceOnlyFilesAndLinks()
    {
        const QString f = folder();
        const QString file = f + QStringLiteral("/map.svg");
        write(file, "old");
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        QVERIFY(FileReplacing::replace(file, "new").ok());
        QFile read(file);
        QVERIFY(read.open(QIODevice::ReadOnly));
        QCOMPARE(read.readAll(), QByteArray("new"));
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(file).constData(), &st) == 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0640));

        const QString target = f + QStringLiteral("/target.svg"), link = f + QStringLiteral("/link.svg");
        write(target, "pointed at");
        QVERIFY(QFile::link(target, link));
        QVERIFY(FileReplacing::replace(link, "through the link").ok());
        QVERIFY(!QFileInfo(link).isSymLink());
        QFile pointed(target);
        QVERIFY(pointed.open(QIODevice::ReadOnly));
        QCOMPARE(pointed.readAll(), QByteArray("pointed at"));

        const QString pipe = f + QStringLiteral("/pipe.svg");
        QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
        FileReplacing::Report r = FileReplacing::replace(pipe, "never");
        QCOMPARE(r.outcome, FileReplacing::Outcome::NotAFile);
        QVERIFY2(r.reason.contains(QStringLiteral("a device, a pipe or a socket")), qPrintable(r.reason));
        QVERIFY(::lstat(QFile::encodeName(pipe).constData(), &st) == 0 && S_ISFIFO(st.st_mode));

        QVERIFY(QDir(f).mkdir(QStringLiteral("folder.svg")));
        r = FileReplacing::replace(f + QStringLiteral("/folder.svg"), "never");
        QCOMPARE(r.outcome, FileReplacing::Outcome::NotAFile);
        QCOMPARE(r.cause, QStringLiteral("a folder stands there"));

        r = FileReplacing::replace(f + QStringLiteral("/gone/map.svg"), "never");
        QCOMPARE(r.outcome, FileReplacing::Outcome::NotWritten);
        QCOMPARE(r.cause, QString::fromLocal8Bit(std::strerror(ENOENT)));

        // (A pipe is no file to QDir: it was seen above.)
        QCOMPARE(namesIn(f), (QStringList{QStringLiteral("folder.svg"), QStringLiteral("link.svg"), QStringLiteral("map.svg"),
                                          QStringLiteral("target.svg")}));
    }

    // A spare that another step made is put in place as a file written here is: over a file
    // (keeping its permissions), never over a pipe, where it stays for its maker to remove.
    void aMadeSpareIsPutInPlace()
    {
        const QString f = folder();
        const QString spare = f + QStringLiteral("/.out.txt.0123abcd.part"), place = f + QStringLiteral("/out.txt");
        write(spare, "new");
        write(place, "old");
        QVERIFY(QFile::setPermissions(place, QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(FileReplacing::putInPlace(spare, place).ok());
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(place).constData(), &st) == 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
        QCOMPARE(namesIn(f), QStringList{QStringLiteral("out.txt")});

        const QString pipe = f + QStringLiteral("/pipe.txt");
        QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
        write(spare, "new");
        QCOMPARE(FileReplacing::putInPlace(spare, pipe).outcome, FileReplacing::Outcome::NotAFile);
        QVERIFY(::lstat(QFile::encodeName(pipe).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
        QVERIFY(QFile::exists(spare));
    }

    // A spare that a killed run left beside a place goes with the next write there; one that a
    // live run holds stays, and so do the spares of other names.
    void replacingSweepsItsLeftSpares()
    {
        const QString f = folder();
        const QString left = f + QStringLiteral("/.index.html.0123abcd.part");
        const QString other = f + QStringLiteral("/.page.js.0123abcd.part");
        const QString live = f + QStringLiteral("/.index.html.89abcdef.part");
        write(left);
        write(other);
        QString why;
        SpareFiles::Held held = SpareFiles::createFile(live, &why);
        QVERIFY2(held.isHeld(), qPrintable(why));
        QVERIFY(FileReplacing::replace(f + QStringLiteral("/index.html"), "<html>").ok());
        QCOMPARE(namesIn(f), (QStringList{QStringLiteral(".index.html.89abcdef.part"), QStringLiteral(".page.js.0123abcd.part"),
                                          QStringLiteral("index.html")}));
    }
};

QTEST_GUILESS_MAIN(TestSpareFiles)
#include "tst_sparefiles.moc"
