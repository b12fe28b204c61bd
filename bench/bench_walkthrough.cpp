#include "Engine/HeadlessHost.h"
#include "Core/StoryEngine.h"
#include "Platform/ScriptedPrompts.h"
#include "Walkthrough/Replay.h"
#include "bench/BenchFigures.h"
#include "tools/LargestAdventure.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

// A walkthrough of 1,000 turns replayed on the largest adventure, beside its floor: the same
// lines played as `tw-tool play` plays them, in the same run on the same file; each the best
// of rounds taken in turn.
class BenchWalkthrough : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void replay();
    void cleanupTestCase();

private:
    static constexpr int Runs = BenchFigures::Rounds;
    static constexpr int Turns = 1000;
    static constexpr double Budget = 1.2;

    qint64 playNs();
    qint64 replayNs();

    QTemporaryDir m_dir;
    QString m_path;
    QStringList m_lines;
    Walkthrough::Walkthrough m_walkthrough;
    Prompts::ScriptedPrompts m_prompts;
    double m_playMs = 0, m_replayMs = 0;
    bool m_measured = false;
};

void BenchWalkthrough::initTestCase()
{
    m_path = m_dir.filePath(QStringLiteral("largest.sk"));
    const auto made = LargestAdventure::generate(m_path);
    QVERIFY2(made.ok(), qPrintable(made.reason));
    // Turns of every weight: the line that walks both whole tables, a look and a word the
    // vocabulary lacks.
    const QStringList kinds = {LargestAdventure::fullWalkCommand(), QStringLiteral("look"), QStringLiteral("xyzzy")};
    for (int i = 0; i < Turns; ++i)
        m_lines << kinds[i % kinds.size()];
    const Walkthrough::Recording recording = Walkthrough::record(m_path, QStringLiteral("bench"), 1, m_lines);
    m_walkthrough = recording.walkthrough;
    QVERIFY2(recording.ok() && recording.warnings.isEmpty(),
             qPrintable(recording.reason + recording.warnings.join(u' ')));
    QCOMPARE(m_walkthrough.typedTurns(), Turns);
}

// What `tw-tool play FILE` does with the lines, without reading or printing them.
qint64 BenchWalkthrough::playNs()
{
    QElapsedTimer t;
    t.start();
    HeadlessHost host(1);
    StoryEngine engine(host, EngineSettings::ide());
    engine.Form_Load();
    engine.sessionWork([&] { engine.LoadScrivoGame(m_path); });
    for (const QString& line : m_lines) {
        if (host.closed || engine.sessionEnded())
            break;
        host.input = line;
        int key = 13;
        engine.txtInput_KeyPress(key);
    }
    const qint64 ns = t.nsecsElapsed();
    if (engine.storyText().isEmpty())
        return 0;
    return ns;
}

qint64 BenchWalkthrough::replayNs()
{
    QElapsedTimer t;
    t.start();
    const Walkthrough::RunResult result = Walkthrough::check(m_path, m_walkthrough);
    const qint64 ns = t.nsecsElapsed();
    return result.passed() ? ns : 0;
}

void BenchWalkthrough::replay()
{
    std::vector<qint64> play, replay;
    for (int i = 0; i < Runs; ++i) {
        // Taken in turns, so that a slow moment of the machine falls on both alike.
        play.push_back(playNs());
        replay.push_back(replayNs());
        QVERIFY2(play.back() > 0 && replay.back() > 0, "a play or a replay did not go through");
    }
    QVERIFY(m_prompts.shown().isEmpty());
    m_playMs = BenchFigures::bestMs(play);
    m_replayMs = BenchFigures::bestMs(replay);
    m_measured = true;
}

void BenchWalkthrough::cleanupTestCase()
{
    if (!m_measured)
        return;
    const double ratio = m_replayMs / m_playMs;
    std::printf("walkthrough-bench turns=%d replay_ms=%.3f floor_ms=%.3f (tw-tool play) ratio=%.2f budget=%.2f\n", Turns,
                m_replayMs, m_playMs, ratio, Budget);
    QVERIFY2(BenchFigures::judge("replay", ratio, Budget, "ratio"), qPrintable(QStringLiteral("the replay takes %1 times the play; the budget is %2")
                                             .arg(ratio, 0, 'f', 2)
                                             .arg(Budget, 0, 'f', 2)));
}

QTEST_GUILESS_MAIN(BenchWalkthrough)
#include "bench_walkthrough.moc"
