#include "Common/Format/AdventureFile.h"
#include "Common/Format/AdventureFingerprint.h"
#include "Engine/HeadlessHost.h"
#include "Core/StoryEngine.h"
#include "Platform/ScriptedPrompts.h"
#include "bench/BenchFigures.h"
#include "tools/LargestAdventure.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <openssl/evp.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

// The engine on the largest adventure the format holds: the load up to the first prompt,
// and one turn that walks every event entry and every status entry. Each figure is printed
// beside its floor, measured in the same run on the same file, and the run fails when a
// figure misses its budget.
class BenchEngine : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void load();
    void wholeTableTurn();
    void fingerprint();
    void cleanupTestCase();

private:
    // Rounds of each measurement, taken in turn with the floors; their best are the figures.
    static constexpr int Runs = 21;
    // The load may take this many times the bare read, beside one password derivation.
    static constexpr double LoadBudget = 2.0;
    static constexpr double TurnBudgetMs = 0.2;
    // The fingerprint reads each value through the database layer and hashes it.
    static constexpr double FingerprintBudget = 4.0;

    qint64 bareReadNs();
    qint64 derivationNs() const;
    qint64 engineLoadNs();

    QTemporaryDir m_dir;
    QString m_path;
    QByteArray m_salt;
    int m_rounds = 0;
    qint64 m_sink = 0; // keeps the bare read's values from being optimised away
    Prompts::ScriptedPrompts m_prompts;
    double m_loadMs = 0, m_floorMs = 0, m_kdfMs = 0;
    double m_turnMs = 0;
    double m_fingerprintMs = 0, m_fingerprintFloorMs = 0;
    bool m_measured = false, m_turnMeasured = false;
};

void BenchEngine::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_path = m_dir.filePath(QStringLiteral("largest.sk"));
    const auto made = LargestAdventure::generate(m_path);
    QVERIFY2(made.ok(), qPrintable(made.reason));
}

// The floor: what SQLite itself needs to hand over every row of every table the engine
// reads, the file's marks included, through its C API and nothing else.
qint64 BenchEngine::bareReadNs()
{
    static const char* const Tables[] = {"TaleweaveFile", "Sys",      "Status", "Events",
                                         "Locations",     "Words",    "Messages", "SysMsg", "Objects"};
    QElapsedTimer t;
    t.start();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(m_path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    for (const char* table : Tables) {
        sqlite3_stmt* stmt = nullptr;
        const QByteArray sql = QByteArray("SELECT * FROM ") + table;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            return -1;
        }
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const int columns = sqlite3_column_count(stmt);
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER: m_sink += sqlite3_column_int64(stmt, c); break;
                case SQLITE_FLOAT: m_sink += qint64(sqlite3_column_double(stmt, c)); break;
                case SQLITE_TEXT:
                    m_sink += *sqlite3_column_text(stmt, c);
                    m_sink += sqlite3_column_bytes(stmt, c);
                    break;
                case SQLITE_BLOB:
                    m_sink += sqlite3_column_bytes(stmt, c);
                    if (table == Tables[0] && c == 0)
                        m_salt = QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, c)),
                                            sqlite3_column_bytes(stmt, c));
                    break;
                default: break;
                }
                if (table == Tables[0] && c == 2)
                    m_rounds = sqlite3_column_int(stmt, c);
            }
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return t.nsecsElapsed();
}

// One derivation of the database password with the file's salt and rounds.
qint64 BenchEngine::derivationNs() const
{
    const QByteArray password = AdventureFile::databasePassword().toUtf8();
    unsigned char out[32];
    QElapsedTimer t;
    t.start();
    const int ok = PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                                     reinterpret_cast<const unsigned char*>(m_salt.constData()), int(m_salt.size()),
                                     m_rounds, EVP_sha256(), int(sizeof out), out);
    const qint64 ns = t.nsecsElapsed();
    return ok == 1 ? ns : -1;
}

qint64 BenchEngine::engineLoadNs()
{
    HeadlessHost host;
    StoryEngine engine(host, EngineSettings::ide());
    QElapsedTimer t;
    t.start();
    engine.Form_Load();
    engine.sessionWork([&] { engine.LoadScrivoGame(m_path); });
    const qint64 ns = t.nsecsElapsed();
    return engine.sessionEnded() || !host.inputEnabled ? -1 : ns;
}

