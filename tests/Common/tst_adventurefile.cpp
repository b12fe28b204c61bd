/*
 * Tests how adventure files are opened, created, refused and removed. The database password is a
 * setting that an environment variable can override, and cleanup clears that variable after every
 * test and data row. Files made by makeAdventure must open again, even at awkward paths or with
 * the verifier an earlier build stored. Each kind of bad file must fail with its own error number
 * and description. digest hashes a file before and after each attempt, so the test can show that a
 * refused or pre-existing file was left untouched. The last tests cover exclusive creation,
 * removal of side files and the free names proposed for new files.
 */
#include "Common/Format/AdventureFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTest>

namespace {

// Returns an empty array when the file cannot be read, so a file that is missing before and after
// compares equal.
QByteArray digest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// A stamped adventure file, with `rows` rows of text so that it spans many pages.
void makeAdventure(const QString& path, int rows = 0)
{
    // The stamp and the table are committed in one transaction. In the "truncated" case, 200 rows
    // of 100 characters give enough pages that halving the file cuts into data.
    ConnectionPtr cn = AdventureFile::create(path);
    Transaction t(*cn);
    AdventureFile::stamp(*cn);
    cn->Execute(QStringLiteral("CREATE TABLE Messages(msg_id INTEGER, msg_text TEXT)"));
    for (int i = 0; i < rows; ++i)
        cn->Execute(QStringLiteral("INSERT INTO Messages VALUES (?, ?)"), {i, QString(100, u'm')});
    t.commit();
    cn->Close();
}

QString notTaleweave()
{
    return QStringLiteral("The file is not a Taleweave adventure.");
}

} // namespace

class TestAdventureFile : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    QString path(const QString& name) const { return dir.filePath(name); }

