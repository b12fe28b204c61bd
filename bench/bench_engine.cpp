#include "Engine/HeadlessHost.h"
#include "Engine/StoryEngine.h"
#include "Platform/ScriptedPrompts.h"
#include "tools/LargestAdventure.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

// The engine on the largest adventure the format holds: the load up to the first prompt,
// and one turn that walks every event entry and every status entry.
class BenchEngine : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void load();
    void wholeTableTurn();
    void cleanupTestCase();

private:
    static double medianMs(std::vector<qint64>& ns)
    {
        if (ns.empty())
            return 0;
        std::sort(ns.begin(), ns.end());
        return double(ns[ns.size() / 2]) / 1e6;
    }

    QTemporaryDir m_dir;
    QString m_path;
    Prompts::ScriptedPrompts m_prompts;
    double m_loadMs = 0;
    double m_turnMs = 0;
};

void BenchEngine::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_path = m_dir.filePath(QStringLiteral("largest.sk"));
    QString error;
    QVERIFY2(LargestAdventure::generate(m_path, &error), qPrintable(error));
}

void BenchEngine::load()
{
    std::vector<qint64> ns;
    QBENCHMARK {
        HeadlessHost host;
        StoryEngine engine(host, EngineSettings::ide());
        QElapsedTimer t;
        t.start();
        engine.Form_Load();
        engine.sessionWork([&] { engine.LoadScrivoGame(m_path); });
        ns.push_back(t.nsecsElapsed());
        QVERIFY(!engine.sessionEnded());
    }
    QVERIFY(m_prompts.shown().isEmpty());
    m_loadMs = medianMs(ns);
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
    m_turnMs = medianMs(ns);
}

void BenchEngine::cleanupTestCase()
{
    std::printf("engine-bench load_ms=%.3f turn_ms=%.3f\n", m_loadMs, m_turnMs);
    std::fflush(stdout);
}

QTEST_GUILESS_MAIN(BenchEngine)
#include "bench_engine.moc"
