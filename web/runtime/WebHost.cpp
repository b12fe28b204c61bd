/*
 * Connects the engine's host interface to the page's twHost object through emscripten's JavaScript
 * calls. Output calls pass UTF-16 texts as a pointer and a length. Calls that return a text get a
 * buffer the page allocates, which taken reads and frees. Calls that wait on the page (timers,
 * boxes, saved games) are asynchronous, so the runtime is suspended until the page answers. Each
 * of these waiting calls resets m_lastYield, which processEvents uses to space out its own yields.
 * PageSavedGames reaches the page's store through a single call that answers in JSON.
 */
#include "web/runtime/WebHost.h"

#include "Core/VbError.h"
#include "web/runtime/Colours.h"
#include "web/runtime/SavedGameJson.h"

#include <emscripten.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>

// Texts cross as UTF-16: into the page as (pointer, length), back as a buffer the page
// allocates (its length first, then its code units; 0 for null), which the runtime frees.
// twText and twAlloc are the runtime's own helpers (runtime-pre.js).

// clang-format off
EM_JS(void, tw_story_appended, (const char16_t* p, int n), { twHost.storyAppended(twText(p, n)); });
EM_JS(void, tw_story_replaced, (const char16_t* p, int n), { twHost.storyReplaced(twText(p, n)); });
EM_JS(void, tw_story_truncated, (int removed, const char16_t* p, int n), { twHost.storyTruncated(removed, twText(p, n)); });
EM_JS(void, tw_scroll_story_to_end, (), { twHost.scrollStoryToEnd(); });
// The page's text comes back in a buffer made by twAlloc, which inputText frees after copying it.
EM_JS(char16_t*, tw_input_text, (), { return twAlloc(twHost.inputText()); });
EM_JS(void, tw_set_input_text, (const char16_t* p, int n), { twHost.setInputText(twText(p, n)); });
EM_JS(void, tw_set_input_enabled, (int on), { twHost.setInputEnabled(!!on); });
EM_JS(void, tw_focus_input, (), { twHost.focusInput(); });
EM_JS(char16_t*, tw_caption, (), { return twAlloc(twHost.caption()); });
EM_JS(void, tw_set_caption, (const char16_t* p, int n), { twHost.setCaption(twText(p, n)); });
EM_JS(void, tw_set_text_font, (int parts, const char16_t* p, int n, int size), { twHost.setTextFont(parts, twText(p, n), size); });
// Colours cross as ASCII CSS strings, not as UTF-16.
EM_JS(void, tw_set_fore_colour, (int parts, const char* css), { twHost.setForeColour(parts, UTF8ToString(css)); });
EM_JS(void, tw_set_back_colour, (int parts, const char* css), { twHost.setBackColour(parts, UTF8ToString(css)); });
EM_JS(void, tw_set_busy, (int on), { twHost.setBusy(!!on); });
// Draws from the page's random source; this is used only to seed m_random.
EM_JS(double, tw_page_random, (), { return twHost.random(); });
// The page's clock in milliseconds, used to space out yields.
EM_JS(double, tw_now, (), { return performance.now(); });
EM_JS(void, tw_session_ended, (), { twHost.sessionEnded(""); });

// A zero-delay timer lets the browser repaint and handle input before the runtime goes on.
EM_ASYNC_JS(void, tw_yield, (), { await new Promise((resolve) => setTimeout(resolve, 0)); });
EM_ASYNC_JS(void, tw_wait, (int ms), { await twHost.wait(ms); });
EM_ASYNC_JS(void, tw_wait_for_events, (), { await twHost.waitForEvents(); });
// buttons and icon index these arrays, so their order has to match the engine's Buttons and Icon
// enums. Whatever the page answers is forced to an integer.
EM_ASYNC_JS(int, tw_message_box, (const char16_t* tp, int tn, const char16_t* hp, int hn, int buttons, int icon, int def), {
  const names = ["OkOnly", "OkCancel", "AbortRetryIgnore", "YesNoCancel", "YesNo", "RetryCancel"];
  const icons = ["None", "Critical", "Question", "Exclamation", "Information"];
  const a = await twHost.messageBox({ text: twText(tp, tn), title: twText(hp, hn), buttons: names[buttons],
                                             icon: icons[icon], defaultButton: def });
  return Number(a) | 0;
});
// A null or undefined answer comes back as a null pointer, which taken turns into a cancelled box.
EM_ASYNC_JS(char16_t*, tw_input_box, (const char16_t* pp, int pn, const char16_t* tp, int tn, const char16_t* dp, int dn), {
  const text = await twHost.inputBox({ prompt: twText(pp, pn), title: twText(tp, tn), defaultText: twText(dp, dn),
                                              password: false });
  return text === null || text === undefined ? 0 : twAlloc(String(text));
});
// The names arrive as a JSON array text built by chooseSavedGame.
EM_ASYNC_JS(char16_t*, tw_choose_saved_game, (const char16_t* p, int n), {
  const names = JSON.parse(twText(p, n));
  const name = await twHost.chooseSavedGame(names);
  return name === null || name === undefined ? 0 : twAlloc(String(name));
});
// The saved games: each answers a JSON text, {"ok": value} or {"error": message}.
EM_ASYNC_JS(char16_t*, tw_saved_games, (int what, const char16_t* p, int n), {
  const arg = twText(p, n);
  try {
    // what selects the call: 0 is names, 1 is read, 2 is contains, and any other value is write.
    // For write, the argument is a saved game's JSON text and the answer is true.
    const games = twHost.savedGames;
    let value;
    if (what === 0) value = await games.names();
    else if (what === 1) value = await games.read(arg);
    else if (what === 2) value = await games.contains(arg);
    else value = (await games.write(JSON.parse(arg)), true);
    return twAlloc(JSON.stringify({ ok: value === undefined ? null : value }));
  } catch (e) {
    // Any thrown error or rejected promise is answered as its message instead of escaping into the
    // runtime.
    return twAlloc(JSON.stringify({ error: String(e && e.message ? e.message : e) }));
  }
});
// clang-format on

