#include "Authoring/AdventureSearch.h"
#include "Authoring/FurtherChecks.h"
#include "Platform/ScriptedPrompts.h"
#include "bench/ListingBench.h"
#include "tools/LargestAdventure.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <vector>

using namespace ListingBench;
using BenchFigures::Pair;
using BenchFigures::Rounds;

// The further checks and a search across the adventure, on the largest adventure and on one
// with 16 times its rows, each beside its floor measured in the same run on the same file: a
// bare read of the same rows, the same statements run through the same database layer with
// every value fetched and touched, and nothing done with them. The growth between the two
// sizes shows the work is linear. For comparison each figure is also printed beside a read of
// the whole tables through SQLite's own C API, without a budget: the database layer alone
// costs about twice that. The search is also measured beside SQL's own LIKE over the same
// columns (the rows that hold the text, every value of them read through the C API), each on
// a file already open, on the
// largest adventure and on 16 and 64 times its rows. Each figure and floor is the best of
// rounds taken in turn.
class BenchChecks : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void measure_data();
    void measure();
    void findBesideLike_data();
    void findBesideLike();
    void cleanupTestCase();

private:
    static constexpr int Sizes = 3;
    static constexpr int Copies[Sizes] = {1, 16, 64};
    QTemporaryDir m_dir;
    QString m_files[Sizes];
    qint64 m_rows[Sizes] = {};
    double m_ms[2][2] = {}, m_floorMs[2][2] = {}, m_apiMs[2][2] = {}; // [checks, find][1x, 16x]
    double m_findMs[Sizes] = {}, m_likeMs[Sizes] = {};                // find beside LIKE, [1x, 16x, 64x]
    qint64 m_sink = 0;
    Prompts::ScriptedPrompts m_prompts;

    // Steps through every row of the statement, each value touched, and finalizes it.
    void touchRows(sqlite3_stmt* st);
    qint64 bareReadNs(const QString& path, const std::vector<const char*>& tables);
    qint64 layerReadNs(const QString& path, const QStringList& statements);
    qint64 likeReadNs(sqlite3* db, const QString& text);
};

namespace {

const std::vector<const char*> kCheckTables = {"Words", "Objects", "Locations", "Messages", "Events", "Status", "Sys"};
const std::vector<const char*> kFindTables = {"Locations", "Objects", "Messages", "Events",
                                              "Status",    "SysMsg",  "Words",    "Sys"};

// The rows of every table copied `copies - 1` more times, under numbers of their own.
void multiply(const QString& path, int copies)
{
    Db db(path);
    db.exec("BEGIN");
    QString exits;
    for (int i = 1; i <= 12; ++i)
        exits += QStringLiteral(", loc_exit%1").arg(i);
    for (int c = 1; c < copies; ++c) {
        const QString k = QString::number(c * 1000);
        const QStringList sql = {
            QStringLiteral("INSERT INTO Locations (loc_id, loc_desc%1) SELECT loc_id + %2, loc_desc%1 FROM Locations "
                           "WHERE loc_id < 1000")
                .arg(exits, k),
            QStringLiteral("INSERT INTO Objects (obj_id, obj_desc, obj_name, obj_startloc, obj_carried, obj_worn) SELECT "
                           "obj_id + %1, obj_desc, obj_name, obj_startloc, obj_carried, obj_worn FROM Objects WHERE obj_id < 1000")
                .arg(k),
            QStringLiteral("INSERT INTO Messages (msg_id, msg_text) SELECT msg_id + %1, msg_text FROM Messages WHERE "
                           "msg_id < 1000")
                .arg(k),
            QStringLiteral("INSERT INTO SysMsg (sys_id, sys_msg) SELECT sys_id + %1, sys_msg FROM SysMsg WHERE sys_id < 1000")
                .arg(k),
            QStringLiteral("INSERT INTO Words (wrd_id, wrd_text) SELECT wrd_id, wrd_text FROM Words WHERE rowid <= 256"),
            QStringLiteral("INSERT INTO Events (evt_word1, evt_word2, evt_action, evt_word1no, evt_word2no) SELECT "
                           "evt_word1, evt_word2, evt_action, evt_word1no, evt_word2no FROM Events WHERE evt_id < 1025"),
            QStringLiteral("INSERT INTO Status (evt_word, evt_action) SELECT evt_word, evt_action FROM Status WHERE "
                           "evt_id <= 1025"),
        };
        for (const QString& s : sql)
            db.exec(s.toStdString());
    }
    db.exec("COMMIT");
}

} // namespace

