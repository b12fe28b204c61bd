/*
 * Plays a story without a page. Boxes are answered from queued answers parsed from "?" lines, and
 * every box shown is recorded for the run's report. parseAnswer turns a line into a BoxAnswer,
 * queue sorts it into the box queue or the chooser's queue, and each box call takes the front of
 * its own queue. Colours are only checked, so a bad colour throws here just as it would on screen.
 */
#include "web/runtime/ScriptedHost.h"

#include "web/runtime/Colours.h"

#include <algorithm>

namespace Web {

namespace {

// A box's text on one line: each line break written as "\n".
std::string oneLine(const Core::Text& text)
{
    // Works in UTF-16 and converts to UTF-8 once at the end: "a\r\nb\rc" becomes "a\nb\nc", each
    // \n written as two characters.
    Core::Text out;
    out.reserve(text.size());
    for (Core::Size i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            continue; // CR LF is one break, written at the LF
        if (c == u'\r' || c == u'\n')
            out.append(u"\\n");
        else
            out.append(c);
    }
    return out.toUtf8();
}

} // namespace

std::optional<BoxAnswer> parseAnswer(const Core::Text& line)
{
    if (!line.startsWith(u'?'))
        return std::nullopt;
    const Core::Size space = line.indexOf(u' ');
    // For "?text hello world" the space is at 5, so the word is mid(1, 4) = "text" and the text is
    // "hello world". With no space, the word runs to the end of the line. Lower-casing lets "?YES"
    // answer too.
    const Core::Text word = line.mid(1, space < 0 ? -1 : space - 1).toLower();
    // Everything after the first blank, blanks and all, is the text.
    const Core::Text rest = space < 0 ? Core::Text() : line.mid(space + 1);
    static const std::pair<const char16_t*, Core::Answer> buttons[] = {
        {u"yes", Core::Yes}, {u"no", Core::No}, {u"ok", Core::Ok}, {u"abort", Core::Abort},
        {u"retry", Core::Retry}, {u"ignore", Core::Ignore},
    };
    for (const auto& [name, answer] : buttons)
        if (word == name)
            return BoxAnswer{BoxAnswer::Button, answer, {}};
    if (word == u"cancel")
        return BoxAnswer{BoxAnswer::Cancel, Core::Cancel, {}};
    if (word == u"text")
        return BoxAnswer{BoxAnswer::Text, Core::Ok, rest};
    // "?choose" alone leaves the text empty, which the chooser reads as closing without a choice.
    if (word == u"choose")
        return BoxAnswer{BoxAnswer::Choose, Core::Ok, rest};
    return std::nullopt;
}

std::vector<Core::Answer> buttonAnswers(Core::Buttons buttons)
{
    switch (buttons) {
    case Core::Buttons::OkOnly: return {Core::Ok};
    case Core::Buttons::OkCancel: return {Core::Ok, Core::Cancel};
    case Core::Buttons::AbortRetryIgnore: return {Core::Abort, Core::Retry, Core::Ignore};
    case Core::Buttons::YesNoCancel: return {Core::Yes, Core::No, Core::Cancel};
    case Core::Buttons::YesNo: return {Core::Yes, Core::No};
    case Core::Buttons::RetryCancel: return {Core::Retry, Core::Cancel};
    }
    // A value outside the listed button sets falls back to a single Ok.
    return {Core::Ok};
}

void ScriptedHost::queue(const BoxAnswer& answer)
{
    // Choose answers wait in their own queue, so message and input boxes never use them up and the
    // chooser never takes theirs.
    if (answer.kind == BoxAnswer::Choose)
        m_choices.push_back(answer.text);
    else
        m_answers.push_back(answer);
}

std::optional<BoxAnswer> ScriptedHost::next()
{
    if (m_answers.empty())
        return std::nullopt;
    BoxAnswer a = std::move(m_answers.front());
    m_answers.pop_front();
    return a;
}

std::string ScriptedHost::boxReport() const
{
    std::string out;
    for (const Shown& s : m_shown)
        out += "[box] " + oneLine(s.title) + ": " + oneLine(s.text) + '\n';
    return out;
}

// A colour is checked as the desktop's window checks it; nothing is shown.
void ScriptedHost::setForeColour(int, Core::Colour colour)
{
    (void)cssColour(colour);
}

void ScriptedHost::setBackColour(int, Core::Colour colour)
{
    (void)cssColour(colour);
}

Core::Answer ScriptedHost::messageBox(const Core::Text& text, Core::Buttons buttons, Core::Icon, const Core::Text& title,
                                      int defaultButton)
{
    const std::vector<Core::Answer> answers = buttonAnswers(buttons);
    // The default is clamped to the buttons on offer: 0 picks the first, and 5 on a YesNo box
    // picks No.
    Core::Answer answer = answers[std::size_t(std::clamp(defaultButton, 1, int(answers.size())) - 1)];
    if (const std::optional<BoxAnswer> s = next()) {
        // Only an answer the box offers is taken; anything else is a script fault, answered
        // with the default so that the run goes on and the record shows it.
        const auto offers = [&](Core::Answer a) { return std::find(answers.begin(), answers.end(), a) != answers.end(); };
        if (s->kind == BoxAnswer::Button && offers(s->button))
            answer = s->button;
        else if (s->kind == BoxAnswer::Cancel && offers(Core::Cancel))
            answer = Core::Cancel;
    }
    // The box is recorded after its answer is picked, whether that answer came from the script or
    // from the default.
    m_shown.push_back({title, text});
    return answer;
}

std::optional<Core::Text> ScriptedHost::inputBox(const Core::Text& prompt, const Core::Text& title, const Core::Text&)
{
    // The prompt is recorded first; a queued answer of another kind is still used up, and it
    // cancels the box.
    m_shown.push_back({title, prompt});
    const std::optional<BoxAnswer> s = next();
    if (!s || s->kind != BoxAnswer::Text)
        return std::nullopt;
    return s->text;
}

std::optional<Core::Text> ScriptedHost::chooseAdventureFile()
{
    // The desktop's file dialog, as it is recorded: no title, its filter as the text.
    m_shown.push_back({Core::Text(), Core::Text(u"Scrivo Adventures (*.sk)")});
    const std::optional<BoxAnswer> s = next();
    if (!s || s->kind != BoxAnswer::Text)
        return std::nullopt;
    return s->text;
}

std::optional<Core::Text> ScriptedHost::chooseSavedGame(const std::vector<Core::Text>&)
{
    // The names offered are not checked: the choice is returned as it was written.
    if (m_choices.empty())
        return std::nullopt;
    Core::Text choice = std::move(m_choices.front());
    m_choices.pop_front();
    if (choice.isEmpty())
        return std::nullopt;
    return choice;
}

Core::Answer ScriptedHost::showError(std::int32_t number, const Core::Text& description, const Core::Text& procedure)
{
    Core::Text text(u"Error: [");
    text.append(Core::Text::number(number)).append(u"]  ").append(description).append(u"  [").append(procedure).append(u"]");
    const Core::Answer a = messageBox(text, Core::Buttons::AbortRetryIgnore, Core::Icon::Critical, Core::Text(u"Error"), 1);
    // The default button 1 is Abort; any answer other than Retry or Ignore is reported as Abort.
    return a == Core::Retry || a == Core::Ignore ? a : Core::Abort;
}

} // namespace Web
