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

    // A file of the installed data folder is known by any of its names; one beside it, or in
    // a folder whose name only begins like it, is not.
    void isInstalled_data()
    {
        QTest::addColumn<QString>("made");  // relative to the prefix; empty: nothing is made
        QTest::addColumn<QString>("asked"); // relative to the prefix
        QTest::addColumn<bool>("installed");
        QTest::newRow("in the folder") << "share/taleweave/demo.sk" << "share/taleweave/demo.sk" << true;
        QTest::newRow("in a folder inside") << "share/taleweave/more/demo.sk" << "share/taleweave/more/demo.sk" << true;
        QTest::newRow("by another path") << "share/taleweave/demo.sk" << "bin/../share/taleweave/./demo.sk" << true;
        QTest::newRow("through a link") << "share/taleweave/demo.sk" << "link.sk" << true;
        QTest::newRow("a folder named like it") << "share/taleweave2/demo.sk" << "share/taleweave2/demo.sk" << false;
        QTest::newRow("beside the program") << "bin/demo.sk" << "bin/demo.sk" << false;
        QTest::newRow("missing") << "" << "share/taleweave/demo.sk" << false;
    }

    void isInstalled()
    {
        QFETCH(QString, made);
        QFETCH(QString, asked);
        QFETCH(bool, installed);
        QTemporaryDir prefix;
        QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("bin")));
        QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("share/taleweave")));
        if (!made.isEmpty())
            QVERIFY(makeFile(prefix.filePath(made)));
        QVERIFY(QFile::link(prefix.filePath(QStringLiteral("share/taleweave/demo.sk")), prefix.filePath(QStringLiteral("link.sk"))));
        const QString bin = prefix.filePath(QStringLiteral("bin"));
        QCOMPARE(DataFiles::isInstalled(prefix.filePath(asked), bin), installed);
        // The same through this program's folder, put in place.
        const QString previous = DataFiles::setProgramDir(bin);
        QCOMPARE(DataFiles::isInstalled(prefix.filePath(asked)), installed);
        QCOMPARE(DataFiles::setProgramDir(previous), bin);
    }
};

QTEST_GUILESS_MAIN(TestDataFiles)
#include "tst_datafiles.moc"
