/*
 * Times the adventure verifier against a floor of the same checks written as set-based SQL, on two
 * adventures imported from one listing and from sixteen copies of it. initTestCase builds both
 * files and counts their rows. verify runs once per data row: it alternates the verifier and the
 * floor seven times, requires both to find the same number of problems, and keeps each side's best
 * time. cleanupTestCase runs after both rows and reports each ratio against its budget, and the
 * growth from the small file to the large one. The arrays are indexed by the row's `which`, so a
 * row whose verify failed leaves its slot at zero.
 */
#include "Common/Format/AdventureSchema.h"
#include "Common/Format/StandardContent.h"
#include "Listing/AdventureVerifier.h"
#include "Listing/ListingImporter.h"
#include "Platform/ScriptedPrompts.h"
#include "bench/ListingBench.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <vector>

using namespace ListingBench;
using BenchFigures::bestMs;

// The verifier on the largest listing imported, and on one 16 times its size, each beside the
// floor of the same checks written as set-based SQL run through the C API on the same file;
// and the growth between the two.
class BenchVerify : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void verify_data();
    void verify();
    void cleanupTestCase();

private:
    QTemporaryDir m_dir;
    QString m_files[2];
    qint64 m_rows[2] = {};
    double m_verifyMs[2] = {}, m_floorMs[2] = {};
    Prompts::ScriptedPrompts m_prompts;
};

// The verifier's checks as set-based SQL; the number of findings.
static qint64 setBasedChecks(const QString& path)
{
    Db db(path, SQLITE_OPEN_READONLY);
    qint64 findings = 0;
    // Each row returned is one finding; the columns are not read.
    const auto count = [&](const std::vector<std::string>&) { ++findings; };
    // Turns the twelve exit columns into rows of (location, slot, trimmed text), one SELECT per
    // slot joined by UNION ALL.
    std::string exits = "WITH e(loc, slot, x) AS (";
    for (int i = 1; i <= 12; ++i)
        exits += std::string(i > 1 ? " UNION ALL " : "") + "SELECT loc_id, " + std::to_string(i) + ", trim(loc_exit"
                 + std::to_string(i) + ") FROM Locations";
    // Only exits with a space after their first character are checked, and the destination is the
    // text after the first space: "north 12" gives "12". The exit is a finding when that text has
    // a non-digit, is empty, or is not an existing loc_id. The IS NOT NULL matters because NOT IN
    // against a list holding a NULL is never true, and would hide every finding.
    exits += "), d(loc, slot, x, dest) AS (SELECT loc, slot, x, substr(x, instr(x, ' ') + 1) FROM e "
             "WHERE instr(x, ' ') > 1) "
             "SELECT loc, x, dest GLOB '*[^0-9]*' FROM d WHERE dest GLOB '*[^0-9]*' OR dest = '' "
             "OR CAST(dest AS INTEGER) NOT IN (SELECT loc_id FROM Locations WHERE loc_id IS NOT NULL) "
             "ORDER BY loc, slot";
    eachRow(db.get(), exits, count);
    // Non-empty object names missing from the vocabulary, compared without case.
    eachRow(db.get(),
            "SELECT obj_id, obj_name FROM Objects WHERE obj_name <> '' AND lower(obj_name) NOT IN "
            "(SELECT lower(wrd_text) FROM Words WHERE wrd_text IS NOT NULL) ORDER BY obj_id",
            count);
    // Start locations other than the three excluded values must name an existing location.
    eachRow(db.get(),
            "SELECT obj_id, obj_startloc FROM Objects WHERE obj_startloc NOT IN (252, 253, 254) AND obj_startloc "
            "NOT IN (SELECT loc_id FROM Locations WHERE loc_id IS NOT NULL) ORDER BY obj_id",
            count);
    // One scan of the events, both words of a row checked against the vocabulary's set.
    eachRow(db.get(),
            "SELECT evt_id, evt_word1, evt_word2, m1, m2 FROM (SELECT evt_id, evt_word1, evt_word2, "
            "evt_word1 <> '' AND lower(evt_word1) NOT IN (SELECT lower(wrd_text) FROM Words WHERE wrd_text IS NOT "
            "NULL) AS m1, evt_word2 <> '' AND lower(evt_word2) NOT IN (SELECT lower(wrd_text) FROM Words WHERE "
            "wrd_text IS NOT NULL) AS m2 FROM Events) WHERE m1 OR m2 ORDER BY evt_id",
            [&](const std::vector<std::string>& c) { findings += (c[3] == "1") + (c[4] == "1"); });
    // Six flags from the first Sys row. A null start location always counts, but a start location
    // that names no location counts only when there are locations.
    eachRow(db.get(),
            "SELECT coalesce(sys_advname, '') = '', sys_startlocation IS NULL OR (EXISTS (SELECT 1 FROM Locations) "
            "AND NOT EXISTS (SELECT 1 FROM Locations WHERE loc_id = sys_startlocation)), "
            "coalesce(sys_defaultfont, '') = '', coalesce(sys_fontsize, 0) = 0, coalesce(sys_backcolor, '') = '', "
            "coalesce(sys_forecolor, '') = '' FROM Sys LIMIT 1",
            [&](const std::vector<std::string>& c) {
                // SQLite returns each boolean as the integer 1 or 0, which eachRow hands over as
                // the text "1" or "0".
                for (const std::string& v : c)
                    findings += v == "1";
            });
    return findings;
}

