// The headless executables link no widget library: they must run where no window system
// is, and can never open a real dialog.

#include "Support/TestPaths.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

class TestHeadlessLinks : public QObject {
    Q_OBJECT

private slots:
    void noWidgets_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("tw-tool") << TestPaths::program(QStringLiteral("tw-tool"));
        QTest::newRow("engine benchmark") << TestPaths::program(QStringLiteral("bench_engine"));
        QTest::newRow("engine test") << TestPaths::program(QStringLiteral("tst_loader"));
        QTest::newRow("listing reader test") << TestPaths::program(QStringLiteral("tst_listingreader"));
    }

    void noWidgets()
    {
        QFETCH(QString, program);
        // ldd is looked up on the path; without it, the test is skipped rather than failed.
        const QString ldd = QStandardPaths::findExecutable(QStringLiteral("ldd"));
        if (ldd.isEmpty())
            QSKIP("No ldd here to list the libraries a program loads.");
        QProcess p;
        p.start(ldd, {program});
        // A nonzero exit code means ldd could not list the program, and the test fails on that
        // instead of passing on empty output.
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        const QString libraries = QString::fromLocal8Bit(p.readAllStandardOutput());
        // Requiring Qt6Core proves the listing is real, so the missing Widgets check below cannot
        // pass on an empty listing.
        QVERIFY(libraries.contains(QLatin1String("Qt6Core")));
        // Any library with Widgets in its name, in any case, fails the row, and the full listing
        // is printed.
        QVERIFY2(!libraries.contains(QLatin1String("Widgets"), Qt::CaseInsensitive), qPrintable(libraries));
    }
};

QTEST_GUILESS_MAIN(TestHeadlessLinks)
#include "tst_headlesslinks.moc"
