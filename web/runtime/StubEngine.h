/*
 * An engine with the story engine's interface that plays nothing, used to exercise the web
 * runtime's host calls. LoadScrivoGame must run first: it opens the adventure through the
 * settings' openAdventure, prints the author and name, sets the caption and colour, and enables
 * input. After that, each key 13 in txtInput_KeyPress echoes the line. For a few verbs it also
 * calls the host's message box, input box, saved-game store, wait, random draw or error box,
 * writing each result to the story through write.
 */
#pragma once
// A stand-in for the story engine with its interface, for trying the web runtime's plumbing
// (texts, boxes, waits and saved games across the page boundary) on its own. It plays
// nothing: it names the adventure, echoes each line, and for a few words asks its host as
// the engine does. Built only into build-web/runtime-stub.js by scripts/web-selftest.

#include "Core/AdventureStore.h"
#include "Core/StoryHost.h"

#include <functional>
#include <memory>

// Its own names, so that it never meets the engine's where both are built.
namespace StubEngine {
using namespace Core;

struct EngineSettings {
    Core::Text windowCaption;
    bool authoring = true;
    int debugFlags = 256;
    Core::Text pleaseWait;
    bool beepLetsMessagesRun = true;
    bool playsReadOnlyFiles = false;
    Core::Text windowPlaceKey;
    Core::Text programName;
    // LoadScrivoGame calls this without checking it, so it must be set before an adventure is
    // loaded.
    std::function<Core::OpenedAdventure(const Core::Text& path, bool playsReadOnlyFiles)> openAdventure;

    // The runtime starts from these; the stand-in shows only the caption.
    static EngineSettings ideValues()
    {
        EngineSettings s;
        s.windowCaption = Core::Text(u"Taleweave Story Engine -");
        return s;
    }
    // The player's settings differ from the IDE's in caption, authoring turned off, and read-only
    // files being played.
    static EngineSettings playerValues()
    {
        EngineSettings s;
        s.windowCaption = Core::Text(u"Taleweave Runtime Engine - ");
        s.authoring = false;
        s.playsReadOnlyFiles = true;
        return s;
    }
};

class StoryEngine {
public:
    StoryEngine(StoryHost& host, EngineSettings settings) : m_host(host), m_settings(std::move(settings)) {}
    void Form_Load() {}
    template <typename F>
    void sessionWork(F&& work) { work(); }
    bool sessionEnded() const { return m_ended; }
    const Text& storyText() const { return m_story; }
    bool txtInput_KeyDown(int keyCode) { return keyCode == 89; }
    Text sAdventureFile;
    void ClearScreen() { m_story.clear(); }

    void LoadScrivoGame(const Text& path)
    {
        m_opened = m_settings.openAdventure(path, false);
        auto sys = m_opened.store->read({"Sys", {"sys_writtenby", "sys_advname"}, "rowid", 1});
        // With no row, nothing is written, and the caption and input stay as they were.
        if (!sys->next())
            return;
        // A value that is not a text prints as empty, so a Null author gives " Presents ..." with
        // nothing before it.
        const auto text = [](const Value& v) { return std::holds_alternative<Text>(v) ? std::get<Text>(v) : Text(); };
        write(text(sys->value(0)) + Text(u" Presents ") + text(sys->value(1)) + Text(u"\r\n"));
        m_host.setCaption(m_settings.windowCaption + Text(u"   ") + text(sys->value(1)));
        m_host.setForeColour(StoryHost::AllText, Colour::rgb(255, 255, 0));
        m_host.setInputEnabled(true);
    }

    void txtInput_KeyPress(int& key)
    {
        // Only key 13 acts; every other key is left as it was.
        if (key != 13)
            return;
        const Text line = m_host.inputText();
        m_host.setInputText(Text());
        write(Text(u"[") + line + Text(u"]\r\n"));
        // The verb is the line up to the first blank and the rest follows it, so "save my game"
        // saves under "my game".
        const Size space = line.indexOf(u' ');
        const Text verb = space < 0 ? line : line.left(space);
        const Text rest = space < 0 ? Text() : line.mid(space + 1);
        if (verb == u"box") {
            const Answer a = m_host.messageBox(Text(u"Are you sure?"), Buttons::YesNo, Icon::Question, Text(u"Quit"), 1);
            write(Text(u"Answer ") + Text::number(int(a)) + Text(u"\r\n"));
        } else if (verb == u"ask") {
            const auto a = m_host.inputBox(Text(u"Please type the name of your saved game"), Text(u"Save"), Text());
            write(a ? Text(u"Name ") + *a + Text(u"\r\n") : Text(u"No name\r\n"));
        } else if (verb == u"save") {
            SavedGame g;
            g.name = rest;
            g.location = 3LL;
            // Every save is the same fixed record; only its name comes from the line.
            g.objects.push_back({1LL, Text(u"a lamp"), Text(u"lamp"), 254LL, 3LL, 1LL, 0LL});
            g.flags = Text(u"0,1,5");
            m_opened.store->writeSave(g);
            write(Text(u"Saved ") + rest + Text(u"\r\n"));
        } else if (verb == u"load") {
            const auto name = m_host.chooseSavedGame(m_opened.store->savedNames());
            const auto g = name ? m_opened.store->readSave(*name) : std::nullopt;
            // The location read back is taken as an integer, because the record written above
            // holds one.
            write(g ? Text(u"Loaded ") + g->name + Text(u" at ") + Text::number(std::get<long long>(g->location)) + Text(u"\r\n")
                    : Text(u"Nothing loaded\r\n"));
        } else if (verb == u"wait") {
            m_host.waitFor(200);
            write(Text(u"Waited\r\n"));
        } else if (verb == u"roll") {
            // The draw times 100 is truncated toward zero: a draw of 0.537 prints 53.
            write(Text(u"Rolled ") + Text::number(int(m_host.random() * 100)) + Text(u"\r\n"));
        } else if (verb == u"error") {
            const Answer a = m_host.showError(6, Text(u"Overflow"), Text(u"ProcessRequest"));
            write(Text(u"Error answer ") + Text::number(int(a)) + Text(u"\r\n"));
        } else if (verb == u"quit") {
            m_host.endProgram();
            m_ended = true;
        }
        // Input is enabled again after every line, quit included.
        m_host.setInputEnabled(true);
    }

private:
    void write(const Text& text)
    {
        // The engine keeps its own copy of the story for storyText, alongside the copy the host is
        // sent.
        m_story += text;
        m_host.storyAppended(text);
    }

    StoryHost& m_host;
    EngineSettings m_settings;
    OpenedAdventure m_opened;
    Text m_story;
    bool m_ended = false;
};

} // namespace StubEngine

using StubEngine::EngineSettings;
using StubEngine::StoryEngine;
