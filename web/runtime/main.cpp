// The web runtime: the story engine over the page's window (WebHost) or, under node, over the
// scripted host of play mode. Its entry points are called from runtime-post.js.

#ifdef TW_STUB_ENGINE
#include "web/runtime/StubEngine.h" // the runtime's plumbing tried without the engine
#else
#include "Core/StoryEngine.h"
#endif
#include "Core/VbError.h"
#include "web/runtime/AdventureData.h"
#include "web/runtime/ScriptedHost.h"
#include "web/runtime/WebHost.h"
#include "web/runtime/WebStore.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

EM_JS(void, tw_write, (int fd, const char* p, int n), { Module.twWrite(fd, HEAPU8.slice(p, p + n)); });

namespace {

// A buffer the page allocated: its count first, then its bytes or code units. Freed here.
std::string takenBytes(char* buffer)
{
    std::int32_t size = 0;
    std::memcpy(&size, buffer, sizeof size);
    std::string bytes(buffer + 4, std::size_t(size));
    std::free(buffer);
    return bytes;
}

Core::Text takenText(char16_t* buffer)
{
    std::int32_t size = 0;
    std::memcpy(&size, buffer, sizeof size);
    Core::Text text(buffer + 2, size);
    std::free(buffer);
    return text;
}

// A failure for the page: a buffer of its count and UTF-8 bytes, which the page frees.
char* failure(const std::string& message)
{
    auto* out = static_cast<char*>(std::malloc(4 + message.size()));
    const auto size = std::int32_t(message.size());
    std::memcpy(out, &size, sizeof size);
    std::memcpy(out + 4, message.data(), message.size());
    return out;
}

// The engine over one adventure: its store is opened afresh over the same data for every
// load (a restart loads again), its saved games outlive them.
struct Session {
    std::shared_ptr<const AdventureData::Adventure> adventure;
    std::unique_ptr<Web::SavedGames> saved;
    std::unique_ptr<Core::StoryHost> host;
    std::unique_ptr<StoryEngine> engine;
};

EngineSettings settingsFor(Session& session, EngineSettings settings)
{
    settings.openAdventure = [&session](const Core::Text&, bool) {
        Core::OpenedAdventure opened;
        opened.store = std::make_unique<Web::WebStore>(session.adventure, session.saved.get());
        opened.description = Core::Text(u"adventure.json");
        return opened;
    };
    return settings;
}

// The adventure's data in the page's name for it.
const Core::Text AdventureName(u"adventure.json");

std::unique_ptr<Session> page;

} // namespace

