#include "Common/Format/AdventureSchema.h"
#include "Common/Format/StandardContent.h"
#include "Engine/HeadlessHost.h"
#include "Core/StoryEngine.h"
#include "Listing/ListingImporter.h"
#include "Platform/ScriptedPrompts.h"
#include "bench/ListingBench.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

extern char** environ;

using namespace ListingBench;
using BenchFigures::Pair;

// The importer on the largest listing the format allows, on one 16 times its size and on a
// listing of long texts (about 50 MB), each beside the floor of SQLite loading the result's
// dump into a fresh file, the best of rounds taken in turn; the growth between the first two;
// the resident memory of tw-tool importing the large one and the long texts; and the engine
// load of the result beside a bare read of its rows.
class BenchImport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void import_data();
    void import();
    void memory();
    void loadAndBareRead();
    void cleanupTestCase();

private:
    QString freshAdventure();
    // The peak resident set, in bytes, of tw-tool importing `listing` into a new adventure.
    qint64 importRss(const QString& listing);

    QTemporaryDir m_dir;
    static constexpr int Listings = 3; // 1x, 16x, long texts
    static constexpr qsizetype LongTextBytes = 50 << 20;
    QString m_listings[Listings];
    qint64 m_sizes[Listings] = {};
    double m_importMs[Listings] = {}, m_floorMs[Listings] = {};
    QString m_imported;
    int m_serial = 0;
    Prompts::ScriptedPrompts m_prompts;
    double m_loadMs = 0, m_bareMs = 0;
    qint64 m_rss = 0, m_baseRss = 0, m_longRss = 0;
};

QString BenchImport::freshAdventure()
{
    const QString path = m_dir.filePath(QStringLiteral("a%1.sk").arg(++m_serial));
    ConnectionPtr cn = AdventureSchema::createAdventure(path, &StandardContent::LoadStandardContent);
    cn->Close();
    return path;
}

void BenchImport::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const int copies[2] = {1, 16};
    for (int i = 0; i < 2; ++i) {
        m_listings[i] = m_dir.filePath(QStringLiteral("largest%1.txt").arg(copies[i]));
        QFile f(m_listings[i]);
        QVERIFY(f.open(QIODevice::WriteOnly));
        m_sizes[i] = f.write(largestListing(copies[i]));
    }
    m_listings[2] = m_dir.filePath(QStringLiteral("longtexts.txt"));
    QFile f(m_listings[2]);
    QVERIFY(f.open(QIODevice::WriteOnly));
    m_sizes[2] = f.write(longTextListing(LongTextBytes));
}

void BenchImport::import_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<int>("rounds");
    QTest::newRow("1x") << 0 << 9;
    QTest::newRow("16x") << 1 << 5;
    QTest::newRow("long texts") << 2 << 4;
}

