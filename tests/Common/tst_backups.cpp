/*
 * Tests for taking, listing, pruning and restoring adventure backups, run on real adventure files
 * in a temporary folder. Each test seeds a fresh adventure, takes backups through the `take`
 * helper or straight through Backups, and compares files row by row with `rowsOf`. `init` pins the
 * backups' clock to one fixed moment so that backup names can be checked exactly. Tests then move
 * `clock` forward or back to order the backups or to space them apart. `cleanup` hands Backups
 * back its own clock and clears any statement hook, so that one test's fault cannot reach the
 * next.
 */
#include "Common/Format/AdventureFile.h"
#include "Common/Format/Backups.h"
#include "Common/Format/SpareFiles.h"
#include "Support/BackupFaults.h"
#include "Support/SeededAdventure.h"
#include "Support/StatementFaults.h"

#include <QDir>
#include <QSqlRecord>
#include <QTest>

namespace {

// Every row of every table, in stored order, as text: two files with the same rows give the
// same list.
QStringList rowsOf(const QString& path)
{
    QStringList out;
    ConnectionPtr cn = Connection::openReadOnly(path);
    for (const QString& table : cn->tableNames()) {
        // ORDER BY rowid gives each table a fixed order, so the two lists line up row for row
        // whenever the stored rows match.
        QSqlQuery q = cn->run(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(Connection::quoted(table)));
        while (q.next()) {
            QStringList values;
            // NULL is written as a marker so that it differs from an empty string. Every other
            // value goes through toString, so the text '1' and the number 1 read the same here.
            for (int i = 0; i < q.record().count(); ++i)
                values << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            out << table + u':' + values.join(u'|');
        }
    }
    cn->Close();
    return out;
}

// Writes raw bytes over whatever is at the path, creating the file if needed. QVERIFY only returns
// from this helper, so a failed open does not stop the calling test by itself.
void write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The path a backup was taken to, "" with the reason in `error` when none was.
QString pathOf(const Backups::Taken& taken, QString& error)
{
    // The reason is copied even when a path came back, so every call overwrites the caller's error
    // text.
    error = taken.reason;
    return taken.path;
}

// Unwraps a restore result the way pathOf unwraps a take: the reason goes to `error`, and the
// return says whether the restore succeeded.
bool succeeded(const Result<Backups::Outcome>& result, QString& error)
{
    error = result.reason;
    return result.ok();
}

} // namespace

class TestBackups : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Counts adventures made in this run, so that each unnamed adventure gets its own file and so
    // its own backups folder.
    int serial = 0;
    // The time Backups reads through the clock set in init; tests change it to order backups or to
    // keep their names apart.
    QDateTime clock;

    // Seeds an adventure with two locations, Hall and Cellar, on top of what seededAdventure
    // writes. An empty name takes the next serial name, such as a3.sk for the third.
    QString adventure(const QString& name = {})
    {
        const QString file = name.isEmpty() ? QStringLiteral("a%1.sk").arg(++serial) : name;
        return TestSupport::seededAdventure(
            dir.filePath(file), {"INSERT INTO Locations (loc_id, loc_desc) VALUES (0, 'Hall')",
                                 "INSERT INTO Locations (loc_id, loc_desc) VALUES (1, 'Cellar')"});
    }

    // Opens the adventure, takes one backup and closes it again. On failure it warns with the
    // reason and returns an empty path, which tests check where it matters.
    QString take(const QString& path, Backups::Reason reason = Backups::Reason::Unknown)
    {
        ConnectionPtr cn = AdventureFile::open(path);
        QString error;
        const QString made = pathOf(Backups::take(*cn, path, reason), error);
        cn->Close();
        if (made.isEmpty())
            qWarning() << error;
        return made;
    }