namespace Web {

namespace {

// A text the page handed over; none for a null pointer.
std::optional<Core::Text> taken(char16_t* buffer)
{
    if (!buffer)
        return std::nullopt;
    // The buffer starts with a 32-bit length, two UTF-16 units wide, so the text begins at buffer
    // + 2; the buffer is freed once it has been copied.
    std::int32_t size = 0;
    __builtin_memcpy(&size, buffer, sizeof size);
    Core::Text text(buffer + 2, size);
    std::free(buffer);
    return text;
}

Core::Text takenText(char16_t* buffer)
{
    return taken(buffer).value_or(Core::Text());
}

std::string jsonString(const Core::Text& text)
{
    std::string out = "\"";
    for (const char16_t c : text) {
        if (c == u'"' || c == u'\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c >= 0x7F) {
            char u[8];
            __builtin_snprintf(u, sizeof u, "\\u%04x", unsigned(c));
            out += u;
        } else {
            out += char(c);
        }
    }
    return out + '"';
}

} // namespace

WebHost::WebHost()
{
    // Seeding from the page gives each page load a different sequence of draws.
    reseedRandom();
}

void WebHost::storyAppended(const Core::Text& added) { tw_story_appended(added.data(), int(added.size())); }
void WebHost::storyReplaced(const Core::Text& whole) { tw_story_replaced(whole.data(), int(whole.size())); }
void WebHost::storyTruncated(Core::Size removed, const Core::Text& whole)
{
    tw_story_truncated(int(removed), whole.data(), int(whole.size()));
}
void WebHost::scrollStoryToEnd() { tw_scroll_story_to_end(); }
Core::Text WebHost::inputText() const { return takenText(tw_input_text()); }
void WebHost::setInputText(const Core::Text& text) { tw_set_input_text(text.data(), int(text.size())); }
void WebHost::setInputEnabled(bool enabled) { tw_set_input_enabled(enabled ? 1 : 0); }
void WebHost::focusInput() { tw_focus_input(); }
Core::Text WebHost::caption() const { return takenText(tw_caption()); }
void WebHost::setCaption(const Core::Text& caption) { tw_set_caption(caption.data(), int(caption.size())); }
void WebHost::setTextFont(int parts, const Core::Text& family, int pointSize)
{
    tw_set_text_font(parts, family.data(), int(family.size()), pointSize);
}
void WebHost::setForeColour(int parts, Core::Colour colour) { tw_set_fore_colour(parts, cssColour(colour).c_str()); }
void WebHost::setBackColour(int parts, Core::Colour colour) { tw_set_back_colour(parts, cssColour(colour).c_str()); }
void WebHost::setBusy(bool busy) { tw_set_busy(busy ? 1 : 0); }

// The page repaints only when the runtime gives way; giving way costs a timer's turn, so it
// gives way only when a while has passed since it last did. The interpreter asks before every
// step, and reading the clock is a call out to the page, so it is read every so many asks.
void WebHost::processEvents()
{
    // The clock is read only on every AsksPerClockReading-th call. Even then, the page gets a turn
    // only when at least 50 ms have passed since its last one.
    if (++m_asked < AsksPerClockReading)
        return;
    m_asked = 0;
    const double now = tw_now();
    if (now - m_lastYield < 50)
        return;
    tw_yield();
    // The clock is read again after the yield, so the timer's own delay does not count toward the
    // next 50 ms.
    m_lastYield = tw_now();
}

void WebHost::waitFor(int milliseconds)
{
    tw_wait(milliseconds > 0 ? milliseconds : 0);
    // A wait gave the page its turn, so the yield timer starts again from now.
    m_lastYield = tw_now();
}

void WebHost::waitForEvents()
{
    tw_wait_for_events();
    m_lastYield = tw_now();
}

void WebHost::reseedRandom()
{
    // The page's draw is scaled by 2^32 and truncated to a 32-bit seed.
    m_random.reseed(std::uint32_t(tw_page_random() * 4294967296.0));
}

Core::Answer WebHost::messageBox(const Core::Text& text, Core::Buttons buttons, Core::Icon icon, const Core::Text& title,
                                 int defaultButton)
{
    const int a = tw_message_box(text.data(), int(text.size()), title.data(), int(title.size()), int(buttons), int(icon),
                                 defaultButton);
    m_lastYield = tw_now();
    // Any number outside Ok through No, as the enum numbers them, is taken as Cancel.
    return a >= Core::Ok && a <= Core::No ? Core::Answer(a) : Core::Cancel;
}

std::optional<Core::Text> WebHost::inputBox(const Core::Text& prompt, const Core::Text& title, const Core::Text& defaultText)
{
    char16_t* answer = tw_input_box(prompt.data(), int(prompt.size()), title.data(), int(title.size()), defaultText.data(),
                                    int(defaultText.size()));
    m_lastYield = tw_now();
    return taken(answer);
}

std::optional<Core::Text> WebHost::chooseSavedGame(const std::vector<Core::Text>& names)
{
    std::string list = "[";
    for (std::size_t i = 0; i < names.size(); ++i)
        list += (i ? "," : "") + jsonString(names[i]);
    list += ']';
    // jsonString writes only ASCII, so reading the list as Latin-1 leaves it unchanged.
    const Core::Text json = Core::Text::fromLatin1(list);
    char16_t* answer = tw_choose_saved_game(json.data(), int(json.size()));
    m_lastYield = tw_now();
    return taken(answer);
}

Core::Answer WebHost::showError(std::int32_t number, const Core::Text& description, const Core::Text& procedure)
{
    Core::Text text(u"Error: [");
    text.append(Core::Text::number(number)).append(u"]  ").append(description).append(u"  [").append(procedure).append(u"]");
    const Core::Answer a = messageBox(text, Core::Buttons::AbortRetryIgnore, Core::Icon::Critical, Core::Text(u"Error"), 1);
    // Any answer other than Retry or Ignore is reported as Abort, and that includes the default
    // button 1.
    return a == Core::Retry || a == Core::Ignore ? a : Core::Abort;
}

// A page has no window to close: the story ends, and the command line with it.
void WebHost::closeWindow()
{
    m_closed = true;
    tw_session_ended();
}

void WebHost::endProgram()
{
    // On a page, ending the program and closing the window are the same thing.
    closeWindow();
}

// ---- PageSavedGames ----

namespace {

// The page's answer as JSON; its error is thrown as the database's would be.
std::string savedGamesCall(int what, const Core::Text& argument)
{
    // A null buffer reads as empty text, which fails to parse and ends in the generic provider
    // error below.
    const Core::Text answer = takenText(tw_saved_games(what, argument.data(), int(argument.size())));
    return answer.toUtf8();
}

nlohmann::json savedGamesResult(int what, const Core::Text& argument)
{
    const nlohmann::json j = nlohmann::json::parse(savedGamesCall(what, argument), nullptr, false);
    if (!j.is_object())
        throw VbError(VbError::ProviderError, u"The saved games could not be read.");
    // The page's own message becomes the error's description; an object with neither field reads
    // as null.
    if (j.contains("error") && j["error"].is_string())
        throw VbError(VbError::ProviderError, Core::Text::fromUtf8(j["error"].get<std::string>()));
    return j.contains("ok") ? j["ok"] : nlohmann::json();
}
} // namespace

std::vector<Core::Text> PageSavedGames::names()
{
    std::vector<Core::Text> out;
    const nlohmann::json list = savedGamesResult(0, {});
    // An answer that is not an array gives no names, and entries that are not strings are skipped.
    if (list.is_array())
        for (const nlohmann::json& n : list)
            if (n.is_string())
                out.push_back(Core::Text::fromUtf8(n.get<std::string>()));
    return out;
}

std::optional<Core::SavedGame> PageSavedGames::read(const Core::Text& name)
{
    const nlohmann::json record = savedGamesResult(1, name);
    if (record.is_null())
        return std::nullopt;
    // The page's record is dumped back to text so that savedGameOfJson checks its shape, throwing
    // type mismatch for a bad one.
    return savedGameOfJson(record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

bool PageSavedGames::contains(const Core::Text& name)
{
    // Only a JSON true counts; any other answer means the name was not found.
    return savedGamesResult(2, name) == true;
}

void PageSavedGames::write(const Core::SavedGame& game)
{
    // The page's answer is discarded; only its error matters.
    savedGamesResult(3, Core::Text::fromUtf8(savedGameJson(game)));
}

} // namespace Web