void BenchImport::import()
{
    QFETCH(int, which);
    QFETCH(int, rounds);
    QString imported;
    std::string sql;
    bool sound = true;
    // The floor: the result as SQL text, loaded into a fresh file through the C API; its text
    // is taken from the first import, before the rounds.
    const auto importMs = [&] {
        const QString path = freshAdventure();
        ConnectionPtr cn = Connection::open(path);
        QElapsedTimer t;
        t.start();
        const ListingImport::Report r = ListingImport::importListing(*cn, m_listings[which]);
        const double ms = t.nsecsElapsed() / 1e6;
        cn->Close();
        sound = sound && r.outcome == ListingImport::Outcome::Imported;
        if (which < 2)
            sound = sound && r.counts.locations == 252 && r.counts.objects == 252 && r.counts.events > 1000
                    && r.counts.status > 1000;
        else
            sound = sound && r.counts.locations == 252 && r.counts.messages == 256;
        if (!imported.isEmpty() && imported != m_imported)
            QFile::remove(imported);
        imported = path;
        return sound ? ms : -1;
    };
    const auto floorMs = [&] {
        const QString path = m_dir.filePath(QStringLiteral("dump%1.db").arg(++m_serial));
        QElapsedTimer t;
        t.start();
        {
            Db db(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
            db.exec(sql);
        }
        const double ms = t.nsecsElapsed() / 1e6;
        QFile::remove(path);
        return ms;
    };
    QVERIFY(importMs() > 0);
    sql = dump(imported);
    const Pair best = bestOfRounds(rounds, importMs, floorMs);
    QVERIFY(sound && best.figure > 0);
    QVERIFY(m_prompts.shown().isEmpty());
    m_importMs[which] = best.figure;
    m_floorMs[which] = best.floor;
    if (which == 0)
        m_imported = imported;
    else
        QFile::remove(imported);
}

qint64 BenchImport::importRss(const QString& listing)
{
    const QByteArray tool = (QCoreApplication::applicationDirPath() + QStringLiteral("/tw-tool")).toLocal8Bit();
    const QByteArray in = listing.toLocal8Bit(), out = freshAdventure().toLocal8Bit();
    char* argv[] = {const_cast<char*>(tool.constData()), const_cast<char*>("import"), const_cast<char*>(in.constData()),
                    const_cast<char*>(out.constData()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, tool.constData(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    // The child's own peak, read from /proc while it runs: its rusage would also count what
    // this process held when it was started.
    const QByteArray statusFile = "/proc/" + QByteArray::number(pid) + "/status";
    qint64 peak = 0;
    int status = 0;
    for (;;) {
        QFile f(QString::fromLatin1(statusFile));
        if (f.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : f.readAll().split('\n')) {
                if (line.startsWith("VmHWM:"))
                    peak = qMax(peak, line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024);
            }
        }
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (done < 0)
            return -1;
        usleep(2000);
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return peak;
}

void BenchImport::memory()
{
    // What the program holds whatever it imports: tw-tool on a listing of one location.
    const QString tiny = m_dir.filePath(QStringLiteral("tiny.txt"));
    QFile f(tiny);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("6b00: Location   0\n  A room.\nMessages.\n");
    f.close();
    m_baseRss = importRss(tiny);
    m_rss = importRss(m_listings[1]);
    m_longRss = importRss(m_listings[2]);
    QVERIFY(m_baseRss > 0 && m_rss > 0 && m_longRss > 0);
}

void BenchImport::loadAndBareRead()
{
    std::vector<double> load, bare;
    for (int run = 0; run < 7; ++run) {
        HeadlessHost host;
        StoryEngine engine(host, EngineSettings::ide());
        QElapsedTimer t;
        t.start();
        engine.Form_Load();
        engine.sessionWork([&] { engine.LoadScrivoGame(m_imported); });
        load.push_back(t.nsecsElapsed() / 1e6);

        t.restart();
        ConnectionPtr cn = Connection::open(m_imported);
        qint64 cells = 0;
        for (const QString& table : cn->tableNames()) {
            QSqlQuery q = cn->run(QStringLiteral("SELECT * FROM %1").arg(Connection::quoted(table)));
            const int n = q.record().count();
            while (q.next())
                for (int i = 0; i < n; ++i)
                    cells += q.value(i).isNull() ? 0 : 1;
        }
        cn->Close();
        bare.push_back(t.nsecsElapsed() / 1e6);
        QVERIFY(cells > 0);
    }
    m_loadMs = medianMs(load);
    m_bareMs = medianMs(bare);
}

void BenchImport::cleanupTestCase()
{
    // Import within twice what SQLite needs to load its result; memory within twice the
    // listing beyond what the program holds anyway, give or take a few MB.
    constexpr double kImportBudget = 2.0, kGrowthBudget = 1.1, kMemoryBudget = 2.0;
    constexpr double kFixedMb = 4.0;
    const char* names[Listings] = {"import_1x", "import_16x", "import_longtexts"};
    bool ok = true;
    for (int i = 0; i < Listings; ++i) {
        char size[64];
        std::snprintf(size, sizeof size, " listing_kb=%lld", m_sizes[i] / 1024);
        ok = report(names[i], m_importMs[i], m_floorMs[i], kImportBudget, size) && ok;
    }
    ok = reportGrowth("import", m_importMs[0], m_importMs[1], double(m_sizes[0]), double(m_sizes[1]), kGrowthBudget)
         && ok;
    const double mb = 1024.0 * 1024.0;
    const struct {
        const char* name;
        qint64 rss, listing;
    } memories[] = {{"import_16x", m_rss, m_sizes[1]}, {"import_longtexts", m_longRss, m_sizes[2]}};
    for (const auto& m : memories) {
        const double listingMb = m.listing / mb, grownMb = (m.rss - m_baseRss) / mb;
        const double budgetMb = kMemoryBudget * listingMb + kFixedMb;
        std::printf("%s_rss_mb=%.1f base_rss_mb=%.1f grown_mb=%.1f listing_mb=%.1f grown_per_listing=%.2f "
                    "budget_mb=%.1f (%.0f x listing + %.0f MB)%s\n",
                    m.name, m.rss / mb, m_baseRss / mb, grownMb, listingMb, grownMb / listingMb, budgetMb, kMemoryBudget,
                    kFixedMb, grownMb <= budgetMb ? "" : "  MISSED");
        char name[64];
        std::snprintf(name, sizeof name, "%s_memory", m.name);
        ok = BenchFigures::judge(name, grownMb, budgetMb, "grown_mb") && ok;
    }
    std::printf("engine_load_ms=%.3f bare_read_ms=%.3f\n", m_loadMs, m_bareMs);
    std::fflush(stdout);
    QVERIFY2(ok, "a figure missed its budget");
}

QTEST_GUILESS_MAIN(BenchImport)
#include "bench_import.moc"