extern "C" {

// Page mode: reads the adventure and starts it; a failure's text, or null.
EMSCRIPTEN_KEEPALIVE char* tw_start(char* json)
{
    try {
        auto session = std::make_unique<Session>();
        session->adventure = std::make_shared<AdventureData::Adventure>(AdventureData::read(takenBytes(json)));
        session->saved = std::make_unique<Web::PageSavedGames>();
        session->host = std::make_unique<Web::WebHost>();
        EngineSettings settings = EngineSettings::playerValues();
        settings.programName = Core::Text(u"Taleweave");
        session->engine = std::make_unique<StoryEngine>(*session->host, settingsFor(*session, settings));
        page = std::move(session);
        page->engine->Form_Load();
        // The player's engine keeps no path of its own; a new game ("another go?") loads this.
        page->engine->sAdventureFile = AdventureName;
        page->engine->sessionWork([] { page->engine->LoadScrivoGame(AdventureName); });
        return nullptr;
    } catch (const AdventureData::FormatError& e) {
        return failure(std::string("adventure.json is not an adventure of this release: ") + e.what());
    } catch (const std::exception& e) {
        return failure(e.what());
    }
}

// Page mode: the line typed, entered.
EMSCRIPTEN_KEEPALIVE char* tw_enter(char16_t* line)
{
    const Core::Text text = takenText(line);
    if (!page)
        return failure("The adventure has not been started.");
    try {
        page->host->setInputText(text);
        int key = 13;
        page->engine->txtInput_KeyPress(key);
        return nullptr;
    } catch (const std::exception& e) {
        return failure(e.what());
    }
}

// Page mode: a key of the command line; 1 when the engine used it up. Up and Down are the
// engine's history, as in the desktop's window: they are always its.
EMSCRIPTEN_KEEPALIVE int tw_key(int keyCode)
{
    if (!page)
        return 0;
    try {
        const bool used = page->engine->txtInput_KeyDown(keyCode);
        return used || keyCode == 38 || keyCode == 40 ? 1 : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

// Play mode: plays the lines of `input` as tw-tool play does; the story goes to standard
// output (CR LF as LF), every box shown to standard error.
EMSCRIPTEN_KEEPALIVE int tw_play(char* json, char* input, unsigned seed)
{
    // A failure the engine does not take for an error box of its own ends the run, said.
    try {
        const std::string data = takenBytes(json);
        const std::string lines = takenBytes(input);
        Session session;
        try {
            session.adventure = std::make_shared<AdventureData::Adventure>(AdventureData::read(data));
        } catch (const std::exception& e) {
            const std::string message = std::string("taleweave-web: ") + e.what() + '\n';
            tw_write(2, message.data(), int(message.size()));
            return 1;
        }
        session.saved = std::make_unique<Web::MemorySavedGames>();
        auto host = std::make_unique<Web::ScriptedHost>(seed);
        Web::ScriptedHost& scripted = *host;
        session.host = std::move(host);
        EngineSettings settings = EngineSettings::ideValues();
        // tw-tool's own name, which its boxes show.
        settings.programName = Core::Text(u"tw-tool");
        StoryEngine engine(scripted, settingsFor(session, settings));
        engine.Form_Load();
        engine.sessionWork([&] { engine.LoadScrivoGame(AdventureName); });

        std::size_t at = 0;
        while (!scripted.windowClosed() && !engine.sessionEnded() && at < lines.size()) {
            const std::size_t end = std::min(lines.find('\n', at), lines.size());
            const std::string raw = lines.substr(at, end - at);
            at = end + 1;
            Core::Text line = Core::Text::fromUtf8(raw);
            if (line.endsWith(u'\r'))
                line.chop(1);
            if (line.startsWith(u'?')) {
                if (const std::optional<Web::BoxAnswer> answer = Web::parseAnswer(line)) {
                    scripted.queue(*answer);
                } else {
                    const std::string message = "tw-tool: unknown answer " + raw + '\n';
                    tw_write(2, message.data(), int(message.size()));
                }
                continue;
            }
            scripted.input = line;
            int key = 13;
            engine.txtInput_KeyPress(key);
        }

        std::string story = engine.storyText().toUtf8();
        std::string shown;
        shown.reserve(story.size());
        for (std::size_t i = 0; i < story.size(); ++i)
            if (!(story[i] == '\r' && i + 1 < story.size() && story[i + 1] == '\n'))
                shown += story[i];
        tw_write(1, shown.data(), int(shown.size()));
        const std::string boxes = scripted.boxReport();
        tw_write(2, boxes.data(), int(boxes.size()));
        return 0;
    } catch (const std::exception& e) {
        const std::string message = std::string("taleweave-web: ") + e.what() + '\n';
        tw_write(2, message.data(), int(message.size()));
        return 1;
    }
}

// Bench mode: the load of the adventure (its data read and the engine loaded, up to the first
// prompt) and the turn of `command`, each the median of `runs` rounds, printed on standard
// output as "load_ms=... turn_ms=...".
EMSCRIPTEN_KEEPALIVE int tw_bench(char* json, char16_t* command, int runs)
{
    // A failure the engine does not take for an error box of its own ends the run, said.
    try {
        const std::string data = takenBytes(json);
        const Core::Text line = takenText(command);
        const auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v.empty() ? 0.0 : v[v.size() / 2];
        };
        std::vector<double> loads, turns;
        Session session;
        session.saved = std::make_unique<Web::MemorySavedGames>();
        Web::ScriptedHost host;
        std::unique_ptr<StoryEngine> engine;
        for (int run = 0; run < runs; ++run) {
            const double start = emscripten_get_now();
            session.adventure = std::make_shared<AdventureData::Adventure>(AdventureData::read(data));
            engine = std::make_unique<StoryEngine>(host, settingsFor(session, EngineSettings::ideValues()));
            engine->Form_Load();
            engine->sessionWork([&] { engine->LoadScrivoGame(AdventureName); });
            loads.push_back(emscripten_get_now() - start);
            if (engine->sessionEnded() || !host.inputEnabled)
                return 1;
        }
        // The turn on the last engine loaded, once to warm it, then measured.
        for (int run = 0; run <= runs; ++run) {
            engine->ClearScreen(); // the story would otherwise grow with every measured turn
            host.input = line;
            int key = 13;
            const double turn = emscripten_get_now();
            engine->txtInput_KeyPress(key);
            if (run > 0)
                turns.push_back(emscripten_get_now() - turn);
        }
        char out[96];
        const int n = std::snprintf(out, sizeof out, "load_ms=%.3f turn_ms=%.3f\n", median(loads), median(turns));
        tw_write(1, out, n);
        return 0;
    } catch (const std::exception& e) {
        const std::string message = std::string("taleweave-web: ") + e.what() + '\n';
        tw_write(2, message.data(), int(message.size()));
        return 1;
    }
}

} // extern "C"