void BenchChecks::initTestCase()
{
    QVERIFY(m_dir.isValid());
    for (int i = 0; i < Sizes; ++i) {
        m_files[i] = m_dir.filePath(QStringLiteral("largest%1.sk").arg(Copies[i]));
        const auto made = LargestAdventure::generate(m_files[i]);
        QVERIFY2(made.ok(), qPrintable(made.reason));
        multiply(m_files[i], Copies[i]);
        ConnectionPtr cn = Connection::open(m_files[i]);
        for (const char* table : kFindTables)
            m_rows[i] += cn->scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))).toLongLong();
        cn->Close();
    }
}

void BenchChecks::touchRows(sqlite3_stmt* st)
{
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            if (sqlite3_column_type(st, c) == SQLITE_TEXT) {
                m_sink += *sqlite3_column_text(st, c);
                m_sink += sqlite3_column_bytes(st, c);
            } else {
                m_sink += sqlite3_column_int64(st, c);
            }
        }
    }
    sqlite3_finalize(st);
}

// The floor: SQLite handing over every row of the tables, each value touched, through its C
// API and nothing else.
qint64 BenchChecks::bareReadNs(const QString& path, const std::vector<const char*>& tables)
{
    QElapsedTimer t;
    t.start();
    Db db(path, SQLITE_OPEN_READONLY);
    for (const char* table : tables) {
        sqlite3_stmt* st = nullptr;
        const std::string sql = std::string("SELECT * FROM ") + table;
        if (sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            return -1;
        touchRows(st);
    }
    return t.nsecsElapsed();
}

// The floor: the statements run through the database layer, every value fetched and touched.
qint64 BenchChecks::layerReadNs(const QString& path, const QStringList& statements)
{
    QElapsedTimer t;
    t.start();
    ConnectionPtr cn = Connection::open(path);
    for (const QString& sql : statements) {
        QSqlQuery q = cn->run(sql);
        const int columns = q.record().count();
        while (q.next()) {
            for (int c = 0; c < columns; ++c) {
                const QVariant v = q.value(c);
                m_sink += v.typeId() == QMetaType::QString ? v.toString().size() : v.toLongLong();
            }
        }
    }
    cn->Close();
    return t.nsecsElapsed();
}

// The floor of the search: each table's rows that hold the text in one of the searched
// columns, by SQL's LIKE, every value of them read through the C API.
qint64 BenchChecks::likeReadNs(sqlite3* db, const QString& text)
{
    static const QRegularExpression select(QStringLiteral("^SELECT rowid, (.*) FROM (\\S+) ORDER BY rowid$"));
    const QByteArray pattern = ("%" + text + "%").toUtf8();
    QElapsedTimer t;
    t.start();
    for (const QString& sql : AdventureSearch::queries()) {
        const QRegularExpressionMatch m = select.match(sql);
        if (!m.hasMatch())
            return -1;
        QStringList tests;
        const QStringList columns = m.captured(1).split(QStringLiteral(", "));
        for (const QString& c : columns.mid(1))
            tests << c + QStringLiteral(" LIKE ?1");
        const QByteArray like = QStringLiteral("SELECT rowid, %1 FROM %2 WHERE %3")
                                    .arg(m.captured(1), m.captured(2), tests.join(QStringLiteral(" OR ")))
                                    .toUtf8();
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, like.constData(), -1, &st, nullptr) != SQLITE_OK)
            return -1;
        sqlite3_bind_text(st, 1, pattern.constData(), int(pattern.size()), SQLITE_STATIC);
        touchRows(st);
    }
    return t.nsecsElapsed();
}

void BenchChecks::measure_data()
{
    QTest::addColumn<int>("what");
    QTest::addColumn<int>("which");
    QTest::newRow("checks 1x") << 0 << 0;
    QTest::newRow("checks 16x") << 0 << 1;
    QTest::newRow("find 1x") << 1 << 0;
    QTest::newRow("find 16x") << 1 << 1;
}

