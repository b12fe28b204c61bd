#include "Platform/DataFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// Where a program finds its help page and web runtime, installed and in the build tree.
class TestDataFiles : public QObject {
    Q_OBJECT

    static bool makeFile(const QString& path)
    {
        if (!QDir().mkpath(QFileInfo(path).path()))
            return false;
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
    }

private slots:
    void find_data()
    {
        QTest::addColumn<QStringList>("files"); // made under the prefix
        QTest::addColumn<QString>("found");     // relative to the prefix
        QTest::newRow("installed") << QStringList{"share/taleweave/taleweave.html"}
                                   << "share/taleweave/taleweave.html";
        QTest::newRow("build tree, beside the program") << QStringList{"bin/taleweave.html"} << "bin/taleweave.html";
        // An installation wins over a stray copy beside the program.
        QTest::newRow("both") << QStringList{"bin/taleweave.html", "share/taleweave/taleweave.html"}
                              << "share/taleweave/taleweave.html";
        // Missing: the place named is where this kind of tree keeps it.
        QTest::newRow("missing from an installation") << QStringList{"share/taleweave/demo.sk"}
                                                      << "share/taleweave/taleweave.html";
        QTest::newRow("missing from the build tree") << QStringList{} << "bin/taleweave.html";
        // Only a file counts.
        QTest::newRow("a folder of that name") << QStringList{"share/taleweave/taleweave.html/x"}
                                               << "share/taleweave/taleweave.html";
    }

    void find()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, found);
        QTemporaryDir prefix;
        QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("bin")));
        for (const QString& file : files)
            QVERIFY(makeFile(prefix.filePath(file)));
        QCOMPARE(DataFiles::find(QStringLiteral("taleweave.html"), prefix.filePath(QStringLiteral("bin"))),
                 prefix.filePath(found));
    }
};

QTEST_GUILESS_MAIN(TestDataFiles)
#include "tst_datafiles.moc"
