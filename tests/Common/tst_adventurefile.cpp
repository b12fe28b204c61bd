#include "Common/AdventureFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QtTest>

namespace {

QByteArray digest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

void makeAdventure(const QString& path)
{
    ConnectionPtr cn = AdventureFile::create(path);
    Transaction t(*cn);
    AdventureFile::stamp(*cn);
    t.commit();
    cn->Close();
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
        QCOMPARE(AdventureFile::databasePassword(), QStringLiteral("TidesRunSlow"));
        qputenv("TALEWEAVE_DATABASE_PASSWORD", "Other");
        QCOMPARE(AdventureFile::databasePassword(), QStringLiteral("Other"));
        QVERIFY(!AdventureFile::openText(path("a.sk")).contains(QStringLiteral("Other")));
    }

    void opensWhatItMade()
    {
        // A path with characters that mean something in a URI or a connection text.
        QTemporaryDir own;
        const QString p = own.filePath(QStringLiteral("odd ?#%20;Data Source=x.sk"));
        makeAdventure(p);
        ConnectionPtr cn = AdventureFile::open(p);
        QVERIFY(cn->isOpen());
        QCOMPARE(QDir(own.path()).entryList(QDir::Files), QStringList{QFileInfo(p).fileName()});
        QFile f(p);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(!f.readAll().contains(AdventureFile::databasePassword().toUtf8()));
    }

    // Each bad file gives its own error and is neither created nor changed.
    void refusedFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content"); // null: no file at all
        QTest::addColumn<bool>("wrongPassword");
        QTest::addColumn<qint32>("number");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << "missing.sk" << QByteArray() << false << qint32(VbError::ProviderError)
                                 << "Could not find file";
        QTest::newRow("text file") << "notes.sk" << QByteArray("just some text\n") << false
                                   << qint32(VbError::ProviderError) << "Unrecognized database format";
        QTest::newRow("empty file") << "empty.sk" << QByteArray("") << false << qint32(VbError::ProviderError)
                                    << "Unrecognized database format";
        QTest::newRow("other database") << "other.sk" << QByteArray("sqlite") << false
                                        << qint32(VbError::ProviderError) << "Unrecognized database format";
        QTest::newRow("wrong password") << "locked.sk" << QByteArray("adventure") << true
                                        << qint32(VbError::InvalidPassword) << "Not a valid password";
    }

    void refusedFiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, wrongPassword);
        QFETCH(qint32, number);
        QFETCH(QString, message);
        const QString p = path(name);
        if (content == "adventure") {
            makeAdventure(p);
        } else if (content == "sqlite") {
            ConnectionPtr cn = Connection::create(p);
            cn->Execute(QStringLiteral("CREATE TABLE Words(wrd_id INTEGER)"));
            cn->Close();
        } else if (!content.isNull()) {
            QFile f(p);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        if (wrongPassword)
            qputenv("TALEWEAVE_DATABASE_PASSWORD", "NotTheOne");
        const QStringList before = QDir(dir.path()).entryList(QDir::Files);
        const QByteArray hash = digest(p);
        try {
            AdventureFile::open(p);
            QFAIL("opened");
        } catch (const VbError& e) {
            QCOMPARE(e.number, number);
            QVERIFY2(e.description.contains(message), qPrintable(e.description));
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), before);
        QCOMPARE(digest(p), hash);
    }

    void createIsExclusive()
    {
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
        QFile side(p + QStringLiteral("-journal"));
        QVERIFY(side.open(QIODevice::WriteOnly));
        side.close();
        AdventureFile::remove(p);
        QVERIFY(!QFileInfo::exists(p));
        QVERIFY(!QFileInfo::exists(p + QStringLiteral("-journal")));
    }
};

QTEST_GUILESS_MAIN(TestAdventureFile)
#include "tst_adventurefile.moc"
