#include "Common/Format/AdventureFile.h"
#include "Common/Format/EditHistory.h"
#include "bench/ListingBench.h"
#include "tools/LargestAdventure.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <vector>

using namespace ListingBench;

// Undoing a Replace of 1,000 records on the largest adventure (its locations, objects and
// messages, tables keyed by rowid in the history, and events, keyed by their number), beside
// its floor measured in the same run on the same file: the Replace itself, the same UPDATEs
// run through the connection in one transaction. Each run puts the file back as it was. The
// redo, and the Replace run as a recorded command, are printed beside the same floor without a
// budget, and so is what recording costs a command of one row (an editor's OK).
class BenchUndo : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void undoReplace();

private:
    static constexpr int Runs = 11;
    static constexpr int Records = 1000;
    QTemporaryDir m_dir;
    QString m_file;
};

namespace {

struct Change {
    QString table;
    QString column;
    qint64 rowid = 0;
    QString before, after;
};

// The Replace's writes, as AdventureReplace writes a change: one UPDATE by rowid each.
void write(Connection& cn, const std::vector<Change>& changes, bool forward)
{
    Transaction t(cn);
    for (const Change& c : changes)
        cn.Execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?").arg(Connection::quoted(c.table), Connection::quoted(c.column)),
                   {forward ? c.after : c.before, c.rowid});
    t.commit();
}

// The first `wanted` records with an "a" in their text, each with its "a"s replaced by "o"s.
std::vector<Change> planned(Connection& cn, int wanted)
{
    struct Source {
        const char* table;
        const char* column;
    };
    const Source sources[] = {{"Locations", "loc_desc"}, {"Objects", "obj_desc"}, {"Messages", "msg_text"}, {"Events", "evt_action"}};
    std::vector<Change> changes;
    for (const Source& s : sources) {
        const QString table = QLatin1String(s.table), column = QLatin1String(s.column);
        RowReader rows = cn.read(QStringLiteral("SELECT rowid, %1 FROM %2 WHERE %1 LIKE '%a%' ORDER BY rowid")
                                     .arg(Connection::quoted(column), Connection::quoted(table)));
        while (int(changes.size()) < wanted && rows.next()) {
            Change c{table, column, rows.value(0).toLongLong(), rows.value(1).toString(), {}};
            c.after = QString(c.before).replace(u'a', u'o');
            changes.push_back(c);
        }
    }
    return changes;
}

double msOf(const std::function<void()>& work)
{
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() / 1e6;
}

} // namespace

void BenchUndo::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_file = m_dir.filePath(QStringLiteral("largest.sk"));
    const auto made = LargestAdventure::generate(m_file);
    QVERIFY2(made.ok(), qPrintable(made.reason));
}

void BenchUndo::undoReplace()
{
    ConnectionPtr cn = AdventureFile::open(m_file);
    const std::vector<Change> changes = planned(*cn, Records);
    QCOMPARE(int(changes.size()), Records);
    const QString label = QStringLiteral("Replace (%1 records)").arg(Records);
    EditHistory history;
    history.bind(cn);

    std::vector<double> undo, redo, recorded, floor, edit, recordedEdit;
    for (int run = 0; run < Runs; ++run) {
        floor.push_back(msOf([&] { write(*cn, changes, true); }));
        write(*cn, changes, false);

        EditHistory::Report r;
        recorded.push_back(msOf([&] { r = history.record(label, [&] { write(*cn, changes, true); }); }));
        QVERIFY2(r.ok(), qPrintable(r.reason));
        QCOMPARE(r.rows, Records);
        undo.push_back(msOf([&] { r = history.undo(); }));
        QVERIFY2(r.ok(), qPrintable(r.reason));
        QCOMPARE(r.rows, Records);
        redo.push_back(msOf([&] { r = history.redo(); }));
        QVERIFY2(r.ok(), qPrintable(r.reason));
        QVERIFY(history.undo().ok());
        history.clear();

        // One editor's OK: a single row, alone and as a recorded command.
        const std::vector<Change> one(changes.begin(), changes.begin() + 1);
        edit.push_back(msOf([&] { write(*cn, one, true); }));
        write(*cn, one, false);
        recordedEdit.push_back(msOf([&] { r = history.record(QStringLiteral("Edit Location 0"), [&] { write(*cn, one, true); }); }));
        QVERIFY2(r.ok(), qPrintable(r.reason));
        QVERIFY(history.undo().ok());
        history.clear();
    }
    for (const Change& c : changes)
        QCOMPARE(cn->scalar(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(Connection::quoted(c.column), Connection::quoted(c.table)),
                            {c.rowid})
                     .toString(),
                 c.before);
    cn->Close();

    // Each figure is the best of the rounds, which took every side in turn.
    using BenchFigures::bestMs;
    constexpr double kBudget = 1.5;
    const double floorMs = bestMs(floor);
    char extra[64];
    std::snprintf(extra, sizeof extra, " records=%d", Records);
    const bool ok = report("undo_replace", bestMs(undo), floorMs, kBudget, extra);
    for (const auto& [name, ms] : {std::pair{"redo_replace", &redo}, std::pair{"recorded_replace", &recorded}})
        std::printf("  %s beside the same floor: ms=%.3f ratio=%.2f (no budget)\n", name, bestMs(*ms),
                    floorMs > 0 ? bestMs(*ms) / floorMs : 0.0);
    std::printf("  recorded_edit beside the edit alone: ms=%.3f edit_ms=%.3f (no budget)\n", bestMs(recordedEdit),
                bestMs(edit));
    std::fflush(stdout);
    QVERIFY2(ok, "a figure missed its budget");
}

QTEST_GUILESS_MAIN(BenchUndo)
#include "bench_undo.moc"
