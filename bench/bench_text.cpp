/*
 * Builds the largest adventure once, then times the text export and the text import against bare
 * SQLite floors, and reports each as a figure beside its floor. initTestCase makes the file, keeps
 * its dump and reads the derivation's iteration count. exportText leaves its text in m_text, and
 * importText imports that text, so the slots must run in their declared order. Each slot keeps the
 * best time of each side, and cleanupTestCase passes them to report together with the sizes and
 * parts that explain them.
 */
#include "Common/Format/AdventureFile.h"
#include "Common/Format/Pbkdf2.h"
#include "TextFormat/AdventureText.h"
#include "Platform/ScriptedPrompts.h"
#include "bench/ListingBench.h"
#include "tools/LargestAdventure.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <vector>

using namespace ListingBench;

// The adventure as text, for the largest adventure: the export beside a bare read of the rows
// it writes (through SQLite's own API), and import-text beside SQLite loading the file's dump
// into a fresh database. Making any adventure file derives the database password's verifier
// once; that derivation stands beside the dump's load in the import's floor and is printed.
class BenchText : public QObject {
    Q_OBJECT
    static constexpr int Runs = 21;
    static constexpr double ExportBudget = 2.0;
    static constexpr double ImportBudget = 2.0;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("largest.sk"));
        QVERIFY(LargestAdventure::generate(m_path).ok());
        m_dump = dump(m_path);
        Db db(m_path, SQLITE_OPEN_READONLY);
        // The file's own iteration count, so that the timed derivation costs what making an
        // adventure file costs.
        eachRow(db.get(), "SELECT iterations FROM TaleweaveFile",
                [&](const std::vector<std::string>& c) { m_rounds = std::stoi(c[0]); });
        QVERIFY(m_rounds > 0);
    }

    void exportText()
    {
        const ConnectionPtr cn = AdventureFile::open(m_path);
        std::vector<double> floor, measured;
        Db db(m_path, SQLITE_OPEN_READONLY);
        // The warm-up result is dropped; without it the first round would pay for reading cold
        // pages. The export kept below is both the size that every timed export is checked against
        // and the text that importText reads.
        bareReadMs(db); // both warm the file's pages first
        m_text = AdventureText::exportText(*cn);
        for (int run = 0; run < Runs; ++run) {
            // The floor and the export take turns within each round, so that a slow stretch of the
            // machine falls on both sides.
            floor.push_back(bareReadMs(db));
            QElapsedTimer t;
            t.start();
            const QByteArray text = AdventureText::exportText(*cn);
            measured.push_back(t.nsecsElapsed() / 1e6);
            QCOMPARE(text.size(), m_text.size());
        }
        cn->Close();
        m_exportMs = BenchFigures::bestMs(measured); // the best of rounds taken in turn
        m_readMs = BenchFigures::bestMs(floor);
    }

    void importText()
    {
        std::vector<double> floor, kdf, measured;
        for (int run = 0; run < Runs; ++run) {
            {
                // A new file for each round, so that every load of the dump starts from an empty
                // database.
                const QString fresh = m_dir.filePath(QStringLiteral("dump-%1.sk").arg(run));
                Db db(fresh, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
                QElapsedTimer t;
                t.start();
                // Only the load of the dump is timed; opening the fresh database is not.
                db.exec(m_dump);
                floor.push_back(t.nsecsElapsed() / 1e6);
            }
            {
                QElapsedTimer t;
                t.start();
                // The derived value is dropped; only its time counts. A new random salt is drawn
                // for each round.
                Pbkdf2::derive(AdventureFile::databasePassword(), Pbkdf2::randomSalt(), m_rounds);
                kdf.push_back(t.nsecsElapsed() / 1e6);
            }
            const QString file = m_dir.filePath(QStringLiteral("text-%1.sk").arg(run));
            QElapsedTimer t;
            t.start();
            // This reads m_text, which is only set once exportText has run.
            const AdventureText::ImportReport report = AdventureText::importText(m_text, file, false);
            measured.push_back(t.nsecsElapsed() / 1e6);
            QVERIFY2(report.outcome == AdventureText::Outcome::Imported, qPrintable(AdventureText::reportText(report)));
        }
        QVERIFY(m_prompts.shown().isEmpty());
        m_importMs = BenchFigures::bestMs(measured); // the best of rounds taken in turn
        m_dumpMs = BenchFigures::bestMs(floor);
        m_kdfMs = BenchFigures::bestMs(kdf);
    }

    void cleanupTestCase()
    {
        char extra[96];
        std::snprintf(extra, sizeof extra, " text_kb=%lld", qlonglong(m_text.size() / 1024));
        bool ok = report("export_text", m_exportMs, m_readMs, ExportBudget, extra);
        std::snprintf(extra, sizeof extra, " dump_load_ms=%.3f derivation_ms=%.3f", m_dumpMs, m_kdfMs);
        // The import's floor is the sum of both parts: a 40 ms dump load and a 10 ms derivation
        // give a 50 ms floor.
        ok = report("import_text", m_importMs, m_dumpMs + m_kdfMs, ImportBudget, extra) && ok;
        QVERIFY2(ok, "a figure missed its budget");
    }

private:
    // Every row the export writes, stepped through with each value read as SQLite holds it.
    static double bareReadMs(Db& db)
    {
        // Table by table, each SELECT takes all columns in a fixed order.
        static const char* const selects[] = {
            "SELECT * FROM Sys ORDER BY rowid",         "SELECT * FROM Locations ORDER BY loc_id, rowid",
            "SELECT * FROM Objects ORDER BY obj_id, rowid", "SELECT * FROM Messages ORDER BY msg_id, rowid",
            "SELECT * FROM SysMsg ORDER BY sys_id, rowid",  "SELECT * FROM Words ORDER BY rowid",
            "SELECT * FROM Events ORDER BY evt_id",         "SELECT * FROM Status ORDER BY evt_id",
            "SELECT name, seq FROM sqlite_sequence ORDER BY name",
        };
        QElapsedTimer t;
        t.start();
        qint64 bytes = 0;
        for (const char* sql : selects) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db.get(), sql, -1, &st, nullptr) != SQLITE_OK)
                return -1;
            while (sqlite3_step(st) == SQLITE_ROW) {
                const int n = sqlite3_column_count(st);
                for (int i = 0; i < n; ++i) {
                    // Every value is read, but only its low bit or its length is added up; the sum
                    // gives the reads a use.
                    if (sqlite3_column_type(st, i) == SQLITE_INTEGER)
                        bytes += sqlite3_column_int64(st, i) & 1;
                    else if (sqlite3_column_text(st, i))
                        bytes += sqlite3_column_bytes(st, i);
                }
            }
            sqlite3_finalize(st);
        }
        const double ms = t.nsecsElapsed() / 1e6;
        // Returns -1 when nothing was read at all, just as it does when a statement fails to
        // prepare.
        return bytes > 0 ? ms : -1;
    }

    QTemporaryDir m_dir;
    QString m_path;
    std::string m_dump;
    QByteArray m_text;
    Prompts::ScriptedPrompts m_prompts;
    int m_rounds = 0;
    double m_exportMs = 0, m_readMs = 0, m_importMs = 0, m_dumpMs = 0, m_kdfMs = 0;
};

QTEST_GUILESS_MAIN(BenchText)
#include "bench_text.moc"