void BenchChecks::measure()
{
    QFETCH(int, what);
    QFETCH(int, which);
    qint64 found = -1;
    const QString& file = m_files[which];
    const std::vector<double> best = bestOfRounds(
        Rounds,
        {[&] {
             QElapsedTimer t;
             t.start();
             ConnectionPtr cn = Connection::open(file);
             if (what == 0)
                 found = FurtherChecks::check(*cn, {});
             else
                 found = AdventureSearch::find(*cn, QStringLiteral("passage"), {}).total;
             cn->Close();
             return t.nsecsElapsed() / 1e6;
         },
         [&] { return layerReadNs(file, what == 0 ? FurtherChecks::queries() : AdventureSearch::queries()) / 1e6; },
         [&] { return bareReadNs(file, what == 0 ? kCheckTables : kFindTables) / 1e6; }});
    QVERIFY(found > 0);
    QVERIFY(best[1] > 0 && best[2] > 0);
    QVERIFY(m_prompts.shown().isEmpty());
    m_ms[what][which] = best[0];
    m_floorMs[what][which] = best[1];
    m_apiMs[what][which] = best[2];
}

void BenchChecks::findBesideLike_data()
{
    QTest::addColumn<int>("which");
    for (int i = 0; i < Sizes; ++i)
        QTest::newRow(qPrintable(QStringLiteral("%1x").arg(Copies[i]))) << i;
}

void BenchChecks::findBesideLike()
{
    QFETCH(int, which);
    // Both on a file already open, as the Find window searches the open adventure.
    ConnectionPtr cn = Connection::open(m_files[which]);
    Db db(m_files[which], SQLITE_OPEN_READONLY);
    qint64 found = -1;
    const Pair best = bestOfRounds(
        Rounds,
        [&] {
            QElapsedTimer t;
            t.start();
            found = AdventureSearch::find(*cn, QStringLiteral("passage"), {}).total;
            return t.nsecsElapsed() / 1e6;
        },
        [&] { return likeReadNs(db.get(), QStringLiteral("passage")) / 1e6; });
    cn->Close();
    QVERIFY(found > 0);
    QVERIFY(best.floor > 0);
    m_findMs[which] = best.figure;
    m_likeMs[which] = best.floor;
}

void BenchChecks::cleanupTestCase()
{
    constexpr double kBudget = 2.0, kGrowthBudget = 1.1;
    const char* names[2][2] = {{"checks_1x", "checks_16x"}, {"find_1x", "find_16x"}};
    bool ok = true;
    for (int what = 0; what < 2; ++what) {
        for (int i = 0; i < 2; ++i) {
            char rows[64];
            std::snprintf(rows, sizeof rows, " rows=%lld", m_rows[i]);
            ok = report(names[what][i], m_ms[what][i], m_floorMs[what][i], kBudget, rows) && ok;
            std::printf("  %s beside the C API read: api_ms=%.3f ratio=%.2f (no budget)\n", names[what][i],
                        m_apiMs[what][i], m_apiMs[what][i] > 0 ? m_ms[what][i] / m_apiMs[what][i] : 0.0);
        }
        ok = reportGrowth(what == 0 ? "checks" : "find", m_ms[what][0], m_ms[what][1], double(m_rows[0]),
                          double(m_rows[1]), kGrowthBudget)
             && ok;
    }
    // Find beside SQL's LIKE over the same columns.
    constexpr double kLikeBudget = 1.5;
    for (int i = 0; i < Sizes; ++i) {
        char name[64], rows[64];
        std::snprintf(name, sizeof name, "find_beside_like_%dx", Copies[i]);
        std::snprintf(rows, sizeof rows, " rows=%lld (floor: LIKE)", m_rows[i]);
        ok = report(name, m_findMs[i], m_likeMs[i], kLikeBudget, rows) && ok;
    }
    ok = reportGrowth("find_beside_like", m_findMs[0], m_findMs[Sizes - 1], double(m_rows[0]), double(m_rows[Sizes - 1]),
                      kGrowthBudget)
         && ok;
    std::fflush(stdout);
    QVERIFY2(ok, "a figure missed its budget");
}

QTEST_GUILESS_MAIN(BenchChecks)
#include "bench_checks.moc"
