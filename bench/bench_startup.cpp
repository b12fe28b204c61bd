#include "bench/BenchFigures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

// The programs' start-up: from starting the process to the first paint of its window, for
// the IDE alone, the IDE opening the demo and the player playing it, each beside a Qt window
// of one line (hello-window) started the same way. Each ratio is the median of rounds that
// start both back to back (BenchFigures::medianOfPairedRounds says why not the least of each).
// The programs say when they have painted (TALEWEAVE_REPORT_FIRST_PAINT); their settings go
// to a folder of this run's own.
class BenchStartup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void startup_data();
    void startup();
    void cleanupTestCase();

private:
    static constexpr double Budget = 1.1;
    // With 21 rounds the median moved by a tenth between runs of one build; with 61, by a hundredth.
    static constexpr int Rounds = 61;
    // The time to the first paint of `program` with `args`, in ms; -1 when it never painted.
    double firstPaintMs(const QString& program, const QStringList& args);

    QTemporaryDir m_dir;
    QStringList m_lines;
    bool m_ok = true;
};

void BenchStartup::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

double BenchStartup::firstPaintMs(const QString& program, const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TALEWEAVE_REPORT_FIRST_PAINT"), QStringLiteral("1"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("HOME"), m_dir.path());
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer t;
    t.start();
    p.start(QCoreApplication::applicationDirPath() + u'/' + program, args);
    double ms = -1;
    QByteArray out;
    while (t.elapsed() < 30000 && p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(100);
        out += p.readAllStandardOutput();
        if (out.contains("first-paint\n")) {
            ms = t.nsecsElapsed() / 1e6;
            break;
        }
    }
    p.kill();
    p.waitForFinished();
    return ms;
}

void BenchStartup::startup_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("args");
    const QString demo = QStringLiteral(TW_DEMO);
    QTest::newRow("ide") << "taleweave-ide" << QStringList{};
    QTest::newRow("ide_demo") << "taleweave-ide" << QStringList{demo};
    QTest::newRow("player_demo") << "taleweave" << QStringList{demo};
}

void BenchStartup::startup()
{
    QFETCH(QString, program);
    QFETCH(QStringList, args);
    const BenchFigures::Paired m = BenchFigures::medianOfPairedRounds(
        Rounds, [&] { return firstPaintMs(program, args); },
        [&] { return firstPaintMs(QStringLiteral("hello-window"), {}); });
    QVERIFY2(m.figure > 0 && m.floor > 0, "a program did not paint its window");
    char name[64];
    std::snprintf(name, sizeof name, "startup_%s", QTest::currentDataTag());
    char extra[80];
    std::snprintf(extra, sizeof extra, " (medians of %d paired rounds; floor: hello-window)", Rounds);
    m_ok = BenchFigures::reportRatio(name, m.figure, m.floor, m.ratio, Budget, extra) && m_ok;
}

void BenchStartup::cleanupTestCase()
{
    QVERIFY2(m_ok, "a figure missed its budget");
}

QTEST_GUILESS_MAIN(BenchStartup)
#include "bench_startup.moc"
