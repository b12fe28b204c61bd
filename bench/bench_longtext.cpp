#include "Common/Format/AdventureSchema.h"
#include "Engine/DesktopStore.h"
#include "Common/Format/StandardContent.h"
#include "Engine/HeadlessHost.h"
#include "Core/StoryEngine.h"
#include "Platform/ScriptedPrompts.h"
#include "bench/BenchFigures.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

// The engine on very long texts: a move along a 1 MB exit text, a look at a description of
// 200,000 lines, the restore of a 1.6 MB saved flags text, and commands of 1 MB each typed
// one after another into a story that keeps them all. Each figure is in milliseconds.
class BenchLongText : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void move();
    void look();
    void restore();
    void commands();
    void cleanupTestCase();

private:
    static constexpr int Runs = 5;
    static constexpr qsizetype Megabyte = 1 << 20;

    void type(const QString& line)
    {
        m_host->input = line;
        int key = 13;
        m_engine->txtInput_KeyPress(key);
    }
    // The median time of `work` over a few runs, each after `prepare`.
    double timed(const std::function<void()>& prepare, const std::function<void()>& work)
    {
        std::vector<qint64> ns;
        for (int i = 0; i < Runs; ++i) {
            prepare();
            QElapsedTimer t;
            t.start();
            work();
            ns.push_back(t.nsecsElapsed());
        }
        return BenchFigures::medianMs(std::move(ns));
    }

    QTemporaryDir m_dir;
    QString m_path;
    Prompts::ScriptedPrompts m_prompts;
    std::unique_ptr<HeadlessHost> m_host;
    std::unique_ptr<StoryEngine> m_engine;
    double m_moveMs = 0, m_lookMs = 0, m_restoreMs = 0, m_commandMs = 0, m_wordsCommandMs = 0;
};

void BenchLongText::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_path = m_dir.filePath(QStringLiteral("long.sk"));
    const ConnectionPtr cn = AdventureSchema::createAdventure(m_path, &StandardContent::LoadStandardContent);
    QVERIFY(cn);
    for (int loc = 0; loc <= 2; ++loc)
        cn->Execute(QStringLiteral("INSERT INTO Locations (loc_id, loc_desc) VALUES (?, ?)"),
                    {loc, QStringLiteral("Room %1").arg(loc)});
    cn->Execute(QStringLiteral("UPDATE Sys SET sys_startlocation = 1"));
    cn->Close();
}

void BenchLongText::init()
{
    m_host = std::make_unique<HeadlessHost>();
    m_engine = std::make_unique<StoryEngine>(*m_host, EngineSettings::ide());
    m_engine->Form_Load();
    QVERIFY(m_engine->loadAdventure(m_path));
}

void BenchLongText::cleanup()
{
    QVERIFY(m_prompts.shown().isEmpty());
    m_engine.reset();
    m_host.reset();
}

void BenchLongText::move()
{
    // Many words, the matching one last: every word of the text is tried.
    const QString tail = QStringLiteral("n 2 ");
    m_engine->sLocExit[0][1] = QStringLiteral("x 0 ").repeated((Megabyte - tail.size()) / 4) + tail;
    m_moveMs = timed(
        [&] {
            m_engine->ClearScreen();
            QVERIFY(m_engine->MoveToLocation(1, false));
        },
        [&] { type(QStringLiteral("n")); });
    QCOMPARE(m_engine->lCurrentLocation, 2);
}

void BenchLongText::look()
{
    m_engine->sLocDesc[1] = QStringLiteral("A line\r\n").repeated(200000);
    m_engine->lCurrentLocation = 1;
    m_lookMs = timed([&] { m_engine->ClearScreen(); }, [&] { type(QStringLiteral("r")); });
    QVERIFY(m_engine->storyText().contains(QStringLiteral("A lineA line")));
}

void BenchLongText::restore()
{
    QString flags;
    flags.reserve(1700000);
    for (int i = 0; flags.size() < 1600000; ++i) {
        if (i > 0)
            flags += QStringLiteral("  ");
        flags += QString::number(i % StoryEngine::FlagCount) + u':' + QString::number(-1000000 - i);
    }
    const ConnectionPtr cn = DesktopStore::connectionOf(*m_engine);
    cn->Execute(QStringLiteral("INSERT INTO Saves (sav_id, sav_name, sav_loc) VALUES (1, 'Long', 2)"));
    cn->Execute(QStringLiteral("INSERT INTO SavesFlags (sav_id, sav_flags) VALUES (1, ?)"), {flags});
    m_restoreMs = timed(
        [&] {
            m_engine->ClearScreen();
            m_engine->lFlags.fill(0);
            m_host->choices = {QStringLiteral("Long")};
        },
        [&] { m_engine->LoadGame(); });
    QVERIFY(m_engine->storyText().endsWith(QStringLiteral("Game Long loaded\r\n")));
    QVERIFY(m_engine->lFlags[1] != 0);
}

void BenchLongText::commands()
{
    // The story keeps every command: the end of each turn must not cost more as it grows.
    // One word a command gives the story's own work; a line of 200,000 words adds the
    // look-up of every word.
    constexpr int Commands = 100;
    const auto perCommand = [&](const QString& line) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < Commands; ++i)
            type(line);
        return double(t.nsecsElapsed()) / 1e6 / Commands;
    };
    m_commandMs = perCommand(QString(Megabyte, u'z'));
    QVERIFY(m_engine->storyText().size() > Commands * Megabyte);
    QCOMPARE(m_host->story, m_engine->storyText());
    m_engine->ClearScreen();
    m_wordsCommandMs = perCommand(QStringLiteral("zzzz ").repeated(Megabyte / 5));
}

void BenchLongText::cleanupTestCase()
{
    std::printf("longtext-bench move_ms=%.3f look_ms=%.3f restore_ms=%.3f command_ms=%.3f words_command_ms=%.3f\n",
                m_moveMs, m_lookMs, m_restoreMs, m_commandMs, m_wordsCommandMs);
    std::fflush(stdout);
}

QTEST_GUILESS_MAIN(BenchLongText)
#include "bench_longtext.moc"
