#pragma once
// A played adventure for engine tests: a headless host (fake clock, scripted draws), the
// scripted prompts, and an engine. `adventure()` makes a small adventure file with the
// standard content plus the caller's statements; `loadTables()` reads it into the engine
// without describing the start location, `load()` as "Run" does.

#include "Common/Globals.h"
#include "Engine/HeadlessHost.h"
#include "Core/StoryEngine.h"
#include "Support/CoreText.h"
#include "Platform/ScriptedPrompts.h"
#include "Support/FixtureExport.h"
#include "Support/SeededAdventure.h"

#include <QTemporaryDir>
#include <QTest>

struct EngineFixture {
    QTemporaryDir dir;
    Prompts::ScriptedPrompts prompts;
    HeadlessHost host;
    StoryEngine engine;

    explicit EngineFixture(const EngineSettings& settings = EngineSettings::ide()) : engine(host, settings)
    {
        engine.Form_Load();
    }
    ~EngineFixture() { TestSupport::exportFixture(m_loaded, m_typed); }

    // A new adventure file with the standard content, then `sql` run on it in order.
    QString adventure(const QStringList& sql = {}, const QString& name = QStringLiteral("fixture.sk"))
    {
        return TestSupport::seededAdventure(dir.filePath(name), sql);
    }

    bool loadTables(const QStringList& sql = {}) { return engine.loadAdventure(adventure(sql)); }
    void load(const QStringList& sql = {})
    {
        const QString path = adventure(sql);
        m_loaded = path;
        m_typed.clear();
        engine.sessionWork([&] { engine.LoadScrivoGame(path); });
    }

    // Types a line into the input line and presses Enter.
    void type(const QString& line)
    {
        host.input = line;
        m_typed << line;
        int key = 13;
        engine.txtInput_KeyPress(key);
    }

    // What one typed line printed between its echo and the prompt (the prompt drawn is
    // system message 2).
    QString reply(const QString& line)
    {
        host.draws.push_back(0.2);
        const qsizetype from = mark();
        type(line);
        QString s = since(from);
        const QString echo = QStringLiteral("\n[") + line + QStringLiteral("]\n");
        const QString prompt = QStringLiteral("\nWhat now?\n");
        if (s.startsWith(echo))
            s.remove(0, echo.size());
        if (s.endsWith(prompt))
            s.chop(prompt.size());
        return s;
    }

    // The story printed since the mark, with CR LF shown as "\n".
    qsizetype mark() const { return engine.storyText().size(); }
    QString since(qsizetype from) const
    {
        QString s = Core::toQString(engine.storyText().mid(from));
        s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        return s;
    }

    // The texts of the message boxes shown so far.
    QStringList boxes() const
    {
        QStringList out;
        for (const Prompts::Shown& s : prompts.shown())
            out << s.text;
        return out;
    }

private:
    // What the parity check replays: the adventure loaded last and the lines typed since.
    QString m_loaded;
    QStringList m_typed;
};