private slots:
    void cleanup() { qunsetenv("TALEWEAVE_DATABASE_PASSWORD"); }

    void passwordIsASetting()
    {
        // With the variable unset, the built-in default is used. Once it is set, its value wins,
        // and the text openText builds must not contain that value.
        QCOMPARE(AdventureFile::databasePassword(), QStringLiteral("TidesRunSlow"));
        qputenv("TALEWEAVE_DATABASE_PASSWORD", "Other");
        QCOMPARE(AdventureFile::databasePassword(), QStringLiteral("Other"));
        QVERIFY(!AdventureFile::openText(path("a.sk")).contains(QStringLiteral("Other")));
    }

    void opensWhatItMade()
    {
        // A path with characters that mean something in a URI or a connection text.
        QTemporaryDir own;
        // Spaces, ?, #, %20, ; and "Data Source=" would name a different file if the path went
        // unescaped into a URI or a connection text. The entry list checks that exactly this one
        // file exists.
        const QString p = own.filePath(QStringLiteral("odd ?#%20;Data Source=x.sk"));
        makeAdventure(p);
        ConnectionPtr cn = AdventureFile::open(p);
        QVERIFY(cn->isOpen());
        QCOMPARE(QDir(own.path()).entryList(QDir::Files), QStringList{QFileInfo(p).fileName()});
        QFile f(p);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The password must not appear anywhere in the file's bytes.
        QVERIFY(!f.readAll().contains(AdventureFile::databasePassword().toUtf8()));
    }

    // The verifier as an earlier build stored it: the default password, this salt, 4096 rounds.
    void opensAFileMadeBefore()
    {
        const QString p = path(QStringLiteral("before.sk"));
        makeAdventure(p);
        {
            ConnectionPtr cn = Connection::open(p);
            // Overwrites the stamp with a stored salt, verifier and iteration count so the file
            // looks as an earlier build left it.
            cn->Execute(QStringLiteral("UPDATE TaleweaveFile SET salt = ?, verifier = ?, iterations = 4096"),
                        {QByteArray("Taleweave file!!"),
                         QByteArray::fromHex("4bd0d432ede333675404f71c3b4ee7c37cb744a11e5bdf677240247024269cf2")});
            cn->Close();
        }
        QVERIFY(AdventureFile::open(p)->isOpen());
        // A password that differs only in letter case must be refused.
        qputenv("TALEWEAVE_DATABASE_PASSWORD", "tidesrunslow");
        QVERIFY_THROWS_EXCEPTION(VbError, AdventureFile::open(p));
    }

    // Each bad file gives its own error, with the database's own reason where it has one,
    // and is neither created nor changed. Only a database without our marks is "not a
    // Taleweave adventure".
    void refusedFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("content"); // how the file is made; "" for no file at all
        QTest::addColumn<qint32>("number");
        QTest::addColumn<QStringList>("message"); // every part must be in the description
        // Every row expects ProviderError except the wrong password.
        const qint32 provider = VbError::ProviderError;
        const QString notOurs = notTaleweave();
        QTest::newRow("missing") << "missing.sk" << "" << provider << QStringList{"Could not find file"};
        QTest::newRow("garbage bytes") << "notes.sk" << "text" << provider
                                       << QStringList{"is damaged or is not a database file", "file is not a database"};
        QTest::newRow("truncated adventure") << "cut.sk" << "truncated" << provider
                                             << QStringList{"is damaged or is not a database file",
                                                            "database disk image is malformed"};
        QTest::newRow("locked by another program") << "busy.sk" << "locked" << provider
                                                   << QStringList{"is in use by another program", "database is locked"};
        QTest::newRow("folder without write permission") << "readonly/ro.sk" << "read-only folder" << provider
                                                         << QStringList{"cannot be written",
                                                                        "attempt to write a readonly database"};
        QTest::newRow("empty file") << "empty.sk" << "empty" << provider
                                    << QStringList{"Unrecognized database format", notOurs};
        QTest::newRow("other database") << "other.sk" << "sqlite" << provider
                                        << QStringList{"Unrecognized database format", notOurs};
        QTest::newRow("wrong password") << "password.sk" << "wrong password" << qint32(VbError::InvalidPassword)
                                        << QStringList{"Not a valid password"};
    }

    void refusedFiles()
    {
        QFETCH(QString, name);
        QFETCH(QString, content);
        QFETCH(qint32, number);
        QFETCH(QStringList, message);
        const QString p = path(name);
        // Makes the "readonly" subfolder for that row; for the other rows the folder already
        // exists.
        QDir(dir.path()).mkpath(QFileInfo(p).path());
        // Declared at function scope so the exclusive lock lasts through the open below.
        ConnectionPtr holder; // a second connection that keeps the file locked
        const QString folder = QFileInfo(p).path();
        // Restores the folder's owner rights on every exit, including QSKIP and failed checks, so
        // the temporary folder can still be deleted.
        const auto writable = qScopeGuard([&] {
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        });
        if (content == "text" || content == "empty") {
            QFile f(p);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content == "text" ? "just some text\n" : "");
        } else if (content == "sqlite") {
            ConnectionPtr cn = Connection::create(p);
            cn->Execute(QStringLiteral("CREATE TABLE Words(wrd_id INTEGER)"));
            cn->Close();
        } else if (!content.isEmpty()) {
            // A real adventure is made for the truncated, locked, read-only-folder and
            // wrong-password rows; "missing" gets no file at all.
            makeAdventure(p, content == "truncated" ? 200 : 0);
        }
        if (content == "truncated") {
            QFile f(p);
            QVERIFY(f.resize(f.size() / 2));
        } else if (content == "locked") {
            holder = Connection::open(p);
            // The exclusive transaction holds the file's lock until the holder is released at the
            // end of the function.
            holder->Execute(QStringLiteral("BEGIN EXCLUSIVE"));
        } else if (content == "read-only folder") {
            // Running as root ignores the folder's rights, so a probe file that can be created
            // means the row cannot be tested.
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            QFile probe(folder + QStringLiteral("/probe"));
            if (probe.open(QIODevice::WriteOnly)) {
                probe.remove();
                QSKIP("Running with rights that ignore folder permissions (root), so the folder takes new files.");
            }
        } else if (content == "wrong password") {
            qputenv("TALEWEAVE_DATABASE_PASSWORD", "NotTheOne");
        }
        // Taken before the open and compared after it, to show that no file was added and none was
        // changed.
        const QStringList before = QDir(folder).entryList(QDir::Files);
        const QByteArray hash = digest(p);
        try {
            AdventureFile::open(p);
            QFAIL("opened");
        } catch (const VbError& e) {
            QCOMPARE(e.number, number);
            for (const QString& part : message)
                QVERIFY2(descriptionOf(e).contains(part), qPrintable(descriptionOf(e)));
            // The "not an adventure" text may only appear on rows that expect it.
            QVERIFY2(!descriptionOf(e).contains(notTaleweave()) || message.contains(notTaleweave()),
                     qPrintable(descriptionOf(e)));
        }
        QCOMPARE(QDir(folder).entryList(QDir::Files), before);
        QCOMPARE(digest(p), hash);
    }

    void createIsExclusive()
    {
        // AdventureFile::exists must report a file that is not a database. Creating over it must
        // throw and leave its bytes exactly as they were.
        const QString p = path(QStringLiteral(".hidden.sk"));
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep me");
        f.close();
        QVERIFY(AdventureFile::exists(p));
        QVERIFY_THROWS_EXCEPTION(VbError, AdventureFile::create(p));
        QCOMPARE(digest(p), QCryptographicHash::hash("keep me", QCryptographicHash::Sha256));
    }

    void removeTakesSideFiles()
    {
        const QString p = path(QStringLiteral("gone.sk"));
        makeAdventure(p);
        // An empty journal beside the file, which remove must delete as well.
        QFile side(p + QStringLiteral("-journal"));
        QVERIFY(side.open(QIODevice::WriteOnly));
        side.close();
        AdventureFile::remove(p);
        QVERIFY(!QFileInfo::exists(p));
        QVERIFY(!QFileInfo::exists(p + QStringLiteral("-journal")));
    }

    // The name proposed for a new adventure never names a file that is there.
    void unusedPathIsFree_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("free") << QStringList{} << "castle.sk" << "castle.sk";
        QTest::newRow("taken") << QStringList{"castle.sk"} << "castle.sk" << "castle 2.sk";
        QTest::newRow("the next taken too") << QStringList{"castle.sk", "castle 2.sk"} << "castle.sk" << "castle 3.sk";
        QTest::newRow("a folder of that name") << QStringList{"castle.sk/"} << "castle.sk" << "castle 2.sk";
        // %1 and %2 in the name must survive as written, not be filled like QString::arg
        // placeholders; the number goes before the extension.
        QTest::newRow("marks in the name") << QStringList{"a%1 %2.sk"} << "a%1 %2.sk" << "a%1 %2 2.sk";
    }

    void unusedPathIsFree()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, wanted);
        QFETCH(QString, proposed);
        QTemporaryDir here;
        for (const QString& name : present) {
            // A trailing slash marks a folder to make instead of a file.
            if (name.endsWith(u'/')) {
                QVERIFY(QDir(here.path()).mkdir(name.chopped(1)));
            } else {
                QFile f(here.filePath(name));
                QVERIFY(f.open(QIODevice::WriteOnly));
            }
        }
        QCOMPARE(AdventureFile::unusedPath(here.filePath(wanted)), here.filePath(proposed));
    }
};

QTEST_GUILESS_MAIN(TestAdventureFile)
#include "tst_adventurefile.moc"
