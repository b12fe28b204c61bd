#include "Common/Format/AdventureSchema.h"
#include "Common/Format/StandardContent.h"
#include "Engine/HeadlessHost.h"
#include "Engine/StoryEngine.h"
#include "Listing/ListingImporter.h"
#include "Platform/ScriptedPrompts.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <vector>

// The importer on the largest listing the format allows (three-digit numbers, full exit
// slots, both tables full), and the engine load of the result beside a bare read of its rows.
class BenchImport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void import();
    void loadAndBareRead();
    void cleanupTestCase();

private:
    static double medianMs(std::vector<qint64>& ns)
    {
        std::sort(ns.begin(), ns.end());
        return ns.empty() ? 0 : double(ns[ns.size() / 2]) / 1e6;
    }
    QString freshAdventure();

    QTemporaryDir m_dir;
    QString m_listing;
    QString m_imported;
    int m_serial = 0;
    Prompts::ScriptedPrompts m_prompts;
    double m_importMs = 0, m_loadMs = 0, m_bareMs = 0;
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
    QString t;
    t += QStringLiteral("Listing\n\n6a00: Player can carry  10 objects\n\n6a10: Response [Event] table\n");
    const QString cond = QString(20, u' ');
    for (int i = 0; i < StoryEngine::TableSize - 1; ++i) {
        t += QStringLiteral("6c5b: W%1 N%2 Conditions:\n").arg(i % 250, 3, 10, QChar(u'0')).arg(i % 200, 3, 10, QChar(u'0'));
        t += cond + QStringLiteral("AT      %1\n").arg(i % 250, 3);
        t += cond + QStringLiteral("EQ      %1  %2\n").arg(i % 200, 3).arg(i % 7, 3);
        t += QStringLiteral("6c5b: Actions:\n") + cond + QStringLiteral("MESSAGE %1 \n").arg(i % 250, 3) + cond
             + QStringLiteral("DONE       \n\n");
    }
    t += QStringLiteral("6d00: Process [Status] table\n");
    for (int i = 0; i < StoryEngine::TableSize - 1; ++i) {
        t += QStringLiteral("6ca8:    Conditions:\n") + cond + QStringLiteral("GT      %1  %2\n").arg(i % 250, 3).arg(3, 3);
        t += QStringLiteral("6ca8: Actions:\n") + cond + QStringLiteral("MINUS   %1    1 \n").arg(i % 250, 3);
    }
    t += QStringLiteral("\nObjects.\n");
    for (int i = 0; i < 252; ++i)
        t += QStringLiteral("6e00: Object %1\nObject number %1, a thing of some <INK=3>colour</INK>.\n").arg(i, 3);
    t += QStringLiteral("\nLocations.\n");
    for (int i = 0; i < 252; ++i)
        t += QStringLiteral("6b00: Location %1\n  You are in room %1 of the maze.\n  Passages lead everywhere.\n").arg(i, 3);
    t += QStringLiteral("Messages.\n");
    for (int i = 0; i < 256; ++i)
        t += QStringLiteral("6c00: Message %1\nMessage %1 says something.\n").arg(i, 3);
    t += QStringLiteral("\n");
    for (int i = 0; i < 252; ++i) {
        t += QStringLiteral("6f00: Connections from %1\n").arg(i, 3);
        for (int e = 0; e < 12; ++e)
            t += QStringLiteral("    D%1       %2\n").arg(e, 3, 10, QChar(u'0')).arg((i + e + 1) % 252, 3);
    }
    for (int i = 0; i < 255; ++i)
        t += QStringLiteral("7000: Word %1: W%2\n").arg(i, 3).arg(i, 3, 10, QChar(u'0'));
    t += u'\n';
    for (int i = 0; i < 252; ++i)
        t += QStringLiteral("7100: Object %1 is initially in room %2.\n").arg(i, 3).arg(i, 3);
    for (int i = 0; i < 252; ++i)
        t += QStringLiteral("7200: Object %1 named W%2\n").arg(i, 3).arg(i, 3, 10, QChar(u'0'));
    t += QStringLiteral("\nSystem messages.\n----------------\n");
    for (int i = 0; i < 64; ++i)
        t += QStringLiteral("ff00: System message %1\n  System text %1.\n").arg(i, 3);
    t += QStringLiteral("#define GAME_DATA\n");

    m_listing = m_dir.filePath(QStringLiteral("largest.txt"));
    QFile f(m_listing);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(t.toUtf8());
}

void BenchImport::import()
{
    std::vector<qint64> ns;
    for (int run = 0; run < 7; ++run) {
        const QString path = freshAdventure();
        ConnectionPtr cn = Connection::open(path);
        QElapsedTimer t;
        t.start();
        const ListingImport::Report r = ListingImport::importListing(*cn, m_listing);
        ns.push_back(t.nsecsElapsed());
        QCOMPARE(r.outcome, ListingImport::Outcome::Imported);
        QVERIFY(r.counts.locations == 252 && r.counts.objects == 252);
        QVERIFY(r.counts.events > 1000 && r.counts.status > 1000);
        cn->Close();
        m_imported = path;
    }
    QVERIFY(m_prompts.shown().isEmpty());
    m_importMs = medianMs(ns);
}

void BenchImport::loadAndBareRead()
{
    std::vector<qint64> load, bare;
    for (int run = 0; run < 7; ++run) {
        HeadlessHost host;
        StoryEngine engine(host, EngineSettings::ide());
        QElapsedTimer t;
        t.start();
        engine.Form_Load();
        engine.sessionWork([&] { engine.LoadScrivoGame(m_imported); });
        load.push_back(t.nsecsElapsed());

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
        bare.push_back(t.nsecsElapsed());
        QVERIFY(cells > 0);
    }
    m_loadMs = medianMs(load);
    m_bareMs = medianMs(bare);
}

void BenchImport::cleanupTestCase()
{
    std::printf("import-bench import_ms=%.3f (budget 100) load_ms=%.3f bare_read_ms=%.3f\n", m_importMs, m_loadMs,
                m_bareMs);
    std::fflush(stdout);
}

QTEST_GUILESS_MAIN(BenchImport)
#include "bench_import.moc"
