#pragma once
// The host of the runtime's play mode (tw-tool play-web): no window, a fake clock, seeded
// random draws, and boxes answered from a script of "?" lines, exactly as tw-tool play answers
// them. Every box shown is recorded as "[box] title: text".
//
// The answer lines: ?yes ?no ?ok ?abort ?retry ?ignore answer a message box, ?cancel answers
// one with a Cancel button and cancels an input box, "?text SOME TEXT" fills an input box (or
// names the file a file dialog opens), "?choose NAME" picks a saved game in the chooser and
// "?choose" alone closes it. A message box with no answer queued gets its default button, an
// input box or file dialog is cancelled, a chooser closed without a choice; an answer the box
// does not take is used up and the box gets its default.

#include "Core/Random.h"
#include "Core/StoryHost.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace Web {

struct BoxAnswer {
    enum Kind { Button, Cancel, Text, Choose } kind = Button;
    Core::Answer button = Core::Ok; // for Button
    Core::Text text;                // for Text and Choose (empty: no choice)
};

// The answer a "?" line names; none when the line names no answer.
std::optional<BoxAnswer> parseAnswer(const Core::Text& line);

class ScriptedHost : public Core::StoryHost {
public:
    // Its messages are its own calls: the interpreter reads its closed mark before each step.
    explicit ScriptedHost(std::uint32_t seed = 1) : m_random(seed) { messagesWithinCalls(); }

    // Queues the answer; a Choose answer goes to the chooser's own queue.
    void queue(const BoxAnswer& answer);

    // A box as it was shown.
    struct Shown {
        Core::Text title;
        Core::Text text;
    };
    const std::vector<Shown>& shown() const { return m_shown; }
    // Every box shown, one "[box] title: text\n" line each, line breaks written as "\n".
    std::string boxReport() const;

    Core::Text story;
    Core::Text input;
    bool inputEnabled = true;
    Core::Text windowCaption;
    bool busy = false;
    long long clockMs = 0;
    bool ended = false;

    void storyAppended(const Core::Text& added) override { story += added; }
    void storyReplaced(const Core::Text& whole) override { story = whole; }
    void storyTruncated(Core::Size removed, const Core::Text&) override { story.chop(removed); }
    void scrollStoryToEnd() override {}
    Core::Text inputText() const override { return input; }
    void setInputText(const Core::Text& text) override { input = text; }
    void setInputEnabled(bool enabled) override { inputEnabled = enabled; }
    void focusInput() override {}
    Core::Text caption() const override { return windowCaption; }
    void setCaption(const Core::Text& c) override { windowCaption = c; }
    void setTextFont(int, const Core::Text&, int) override {}
    void setForeColour(int parts, Core::Colour colour) override;
    void setBackColour(int parts, Core::Colour colour) override;
    void setBusy(bool b) override { busy = b; }
    void processEvents() override {}
    void waitFor(int milliseconds) override { clockMs += milliseconds > 0 ? milliseconds : 0; }
    void waitForEvents() override {}
    double random() override { return m_random.nextDouble(); }
    void reseedRandom() override {}

    Core::Answer messageBox(const Core::Text& text, Core::Buttons buttons, Core::Icon icon, const Core::Text& title,
                            int defaultButton = 1) override;
    std::optional<Core::Text> inputBox(const Core::Text& prompt, const Core::Text& title,
                                       const Core::Text& defaultText) override;
    std::optional<Core::Text> chooseAdventureFile() override;
    std::optional<Core::Text> chooseSavedGame(const std::vector<Core::Text>& names) override;
    Core::Answer showError(std::int32_t number, const Core::Text& description, const Core::Text& procedure) override;

    void closeWindow() override { markClosed(); }
    void endProgram() override
    {
        ended = true;
        markClosed();
    }
    bool windowClosed() const override { return closedMark(); }

private:
    std::optional<BoxAnswer> next();

    Core::Random m_random;
    std::deque<BoxAnswer> m_answers;
    std::deque<Core::Text> m_choices;
    std::vector<Shown> m_shown;
};

// The answers a box of these buttons offers, in their order.
std::vector<Core::Answer> buttonAnswers(Core::Buttons buttons);

} // namespace Web
