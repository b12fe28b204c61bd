#include "Authoring/Spelling.h"
#include "Platform/ScriptedPrompts.h"
#include "bench/ListingBench.h"
#include "tools/LargestAdventure.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <hunspell/hunspell.hxx>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace ListingBench;

// The spelling of the largest adventure, beside Hunspell alone on the same words, measured in
// the same run: its spell() over every word the check reads (taken out of the texts
// beforehand: no database, no splitting), and for the figures with suggestions its suggest()
// once for each different misspelt word, which costs far more than all the spell() calls and
// which the check too does once per word. Three figures:
//   check              the check with a loaded dictionary, no suggestions
//   check_suggesting   the same with up to five suggestions for each finding
//   check_whole        what tw-tool does: open the file, load the dictionary, check, suggest;
//                      its floor loads (and frees) the dictionary too
// Each run gives the check and its floor a dictionary of their own, so that neither gains
// from what the other's has seen.
class BenchSpelling : public QObject {
    Q_OBJECT
    static constexpr int Runs = 11;
    static constexpr double Budget = 2.0;

private slots:
    void initTestCase();
    void measure_data();
    void measure();
    void cleanupTestCase();

private:
    std::unique_ptr<Hunspell> dictionary() const
    {
        return std::make_unique<Hunspell>(m_aff.c_str(), m_dic.c_str());
    }
    double floorMs(Hunspell* loaded, bool suggesting);

    QTemporaryDir m_dir;
    QString m_file;
    std::string m_aff, m_dic;
    std::vector<std::string> m_words;  // every word the check reads, in order
    std::vector<std::string> m_wrong;  // each different misspelt word once
    qsizetype m_findings = 0;
    double m_ms[3] = {}, m_floorMs[3] = {};
    qint64 m_sink = 0;
    Prompts::ScriptedPrompts m_prompts;
};

void BenchSpelling::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_file = m_dir.filePath(QStringLiteral("largest.sk"));
    const auto made = LargestAdventure::generate(m_file);
    QVERIFY2(made.ok(), qPrintable(made.reason));
    const Spelling::Checker english;
    QVERIFY2(english.ready(), qPrintable(english.state().reason));
    // The files the checker loads for en_US, as Debian's hunspell-en-us installs them.
    m_aff = "/usr/share/hunspell/en_US.aff";
    m_dic = "/usr/share/hunspell/en_US.dic";
    QVERIFY(QFile::exists(QString::fromStdString(m_aff)) && QFile::exists(QString::fromStdString(m_dic)));

    const ConnectionPtr cn = Connection::open(m_file);
    for (const QString& sql : Spelling::queries()) {
        QSqlQuery q = cn->run(sql);
        while (q.next()) {
            const QString text = q.value(2).toString();
            for (const Spelling::Range& r : Spelling::words(text))
                m_words.push_back(text.mid(r.start, r.length).toStdString());
        }
    }
    const Spelling::Report report = Spelling::check(*cn, QStringLiteral("en_US"));
    QVERIFY(report.ok());
    m_findings = report.findings.size();
    QSet<QString> seen;
    for (const Spelling::Finding& f : report.findings)
        if (!seen.contains(f.word)) {
            seen.insert(f.word);
            m_wrong.push_back(f.word.toStdString());
        }
    cn->Close();
    QVERIFY(!m_words.empty());
}

// Hunspell alone: every word spelt, and, when suggesting, each misspelt one's suggestions.
double BenchSpelling::floorMs(Hunspell* loaded, bool suggesting)
{
    QElapsedTimer t;
    t.start();
    std::unique_ptr<Hunspell> own = loaded ? nullptr : dictionary();
    Hunspell& h = loaded ? *loaded : *own;
    for (const std::string& w : m_words)
        m_sink += h.spell(w);
    if (suggesting)
        for (const std::string& w : m_wrong)
            m_sink += qint64(h.suggest(w).size());
    own.reset(); // a dictionary of its own is freed within the time, as the check's is
    return t.nsecsElapsed() / 1e6;
}

void BenchSpelling::measure_data()
{
    QTest::addColumn<int>("what");
    QTest::newRow("check") << 0;
    QTest::newRow("check_suggesting") << 1;
    QTest::newRow("check_whole") << 2;
}

void BenchSpelling::measure()
{
    QFETCH(int, what);
    const bool suggesting = what > 0;
    std::vector<double> ms, floor;
    for (int run = 0; run < Runs; ++run) {
        qsizetype found = -1;
        if (what < 2) {
            const ConnectionPtr cn = Connection::open(m_file);
            Spelling::Checker checker;
            QElapsedTimer t;
            t.start();
            found = Spelling::check(*cn, checker, suggesting ? Spelling::MostSuggestions : 0).findings.size();
            ms.push_back(t.nsecsElapsed() / 1e6);
            cn->Close();
            const std::unique_ptr<Hunspell> loaded = dictionary();
            floor.push_back(floorMs(loaded.get(), suggesting));
        } else {
            QElapsedTimer t;
            t.start();
            {
                const ConnectionPtr cn = Connection::open(m_file);
                found = Spelling::check(*cn, QStringLiteral("en_US")).findings.size();
                cn->Close();
            }
            ms.push_back(t.nsecsElapsed() / 1e6);
            floor.push_back(floorMs(nullptr, true));
        }
        QCOMPARE(found, m_findings);
    }
    QVERIFY(m_prompts.shown().isEmpty());
    m_ms[what] = BenchFigures::bestMs(ms); // the best of rounds taken in turn
    m_floorMs[what] = BenchFigures::bestMs(floor);
}

void BenchSpelling::cleanupTestCase()
{
    const char* names[3] = {"check", "check_suggesting", "check_whole"};
    char extra[96];
    std::snprintf(extra, sizeof extra, " words=%zu misspelt=%lld different=%zu", m_words.size(),
                  static_cast<long long>(m_findings), m_wrong.size());
    bool ok = true;
    for (int what = 0; what < 3; ++what)
        ok = report(names[what], m_ms[what], m_floorMs[what], Budget, extra) && ok;
    std::fflush(stdout);
    QVERIFY2(ok, "a figure missed its budget");
}

QTEST_GUILESS_MAIN(BenchSpelling)
#include "bench_spelling.moc"
