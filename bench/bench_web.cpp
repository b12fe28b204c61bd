#include "Common/Format/AdventureFile.h"
#include "Engine/HeadlessHost.h"
#include "Platform/QtText.h"
#include "Core/StoryEngine.h"
#include "Release/WebRelease.h"
#include "Platform/ScriptedPrompts.h"
#include "bench/BenchFigures.h"
#include "tools/LargestAdventure.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

// The web runtime beside the desktop engine, when make web has built it: the load of the
// largest adventure and its whole-table turn in node against the same done natively (the
// native load includes the file's password check), and the size of the demo's release as a
// server sends it compressed. Each figure is printed beside its budget; the run fails when one
// misses it. Without the runtime (or node) it says so and measures nothing.
class BenchWeb : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void loadAndTurn();
    void releaseSize();

private:
    static constexpr int Runs = 21;
    static constexpr int Rounds = BenchFigures::Rounds;
    static constexpr double Budget = 3.0;                  // times the native figure
    static constexpr qint64 ReleaseBudget = 1536 * 1024;   // bytes, compressed

    struct Figures {
        double load = 0, turn = 0; // ms
    };
    Figures nativeRound(const QString& command);
    Figures webRound(const QString& json, const QString& command, QString* out);

    QTemporaryDir m_dir;
    QString m_path, m_runtime, m_node;
    Prompts::ScriptedPrompts m_prompts;
};

void BenchWeb::initTestCase()
{
    m_runtime = WebRelease::builtRuntime();
    if (!QFileInfo::exists(m_runtime))
        QSKIP(qPrintable(QStringLiteral("web-bench: %1 is not built (make web); nothing measured").arg(m_runtime)));
    m_node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (m_node.isEmpty())
        m_node = QStandardPaths::findExecutable(QStringLiteral("nodejs"));
    if (m_node.isEmpty())
        QSKIP("web-bench: node is not installed; nothing measured");
    QVERIFY(m_dir.isValid());
    m_path = m_dir.filePath(QStringLiteral("largest.sk"));
    const auto made = LargestAdventure::generate(m_path);
    QVERIFY2(made.ok(), qPrintable(made.reason));
}

// The native load and whole-table turn, each the median of Runs.
BenchWeb::Figures BenchWeb::nativeRound(const QString& command)
{
    std::vector<qint64> loads, turns;
    HeadlessHost host;
    std::unique_ptr<StoryEngine> engine;
    for (int run = 0; run < Runs; ++run) {
        engine = std::make_unique<StoryEngine>(host, EngineSettings::ide());
        QElapsedTimer t;
        t.start();
        engine->Form_Load();
        engine->sessionWork([&] { engine->LoadScrivoGame(Core::fromQString(m_path)); });
        loads.push_back(t.nsecsElapsed());
        if (engine->sessionEnded() || !host.inputEnabled)
            return {};
    }
    // The turn on the last engine loaded, once to warm it, then measured.
    for (int run = 0; run <= Runs; ++run) {
        engine->ClearScreen(); // the story would otherwise grow with every measured turn
        host.input = command;
        int key = 13;
        QElapsedTimer t;
        t.start();
        engine->txtInput_KeyPress(key);
        if (run > 0)
            turns.push_back(t.nsecsElapsed());
    }
    if (!Core::toQString(engine->storyText()).contains(QStringLiteral("I cant do that.")))
        return {};
    return {BenchFigures::medianMs(loads), BenchFigures::medianMs(turns)};
}

// The same in node, as the runtime measures it; no figures when it fails.
BenchWeb::Figures BenchWeb::webRound(const QString& json, const QString& command, QString* out)
{
    QProcess node;
    node.start(m_node, {m_runtime, QStringLiteral("--bench"), json, command, QString::number(Runs)});
    if (!node.waitForFinished(300000) || node.exitCode() != 0) {
        *out = QString::fromUtf8(node.readAllStandardError());
        return {};
    }
    *out = QString::fromUtf8(node.readAllStandardOutput());
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("load_ms=([0-9.]+) turn_ms=([0-9.]+)")).match(*out);
    if (!m.hasMatch())
        return {};
    return {m.captured(1).toDouble(), m.captured(2).toDouble()};
}

void BenchWeb::loadAndTurn()
{
    const QString command = LargestAdventure::fullWalkCommand();
    const ConnectionPtr cn = AdventureFile::open(m_path);
    QFile json(m_dir.filePath(QStringLiteral("adventure.json")));
    QVERIFY(json.open(QIODevice::WriteOnly));
    json.write(WebRelease::adventureJson(*cn));
    json.close();
    cn->Close();

    // Rounds taken in turn, each side's best kept: this machine's cores do not all run at one
    // speed, and a round that lands on a slow one says nothing about the code.
    Figures native{1e9, 1e9}, web{1e9, 1e9};
    for (int round = 0; round < Rounds; ++round) {
        const Figures n = nativeRound(command);
        QVERIFY2(n.load > 0, "the native engine did not load the largest adventure and play its turn");
        QString out;
        const Figures w = webRound(json.fileName(), command, &out);
        QVERIFY2(w.load > 0, qPrintable(out));
        native = {std::min(native.load, n.load), std::min(native.turn, n.turn)};
        web = {std::min(web.load, w.load), std::min(web.turn, w.turn)};
    }
    std::printf("web-bench load_ms=%.3f native_ms=%.3f ratio=%.2f budget=%.2f\n", web.load, native.load,
                web.load / native.load, Budget);
    std::printf("web-bench turn_ms=%.3f native_ms=%.3f ratio=%.2f budget=%.2f\n", web.turn, native.turn,
                web.turn / native.turn, Budget);
    const bool loadOk = BenchFigures::judge("web_load", web.load / native.load, Budget, "ratio");
    const bool turnOk = BenchFigures::judge("web_turn", web.turn / native.turn, Budget, "ratio");
    QVERIFY2(loadOk, "the load in node misses its budget");
    QVERIFY2(turnOk, "the whole-table turn in node misses its budget");
}

void BenchWeb::releaseSize()
{
    const ConnectionPtr cn = AdventureFile::open(QStringLiteral(TW_DEMO));
    const QString folder = m_dir.filePath(QStringLiteral("release"));
    WebRelease::Options options;
    options.runtime = m_runtime;
    const WebRelease::Report report = WebRelease::release(*cn, folder, options);
    cn->Close();
    QCOMPARE(int(report.outcome), int(WebRelease::Outcome::Released));
    qint64 bytes = 0, compressed = 0;
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files)) {
        QFile file(f.filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray data = file.readAll();
        bytes += data.size();
        compressed += qCompress(data, 9).size() - 4; // zlib's stream, as gzip sends it
    }
    std::printf("web-bench release_bytes=%lld compressed_bytes=%lld budget_bytes=%lld\n", qlonglong(bytes),
                qlonglong(compressed), qlonglong(ReleaseBudget));
    QVERIFY2(BenchFigures::judge("web_release", double(compressed), double(ReleaseBudget), "compressed_bytes"),
             "the demo's release misses its size budget");
}

QTEST_GUILESS_MAIN(BenchWeb)
#include "bench_web.moc"