void BenchEngine::load()
{
    // The three are taken in turn, so that a busy moment of the machine weighs on each alike.
    std::vector<qint64> floor, kdf, load;
    QVERIFY(bareReadNs() > 0); // warms the file's pages and reads the salt and rounds
    QVERIFY(m_rounds > 0 && !m_salt.isEmpty());
    QVERIFY(engineLoadNs() > 0);
    for (int run = 0; run < Runs; ++run) {
        floor.push_back(bareReadNs());
        kdf.push_back(derivationNs());
        load.push_back(engineLoadNs());
        QVERIFY(floor.back() > 0 && kdf.back() > 0 && load.back() > 0);
    }
    QVERIFY(m_prompts.shown().isEmpty());
    m_floorMs = BenchFigures::bestMs(floor);
    m_kdfMs = BenchFigures::bestMs(kdf);
    m_loadMs = BenchFigures::bestMs(load);
    m_measured = true;
}

void BenchEngine::wholeTableTurn()
{
    HeadlessHost host;
    StoryEngine engine(host, EngineSettings::ide());
    engine.Form_Load();
    engine.LoadScrivoGame(m_path);
    const QString command = LargestAdventure::fullWalkCommand();

    // The turn walks both tables to their ends: a step is at least one window-message run.
    const int before = host.eventsRun;
    host.input = command;
    int key = 13;
    engine.txtInput_KeyPress(key);
    QVERIFY(host.eventsRun - before >= 2 * (StoryEngine::TableSize - 6));
    QVERIFY(engine.storyText().contains(QStringLiteral("I cant do that.")));

    std::vector<qint64> ns;
    QBENCHMARK {
        engine.ClearScreen(); // the story would otherwise grow with every measured turn
        host.input = command;
        key = 13;
        QElapsedTimer t;
        t.start();
        engine.txtInput_KeyPress(key);
        ns.push_back(t.nsecsElapsed());
    }
    QVERIFY(m_prompts.shown().isEmpty());
    // QtTest calls a benchmark again with more iterations until its figure settles; the best
    // turn of the last call is the figure.
    m_turnMs = BenchFigures::bestMs(ns);
    m_turnMeasured = true;
}

// The fingerprint that saved games outside the adventure carry: one read of the playable
// tables, beside the bare read of every table.
void BenchEngine::fingerprint()
{
    const ConnectionPtr cn = Connection::openReadOnly(m_path);
    const QString first = AdventureFingerprint::of(*cn);
    QCOMPARE(first.size(), 64);
    std::vector<qint64> floor, ns;
    for (int run = 0; run < Runs; ++run) {
        floor.push_back(bareReadNs());
        QElapsedTimer t;
        t.start();
        const QString again = AdventureFingerprint::of(*cn);
        ns.push_back(t.nsecsElapsed());
        QCOMPARE(again, first);
    }
    m_fingerprintFloorMs = BenchFigures::bestMs(floor);
    m_fingerprintMs = BenchFigures::bestMs(ns);
    std::printf("engine-bench fingerprint_ms=%.3f floor_ms=%.3f ratio=%.2f budget=%.2f\n", m_fingerprintMs,
                m_fingerprintFloorMs, m_fingerprintMs / m_fingerprintFloorMs, FingerprintBudget);
    QVERIFY2(BenchFigures::judge("fingerprint", m_fingerprintMs / m_fingerprintFloorMs, FingerprintBudget, "ratio"),
             "the fingerprint misses its budget");
}

// The figures beside their floors and budgets, checked once every measurement has settled.
void BenchEngine::cleanupTestCase()
{
    const double loadRatio = m_measured ? (m_loadMs - m_kdfMs) / m_floorMs : 0;
    if (m_measured)
        std::printf("engine-bench load_ms=%.3f floor_ms=%.3f kdf_ms=%.3f rounds=%d ratio=%.2f budget=%.2f\n",
                    m_loadMs, m_floorMs, m_kdfMs, m_rounds, loadRatio, LoadBudget);
    if (m_turnMeasured)
        std::printf("engine-bench turn_ms=%.3f budget_ms=%.3f\n", m_turnMs, TurnBudgetMs);
    const bool loadOk = !m_measured || BenchFigures::judge("load", loadRatio, LoadBudget, "ratio");
    const bool turnOk = !m_turnMeasured || BenchFigures::judge("turn", m_turnMs, TurnBudgetMs, "turn_ms");
    QVERIFY2(loadOk,
             qPrintable(QStringLiteral("the load takes %1 times the bare read beside the derivation; the budget is %2")
                            .arg(loadRatio, 0, 'f', 2)
                            .arg(LoadBudget, 0, 'f', 2)));
    QVERIFY2(turnOk,
             qPrintable(QStringLiteral("the whole-table turn takes %1 ms; the budget is under %2 ms")
                            .arg(m_turnMs, 0, 'f', 3)
                            .arg(TurnBudgetMs, 0, 'f', 3)));
}

QTEST_GUILESS_MAIN(BenchEngine)
#include "bench_engine.moc"
