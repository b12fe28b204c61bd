#include "Engine/SavedGameFormat.h"
#include "Support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// The file types an installation gives the desktop, read as the desktop reads them, over files
// that the programs write: an adventure is told from another SQLite file by its header, and a
// saved game by its text, also when the name says nothing. The types are installed beside the
// system's own and compiled by shared-mime-info's update-mime-database, as the package's
// trigger does (Qt depends on shared-mime-info, so both are there), and read by Qt's reader.
class TestFileTypes : public QObject {
    Q_OBJECT
    QTemporaryDir data; // share/ (XDG_DATA_DIRS) and an empty home/ (XDG_DATA_HOME)
    QTemporaryDir files;

private slots:
    void initTestCase()
    {
        const QString packages = data.filePath(QStringLiteral("share/mime/packages"));
        QVERIFY(QDir().mkpath(packages));
        QVERIFY(QDir().mkpath(data.filePath(QStringLiteral("home"))));
        const QString system = QStringLiteral("/usr/share/mime/packages/freedesktop.org.xml");
        if (!QFileInfo::exists(system))
            QSKIP("shared-mime-info's freedesktop.org.xml is not installed");
        QVERIFY(QFile::copy(system, packages + QStringLiteral("/freedesktop.org.xml")));
        QVERIFY(QFile::copy(TestPaths::mimeTypes(), packages + QStringLiteral("/taleweave.xml")));
        QProcess compile;
        compile.start(QStringLiteral("update-mime-database"), {data.filePath(QStringLiteral("share/mime"))});
        QVERIFY2(compile.waitForFinished(60000) && compile.exitStatus() == QProcess::NormalExit
                     && compile.exitCode() == 0,
                 qPrintable(compile.errorString() + QString::fromLocal8Bit(compile.readAllStandardError())));
        // Before the first use of the MIME database, which reads the folders once.
        qputenv("XDG_DATA_DIRS", QFile::encodeName(data.filePath(QStringLiteral("share"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(data.filePath(QStringLiteral("home"))));

        for (const char* name : {"demo.sk", "demo"})
            QVERIFY(QFile::copy(TestPaths::demo(), files.filePath(QLatin1String(name))));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            db.setDatabaseName(files.filePath(QStringLiteral("other")));
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("CREATE TABLE t (x)")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));

        SavedGameFormat::Contents game;
        // The longest name a saved game carries, ahead of the format's name in the text.
        game.adventureName = QString(100, QChar(0x00e9));
        game.fingerprint = QString(64, u'a');
        game.game.name = Core::fromQString(QStringLiteral("Cellar"));
        game.game.location = 1LL;
        const QByteArray text = SavedGameFormat::write(game);
        for (const char* name : {"cellar.twsave", "cellar"}) {
            QFile f(files.filePath(QLatin1String(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(text), text.size());
        }
        QFile json(files.filePath(QStringLiteral("other.json")));
        QVERIFY(json.open(QIODevice::WriteOnly));
        json.write("{\n    \"format\": \"something else\"\n}\n");
    }

    void typeOfFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("type");
        QTest::newRow("adventure") << "demo.sk" << "application/x-taleweave-adventure";
        QTest::newRow("adventure by its header alone") << "demo" << "application/x-taleweave-adventure";
        QTest::newRow("another SQLite file") << "other" << "application/vnd.sqlite3";
        QTest::newRow("saved game") << "cellar.twsave" << "application/x-taleweave-saved-game";
        QTest::newRow("saved game by its text alone") << "cellar" << "application/x-taleweave-saved-game";
        QTest::newRow("other JSON") << "other.json" << "application/json";
    }

    void typeOfFile()
    {
        QFETCH(QString, file);
        QFETCH(QString, type);
        QCOMPARE(QMimeDatabase().mimeTypeForFile(files.filePath(file)).name(), type);
    }

    void typesKnowTheirParents()
    {
        const QMimeDatabase db;
        QVERIFY(db.mimeTypeForName(QStringLiteral("application/x-taleweave-adventure")).inherits(QStringLiteral("application/vnd.sqlite3")));
        // Not a kind of text: a desktop would hand a saved game to a text editor.
        const QMimeType saved = db.mimeTypeForName(QStringLiteral("application/x-taleweave-saved-game"));
        QVERIFY(saved.isValid());
        QVERIFY(!saved.inherits(QStringLiteral("application/json")));
        QVERIFY(!saved.inherits(QStringLiteral("text/plain")));
        QCOMPARE(db.mimeTypeForName(QStringLiteral("application/x-taleweave-adventure")).comment(), QStringLiteral("Taleweave adventure"));
    }
};

QTEST_GUILESS_MAIN(TestFileTypes)
#include "tst_filetypes.moc"