void BenchVerify::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Data row 0 uses the file with one copy and data row 1 the file with sixteen.
    const int copies[2] = {1, 16};
    for (int i = 0; i < 2; ++i) {
        const QString listing = m_dir.filePath(QStringLiteral("largest%1.txt").arg(copies[i]));
        QFile f(listing);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(largestListing(copies[i]));
        f.close();
        m_files[i] = m_dir.filePath(QStringLiteral("a%1.sk").arg(copies[i]));
        ConnectionPtr cn = AdventureSchema::createAdventure(m_files[i], &StandardContent::LoadStandardContent);
        QCOMPARE(ListingImport::importListing(*cn, listing).outcome, ListingImport::Outcome::Imported);
        // The summed row counts, not the copy counts, are the sizes the growth check measures the
        // two times against.
        for (const char* table : {"Locations", "Objects", "Events", "Words"})
            m_rows[i] += cn->scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))).toLongLong();
        cn->Close();
    }
}

void BenchVerify::verify_data()
{
    QTest::addColumn<int>("which");
    QTest::newRow("1x") << 0;
    QTest::newRow("16x") << 1;
}

void BenchVerify::verify()
{
    QFETCH(int, which);
    std::vector<double> ms, floor;
    qint32 warnings = -1;
    qint64 findings = -1;
    for (int run = 0; run < 7; ++run) {
        QElapsedTimer t;
        t.start();
        {
            // Opening and closing fall inside the timed block, as setBasedChecks opens and closes
            // its own handle.
            ConnectionPtr cn = Connection::open(m_files[which]);
            QString log;
            warnings = AdventureVerify::verify(*cn, {[&](const QString& s) { log += s; }, {}});
            cn->Close();
        }
        ms.push_back(t.nsecsElapsed() / 1e6);

        t.restart();
        findings = setBasedChecks(m_files[which]);
        floor.push_back(t.nsecsElapsed() / 1e6);
    }
    // Both find the same.
    QCOMPARE(qint64(warnings), findings);
    // No prompt may have been shown during any of the runs.
    QVERIFY(m_prompts.shown().isEmpty());
    m_verifyMs[which] = bestMs(ms); // the best of rounds taken in turn
    m_floorMs[which] = bestMs(floor);
}

void BenchVerify::cleanupTestCase()
{
    constexpr double kVerifyBudget = 1.5, kGrowthBudget = 1.1;
    bool ok = true;
    for (int i = 0; i < 2; ++i) {
        char rows[64];
        std::snprintf(rows, sizeof rows, " rows=%lld", m_rows[i]);
        // The call comes before `&& ok` so that every figure is printed even after one has missed
        // its budget.
        ok = report(i == 0 ? "verify_1x" : "verify_16x", m_verifyMs[i], m_floorMs[i], kVerifyBudget, rows) && ok;
    }
    ok = reportGrowth("verify", m_verifyMs[0], m_verifyMs[1], double(m_rows[0]), double(m_rows[1]), kGrowthBudget) && ok;
    std::fflush(stdout);
    QVERIFY2(ok, "a figure missed its budget");
}

QTEST_GUILESS_MAIN(BenchVerify)
#include "bench_verify.moc"