private slots:
    void init()
    {
        // One fixed UTC moment with whole seconds, so names built from it can be compared
        // character for character.
        clock = QDateTime(QDate(2026, 12, 16), QTime(6, 47, 12), Qt::UTC);
        // The lambda captures `this`, so every backup sees the current value of `clock` without
        // setClock being called again.
        Backups::setClock([this] { return clock; });
    }

    void cleanup()
    {
        // An empty function gives Backups its own clock back; the statement hook is cleared as
        // well, in case a fault test left one set.
        Backups::setClock({});
        Connection::setStatementHook({});
    }

    void aBackupIsTheWholeAdventure()
    {
        const QString file = adventure();
        const QString made = take(file);
        // The backups folder sits beside the adventure and takes its base name plus '.backups':
        // for a1.sk that is a1.backups.
        QCOMPARE(QFileInfo(made).absolutePath(), QFileInfo(dir.filePath(QFileInfo(file).completeBaseName()
                                                                         + QStringLiteral(".backups"))).absoluteFilePath());
        // The name is the clock time followed by the adventure suffix. It carries no reason word,
        // since `take` defaults to Reason::Unknown.
        QCOMPARE(QFileInfo(made).fileName(), QStringLiteral("2026-12-16_06-47-12.sk"));
        QCOMPARE(rowsOf(made), rowsOf(file));
        AdventureFile::open(made)->Close(); // a complete adventure, marks and verifier with it
        // The copy is written under a '.part' name first, and none of that name may be left once
        // the backup is done.
        QVERIFY(!QFile::exists(made + QStringLiteral(".part")));

        const QList<Backups::Entry> entries = Backups::list(file);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().path, made);
        // The time is read back from the name and must equal the clock to the second.
        QCOMPARE(entries.first().taken, clock);
        QVERIFY(!entries.first().damaged);
        ConnectionPtr cn = Connection::openReadOnly(file);
        // Counts each table on the live adventure, to match the counts that the list entry read
        // from the backup.
        const auto count = [&](const char* table) {
            return cn->scalar(QStringLiteral("SELECT count(*) FROM ") + QLatin1String(table)).toInt();
        };
        const Backups::Entry& e = entries.first();
        QCOMPARE(e.locations, count("Locations"));
        QCOMPARE(e.objects, count("Objects"));
        QCOMPARE(e.messages, count("Messages"));
        QCOMPARE(e.events, count("Events"));
        QCOMPARE(e.status, count("Status"));
        QCOMPARE(e.words, count("Words"));
        // Rules out a match where both sides are zero: the seed gives two locations, and the file
        // holds some words.
        QVERIFY(e.locations >= 2 && e.words > 0);
        cn->Close();
    }

    // The target is a bound value: characters that mean something in SQL, a URI or a shell
    // are only part of the name.
    void oddNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("quote") << QStringLiteral("it's \"here\".sk");
        QTest::newRow("uri characters") << QStringLiteral("a?mode=ro#x%20.sk");
        QTest::newRow("statement") << QStringLiteral("x'; DROP TABLE Locations; --.sk");
        // A name with no '.sk' shows that the backups folder and the list do not depend on the
        // suffix.
        QTest::newRow("no suffix") << QStringLiteral("castle");
    }

    void oddNames()
    {
        QFETCH(QString, name);
        const QString file = adventure(name);
        const QString made = take(file);
        QVERIFY(!made.isEmpty());
        QCOMPARE(rowsOf(made), rowsOf(file));
        QCOMPARE(Backups::list(file).size(), 1);
    }

    // Two backups in the same clock second must get different names; a third, taken a second
    // later, lists before both, and the second lists before the first.
    void twoInOneSecondAreBothKept()
    {
        const QString file = adventure();
        const QString first = take(file);
        const QString second = take(file);
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        QVERIFY(first != second);
        clock = clock.addSecs(1);
        const QString third = take(file);
        const QList<Backups::Entry> entries = Backups::list(file);
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries.at(0).path, third);
        QCOMPARE(entries.at(1).path, second);
        QCOMPARE(entries.at(2).path, first);
    }

    void theNewestTwentyStay()
    {
        const QString file = adventure();
        QStringList made;
        // Kept + 5 backups a minute apart, then two files the backups did not make, then one more
        // backup: Kept + 6 in all.
        for (int i = 0; i < Backups::Kept + 5; ++i) {
            clock = clock.addSecs(60);
            made << take(file);
        }
        // Files the backups did not make are never removed.
        const QString folder = Backups::folderOf(file);
        write(QDir(folder).filePath(QStringLiteral("notes.txt")), "mine");
        // keep.sk has the adventure suffix but not a backup's timed name, so it is neither listed
        // nor removed.
        write(QDir(folder).filePath(QStringLiteral("keep.sk")), "mine");
        clock = clock.addSecs(60);
        made << take(file);

        const QList<Backups::Entry> entries = Backups::list(file);
        QCOMPARE(entries.size(), Backups::Kept);
        QCOMPARE(entries.first().path, made.last());
        // With Kept + 6 made, the first six are removed, and the oldest one left is made.at(6).
        QCOMPARE(entries.last().path, made.at(made.size() - Backups::Kept));
        for (qsizetype i = 0; i < made.size() - Backups::Kept; ++i)
            QVERIFY(!QFile::exists(made.at(i)));
        QVERIFY(QFile::exists(QDir(folder).filePath(QStringLiteral("notes.txt"))));
        QVERIFY(QFile::exists(QDir(folder).filePath(QStringLiteral("keep.sk"))));
    }

    // A clock set back, or a machine restored from a snapshot: the twenty newest names carry
    // later times than the clock. The copy just made stays all the same, and the oldest of
    // the others goes.
    void theCopyJustMadeStaysWhateverTheClockSays()
    {
        const QString file = adventure();
        const QDateTime setBack = clock;
        QStringList later;
        // Kept backups thirty days ahead of the clock and a minute apart, so every one of their
        // names sorts after the one about to be made.
        for (int i = 0; i < Backups::Kept; ++i) {
            clock = setBack.addDays(30).addSecs(60 * i);
            later << take(file);
        }
        // Back to the earlier time: the new backup's name is now the oldest of them all.
        clock = setBack;
        QString error;
        ConnectionPtr cn = AdventureFile::open(file);
        const QString made = pathOf(Backups::take(*cn, file), error);
        cn->Close();
        QVERIFY2(!made.isEmpty(), qPrintable(error));
        QVERIFY(QFile::exists(made));
        QCOMPARE(rowsOf(made), rowsOf(file));
        const QList<Backups::Entry> entries = Backups::list(file);
        QCOMPARE(entries.size(), Backups::Kept);
        // It lists last because its name is the oldest, yet it is kept.
        QCOMPARE(entries.last().path, made);
        // To stay within Kept, the oldest of the later copies goes instead, and all the others
        // stay.
        QVERIFY(!QFile::exists(later.first()));
        for (qsizetype i = 1; i < later.size(); ++i)
            QVERIFY(QFile::exists(later.at(i)));
    }

    // A backup whose table page was overwritten still shows its counts; the list marks it as
    // damaged, and restoring it is refused with the adventure left as it was.
    void aBackupWithADamagedPageIsNotRestored()
    {
        const QString file = adventure();
        const QString bad = take(file);
        // Overwrites a page of the Events table in the backup file.
        QVERIFY(TestSupport::damageTablePage(bad, QStringLiteral("Events")));
        const QList<Backups::Entry> entries = Backups::list(file);
        QCOMPARE(entries.size(), 1);
        QVERIFY(entries.first().damaged);
        // Only the word 'Page' is checked; the rest of the message is free to change.
        QVERIFY2(entries.first().problem.contains(QStringLiteral("Page")), qPrintable(entries.first().problem));

        const QByteArray before = TestSupport::fileBytes(file);
        QString error;
        // The restore checks the backup before it touches the adventure, and the byte comparison
        // below shows the adventure unchanged.
        QVERIFY(!succeeded(Backups::restore(bad, file), error));
        QVERIFY2(error.contains(QStringLiteral("is damaged")), qPrintable(error));
        QCOMPARE(TestSupport::fileBytes(file), before);
        QCOMPARE(Backups::list(file).size(), 1); // no backup of the state that stayed
        // No hidden work file with 'restore' in its name is left beside the adventure.
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral(".*restore*")}, QDir::Files | QDir::Hidden), QStringList{});
    }

    // A part-made copy that a killed run left is removed when the next backup starts; one that
    // a live run still holds stays.
    void aKilledRunsCopyIsRemovedByTheNext()
    {
        const QString file = adventure();
        const QString folder = Backups::folderOf(file);
        QVERIFY(QDir().mkdir(folder));
        // A leftover part file that nothing holds, as a killed run would leave it.
        const QString left = QDir(folder).filePath(QStringLiteral("2026-12-16_06-00-00.sk.part"));
        write(left, "half a copy");
        QString why;
        // SpareFiles keeps this one held, the way a run still copying would. The next backup has
        // to tell the two apart.
        SpareFiles::Held live = SpareFiles::createFile(QDir(folder).filePath(QStringLiteral("2026-12-16_06-30-00.sk.part")), &why);
        QVERIFY2(live.isHeld(), qPrintable(why));
        QVERIFY(!take(file).isEmpty());
        QVERIFY(!QFile::exists(left));
        QVERIFY(QFile::exists(live.path()));
        // Releasing the held file removes it, and no part file is left in the folder.
        live.remove();
        QVERIFY(!QFile::exists(live.path()));
        QCOMPARE(QDir(folder).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden), QStringList{});
    }

    // A backups folder that cannot be written is named as the cause.
    void aReadOnlyFolderIsNamed()
    {
        const QString file = adventure();
        const QString folder = Backups::folderOf(file);
        QVERIFY(QDir().mkdir(folder));
        // Owner read and execute only, so the folder can be listed but nothing can be made in it.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        // A user such as root can write regardless of these rights; the test then has nothing to
        // check, so it puts the rights back and skips.
        if (QFileInfo(folder).isWritable()) {
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QSKIP("this user can write a read-only folder");
        }
        ConnectionPtr cn = AdventureFile::open(file);
        QString error;
        QVERIFY(pathOf(Backups::take(*cn, file), error).isEmpty());
        cn->Close();
        // The rights are put back before any check, so that the temporary folder can still be
        // removed when a check fails.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY2(error.contains(QStringLiteral("the backups folder '%1' cannot be written").arg(QDir::toNativeSeparators(folder))),
                 qPrintable(error));
        // The message names the folder, not the lower-level error from opening the copy.
        QVERIFY2(!error.contains(QStringLiteral("unable to open")), qPrintable(error));
    }

    // Each backup keeps why it was taken in its name; one named by its time alone, as earlier
    // programs named them, lists and restores with no reason.
    void theReasonIsKept_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        // Each row gives the reason, the file name it produces at the fixed clock, and the text
        // reasonText shows for it.
        QTest::newRow("import") << int(Backups::Reason::Import) << "2026-12-16_06-47-12.import.sk" << "before an import";
        QTest::newRow("delete") << int(Backups::Reason::Delete) << "2026-12-16_06-47-12.delete.sk" << "before a delete";
        QTest::newRow("replace") << int(Backups::Reason::Replace) << "2026-12-16_06-47-12.replace.sk" << "before a replace";
        QTest::newRow("text") << int(Backups::Reason::Text) << "2026-12-16_06-47-12.text.sk"
                              << "before it was replaced from a text";
        QTest::newRow("restore") << int(Backups::Reason::Restore) << "2026-12-16_06-47-12.restore.sk" << "before a restore";
        // Unknown adds no word to the name and shows as empty text.
        QTest::newRow("none") << int(Backups::Reason::Unknown) << "2026-12-16_06-47-12.sk" << "";
    }

    void theReasonIsKept()
    {
        QFETCH(int, reason);
        QFETCH(QString, name);
        QFETCH(QString, shown);
        const QString file = adventure();
        const QString made = take(file, Backups::Reason(reason));
        QCOMPARE(QFileInfo(made).fileName(), name);
        const QList<Backups::Entry> entries = Backups::list(file);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(int(entries.first().reason), reason);
        QCOMPARE(Backups::reasonText(entries.first().reason), shown);
        QVERIFY(!entries.first().damaged);
        QCOMPARE(entries.first().locations, 2);
        // It restores as any backup does, and the adventure as it stood is kept as taken
        // before the restore.
        clock = clock.addSecs(1);
        QString error;
        // The restore first backs up the adventure as it stands, with reason Restore, and then
        // puts the chosen backup in place. Moving the clock a second on gives that copy a name of
        // its own.
        QVERIFY2(succeeded(Backups::restore(made, file), error), qPrintable(error));
        QCOMPARE(rowsOf(file), rowsOf(made));
        const QList<Backups::Entry> after = Backups::list(file);
        QCOMPARE(after.size(), 2);
        // The list is newest first, so the copy the restore took heads it.
        QCOMPARE(after.first().reason, Backups::Reason::Restore);
    }

    // Copies of every reason in one second are numbered apart and listed newest first; a word
    // this program does not know lists as no known reason.
    void reasonsInOneSecond()
    {
        const QString file = adventure();
        const QString first = take(file, Backups::Reason::Import);
        const QString second = take(file);
        const QString third = take(file, Backups::Reason::Delete);
        QCOMPARE(QFileInfo(first).fileName(), QStringLiteral("2026-12-16_06-47-12.import.sk"));
        // Within one second the second copy gets _2 and the third gets _3, and the number comes
        // before the reason word.
        QCOMPARE(QFileInfo(second).fileName(), QStringLiteral("2026-12-16_06-47-12_2.sk"));
        QCOMPARE(QFileInfo(third).fileName(), QStringLiteral("2026-12-16_06-47-12_3.delete.sk"));
        // A copy whose name has a word this program does not know, numbered 4 so that it sorts
        // newest.
        const QString later = QDir(Backups::folderOf(file)).filePath(QStringLiteral("2026-12-16_06-47-12_4.tidy.sk"));
        QVERIFY(QFile::copy(first, later));
        const QList<Backups::Entry> entries = Backups::list(file);
        QCOMPARE(entries.size(), 4);
        QCOMPARE(entries.at(0).path, later);
        // It is still listed, with Reason::Unknown.
        QCOMPARE(entries.at(0).reason, Backups::Reason::Unknown);
        QCOMPARE(entries.at(1).path, third);
        QCOMPARE(entries.at(2).path, second);
        QCOMPARE(entries.at(3).path, first);
        QCOMPARE(entries.at(3).reason, Backups::Reason::Import);
    }

    void theOldestCanBeRestored()
    {
        const QString file = adventure();
        const QStringList rows = rowsOf(file);
        QStringList made;
        // Each backup is followed by a new message, so the backups all differ and the first one
        // holds only the seeded rows.
        for (int i = 0; i < Backups::Kept; ++i) {
            clock = clock.addSecs(60);
            made << take(file);
            ConnectionPtr cn = AdventureFile::open(file);
            cn->Execute(QStringLiteral("INSERT INTO Messages (msg_id, msg_text) VALUES (?, 'more')"), {100 + i});
            cn->Close();
        }
        // One more minute, so the backup that the restore takes first gets a new name.
        clock = clock.addSecs(60);
        QString error;
        QVERIFY2(succeeded(Backups::restore(made.first(), file), error), qPrintable(error));
        QCOMPARE(rowsOf(file), rows);
        // The restore's own backup takes the count past Kept, and the oldest backup is the very
        // one being restored; the rows still come back, and the count stays at Kept.
        QCOMPARE(Backups::list(file).size(), Backups::Kept);
    }

    void damagedFilesAreListedAsDamaged_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("not a database at all");
        // The database signature followed by filler bytes: it starts like a database file but is
        // not one.
        QTest::newRow("header only") << QByteArray("SQLite format 3\0", 16) + QByteArray(84, '\xff');
        QTest::newRow("cut short") << QByteArray(); // a real backup, truncated below
    }

    void damagedFilesAreListedAsDamaged()
    {
        QFETCH(QByteArray, bytes);
        const QString file = adventure();
        const QString good = take(file);
        // Named earlier in time than the good backup, so it lists second.
        QString bad = QDir(Backups::folderOf(file)).filePath(QStringLiteral("2026-12-16_06-00-00.sk"));
        // The cut-short row takes the first half of the good backup's bytes.
        if (QByteArray(QTest::currentDataTag()) == "cut short") {
            QFile f(good);
            QVERIFY(f.open(QIODevice::ReadOnly));
            bytes = f.read(f.size() / 2);
        }
        write(bad, bytes);
        const QList<Backups::Entry> entries = Backups::list(file);
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0).path, good);
        QVERIFY(!entries.at(0).damaged);
        QCOMPARE(entries.at(1).path, bad);
        QVERIFY(entries.at(1).damaged);
        // A backup that cannot be read shows -1 as its counts.
        QCOMPARE(entries.at(1).locations, -1);
        // A damaged backup is never put in place of the adventure.
        const QByteArray before = TestSupport::fileBytes(file);
        QString error;
        QVERIFY(!succeeded(Backups::restore(bad, file), error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(TestSupport::fileBytes(file), before);
        // As with a damaged page, no hidden restore work file is left beside the adventure.
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral(".*restore*")}, QDir::Files | QDir::Hidden), QStringList{});
    }

    // A real database with a Locations table but nothing else of an adventure is still listed as
    // damaged.
    void anotherDatabaseIsDamaged()
    {
        const QString file = adventure();
        QDir().mkdir(Backups::folderOf(file));
        const QString other = QDir(Backups::folderOf(file)).filePath(QStringLiteral("2026-01-01_00-00-00.sk"));
        ConnectionPtr cn = Connection::create(other);
        cn->Execute(QStringLiteral("CREATE TABLE Locations(x)"));
        cn->Close();
        const QList<Backups::Entry> entries = Backups::list(file);
        QCOMPARE(entries.size(), 1);
        QVERIFY(entries.first().damaged);
    }

    void aFailedBackupChangesNothing_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::newRow("a file where the folder should be") << QStringLiteral("file");
        QTest::newRow("the copy fails") << QStringLiteral("vacuum");
        QTest::newRow("a transaction is open") << QStringLiteral("transaction");
    }

    void aFailedBackupChangesNothing()
    {
        QFETCH(QString, cause);
        const QString file = adventure();
        const QString folder = Backups::folderOf(file);
        // A plain file where the backups folder belongs, so the folder cannot be made.
        if (cause == QLatin1String("file"))
            write(folder, "in the way");
        ConnectionPtr cn = AdventureFile::open(file);
        const QStringList rows = rowsOf(file);
        std::optional<TestSupport::StatementFault> fault;
        if (cause == QLatin1String("vacuum"))
            fault.emplace(QStringLiteral("VACUUM"));
        if (cause == QLatin1String("transaction"))
            cn->BeginTrans();
        QString error;
        QVERIFY(pathOf(Backups::take(*cn, file), error).isEmpty());
        // Every cause gives the same opening to the message, with the adventure path as it was
        // passed in.
        QVERIFY2(error.startsWith(QStringLiteral("No backup of '%1' could be made: ").arg(file)), qPrintable(error));
        if (cause == QLatin1String("transaction"))
            cn->RollbackTrans();
        // The fault is lifted before the connection is closed and before rowsOf runs.
        fault.reset();
        cn->Close();
        QCOMPARE(rowsOf(file), rows);
        QVERIFY(Backups::list(file).isEmpty());
        // The blocking file is left as it was; where the folder was made, it must hold no file,
        // not even a part file.
        if (cause == QLatin1String("file"))
            QCOMPARE(TestSupport::fileBytes(folder), QByteArray("in the way"));
        else if (QFileInfo(folder).isDir())
            QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{});
    }

    void aFileThatIsNotOpen()
    {
        const QString file = adventure();
        const QByteArray before = TestSupport::fileBytes(file);
        QString error;
        // takeOfFile opens the file itself, and the adventure's bytes stay as they were.
        const QString made = pathOf(Backups::takeOfFile(file), error);
        QVERIFY2(!made.isEmpty(), qPrintable(error));
        QCOMPARE(rowsOf(made), rowsOf(file));
        QCOMPARE(TestSupport::fileBytes(file), before);

        // A missing file fails, and its name appears in the reason.
        QVERIFY(pathOf(Backups::takeOfFile(dir.filePath(QStringLiteral("missing.sk"))), error).isEmpty());
        QVERIFY(error.contains(QStringLiteral("missing.sk")));
        const QString text = dir.filePath(QStringLiteral("plain.sk"));
        write(text, "not a database at all, but long enough to be read as a header of one");
        // The text file fails to back up and is left byte for byte.
        QVERIFY(pathOf(Backups::takeOfFile(text), error).isEmpty());
        QCOMPARE(TestSupport::fileBytes(text), QByteArray("not a database at all, but long enough to be read as a header of one"));
    }

    void restorePutsTheRowsBack()
    {
        const QString file = adventure();
        // Unusual rights on the adventure, to see that the restored file keeps them.
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
        const QFileDevice::Permissions permissions = QFile::permissions(file);
        const QStringList rows = rowsOf(file);
        const QString made = take(file);
        {
            ConnectionPtr cn = AdventureFile::open(file);
            // Changes made after the backup: no locations left, and an extra message.
            cn->Execute(QStringLiteral("DELETE FROM Locations"));
            cn->Execute(QStringLiteral("INSERT INTO Messages (msg_id, msg_text) VALUES (9, 'new')"));
            cn->Close();
        }
        QVERIFY(rowsOf(file) != rows);
        QString error;
        QVERIFY2(succeeded(Backups::restore(made, file), error), qPrintable(error));
        QCOMPARE(rowsOf(file), rows);
        AdventureFile::open(file)->Close();
        QVERIFY(QFile::exists(made)); // the backup stays for another time
        // The state it replaced was backed up first.
        const QList<Backups::Entry> entries = Backups::list(file);
        QCOMPARE(entries.size(), 2);
        // The backup taken before the restore has no locations, as the adventure then stood.
        QCOMPARE(entries.at(0).locations, 0);
        QCOMPARE(entries.at(1).path, made);
        // The restored file has the rights the adventure had before it.
        QCOMPARE(QFile::permissions(file), permissions);
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral(".*restore*")}, QDir::Files | QDir::Hidden), QStringList{});
    }
};

QTEST_GUILESS_MAIN(TestBackups)
#include "tst_backups.moc"
