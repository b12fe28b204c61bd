#pragma once
// What the story engine core needs of the place it plays in, in the core's own types: the
// story text, the input line, caption, fonts and colours, the boxes, waits, random draws and
// the end of a session. The desktop's Qt story windows reach it through Engine/QtStoryHost.h,
// which converts at this boundary; the page's runtime implements it over the browser.

#include "Core/Text.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace Core {

// A colour as an adventure keeps it: red in the low byte, then green, then blue. A value
// with the high bit set names a system colour by its index in the low bits; each host
// shows those in its own palette.
struct Colour {
    std::int32_t value = 0;

    static constexpr Colour rgb(int red, int green, int blue)
    {
        return Colour{std::int32_t(std::uint32_t(red & 0xFF) | (std::uint32_t(green & 0xFF) << 8)
                                   | (std::uint32_t(blue & 0xFF) << 16))};
    }
    // The value a setting's text holds: its whole number, white space around it aside.
    // Error 13 (type mismatch) when the text is not a number, an empty text included; error 6
    // when it does not fit in 32 bits.
    static Colour ofText(TextView text);

    friend constexpr bool operator==(Colour a, Colour b) { return a.value == b.value; }
};

// The classic message-box buttons, icons and answers; the numbers are the answers callers
// hand on unchanged.
enum class Buttons { OkOnly, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
enum class Icon { None, Critical, Question, Exclamation, Information };
enum Answer : short { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

// Where a failed step is shown: "Error: [number] description [procedure]" with Abort, Retry
// and Ignore. Returns Abort, Retry or Ignore.
class ErrorBox {
public:
    virtual ~ErrorBox() = default;
    virtual Answer showError(std::int32_t number, const Text& description, const Text& procedure) = 0;
};

class StoryHost : public ErrorBox {
public:
    // The story text is the engine's; the host shows it. `added` was appended to it.
    virtual void storyAppended(const Text& added) = 0;
    // The whole story text changed (emptied, or its end tidied).
    virtual void storyReplaced(const Text& whole) = 0;
    // The story text lost its last `removed` characters (its end tidied); `whole` is what is left.
    virtual void storyTruncated(Size removed, const Text& whole)
    {
        (void)removed;
        storyReplaced(whole);
    }
    // Brings the story's end into view.
    virtual void scrollStoryToEnd() = 0;

    // The input line.
    virtual Text inputText() const = 0;
    virtual void setInputText(const Text& text) = 0;
    virtual void setInputEnabled(bool enabled) = 0;
    virtual void focusInput() = 0;

    virtual Text caption() const = 0;
    virtual void setCaption(const Text& caption) = 0;

    // Which controls a font or colour change reaches.
    enum Parts { Story = 1, Input = 2, Prompt = 4, AllText = Story | Input | Prompt };
    virtual void setTextFont(int parts, const Text& family, int pointSize) = 0;
    // A colour that names no colour (beyond 24 bits, or a system index the host does not
    // know) is error 6, thrown from here.
    virtual void setForeColour(int parts, Colour colour) = 0;
    virtual void setBackColour(int parts, Colour colour) = 0;

    virtual void setBusy(bool busy) = 0;

    // Lets pending messages run once.
    virtual void processEvents() = 0;
    // Waits for the given time while messages keep running.
    virtual void waitFor(int milliseconds) = 0;
    // Waits until at least one message has been handled.
    virtual void waitForEvents() = 0;

    // A fraction r with 0 <= r < 1, and a new seed taken from the clock.
    virtual double random() = 0;
    virtual void reseedRandom() = 0;

    // A message box: the answer of the button chosen. `defaultButton` is the 1-based
    // position among the buttons.
    virtual Answer messageBox(const Text& text, Buttons buttons, Icon icon, const Text& title,
                              int defaultButton = 1) = 0;
    // An input box; no value when it was cancelled.
    virtual std::optional<Text> inputBox(const Text& prompt, const Text& title, const Text& defaultText) = 0;
    // An adventure file to open, picked by the player; no value when none was.
    virtual std::optional<Text> chooseAdventureFile() = 0;
    // The saved-game chooser over the adventure's saved games (`names`, in stored order): the
    // name picked, or no value when it was closed without one (or the session ended meanwhile).
    virtual std::optional<Text> chooseSavedGame(const std::vector<Text>& names) = 0;

    // The story window closes (the program goes on); the whole program ends.
    virtual void closeWindow() = 0;
    virtual void endProgram() = 0;
    // The story window has been closed: waits must end without using it.
    virtual bool windowClosed() const = 0;

    // Before every step it reads, the interpreter lets pending messages run once and asks
    // whether the window has been closed: processEvents(), then windowClosed(). A host whose
    // messages all come within its own calls (a script's) keeps its closed mark here instead,
    // and neither is called: on the web a call through the host costs as much as the step.
    bool closedAfterMessages()
    {
        if (m_messagesWithinCalls)
            return m_closedMark;
        processEvents();
        return windowClosed();
    }
    // True when closedAfterMessages() only reads the mark (closedMark()).
    bool quietBetweenCalls() const { return m_messagesWithinCalls; }
    bool closedMark() const { return m_closedMark; }

    // The flags window of the authoring program: shows the report (creating the window when
    // it is not open) or closes it.
    virtual void showFlagsWindow(const Text& report) { (void)report; }
    virtual void closeFlagsWindow() {}

protected:
    // For a host whose messages all come within its own calls: its window is closed from
    // markClosed() on, and windowClosed() answers closedMark().
    void messagesWithinCalls() { m_messagesWithinCalls = true; }
    void markClosed() { m_closedMark = true; }

private:
    bool m_messagesWithinCalls = false;
    bool m_closedMark = false;
};

} // namespace Core
