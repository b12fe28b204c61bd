#pragma once
// What the story engine needs of the window it plays in. The Qt story windows implement it
// with real widgets; tests and the headless runner implement it with a fake clock and
// scripted random draws. Message and input boxes go through the prompts layer.

#include <QColor>
#include <QString>

class StoryHost {
public:
    virtual ~StoryHost() = default;

    // The story text is the engine's; the window shows it. `added` was appended to it.
    virtual void storyAppended(const QString& added) = 0;
    // The whole story text changed (emptied, or its end tidied).
    virtual void storyReplaced(const QString& whole) = 0;
    // The story text lost its last `removed` characters (its end tidied); `whole` is what is left.
    virtual void storyTruncated(qsizetype removed, const QString& whole)
    {
        (void)removed;
        storyReplaced(whole);
    }
    // Puts the story's caret at its end, so the newest text is in view.
    virtual void scrollStoryToEnd() = 0;

    // The input line.
    virtual QString inputText() const = 0;
    virtual void setInputText(const QString& text) = 0;
    virtual void setInputEnabled(bool enabled) = 0;
    virtual void focusInput() = 0;

    virtual QString caption() const = 0;
    virtual void setCaption(const QString& caption) = 0;

    // Which controls a font or colour change reaches.
    enum Parts { Story = 1, Input = 2, Prompt = 4, AllText = Story | Input | Prompt };
    virtual void setTextFont(int parts, const QString& family, int pointSize) = 0;
    virtual void setForeColour(int parts, const QColor& colour) = 0;
    virtual void setBackColour(int parts, const QColor& colour) = 0;

    virtual void setBusy(bool busy) = 0;

    // Lets pending window messages run once.
    virtual void processEvents() = 0;
    // Waits for the given time while window messages keep running.
    virtual void waitFor(int milliseconds) = 0;
    // Waits until at least one window message has been handled.
    virtual void waitForEvents() = 0;

    // A fraction r with 0 <= r < 1, and a new seed taken from the clock.
    virtual double random() = 0;
    virtual void reseedRandom() = 0;

    // Shows the saved-game chooser, which writes its answer into sSavedGameChoice.
    virtual void showSavedGameChooser() = 0;

    // The story window closes (the program goes on); the whole program ends.
    virtual void closeWindow() = 0;
    virtual void endProgram() = 0;
    // The story window has been closed: waits must end without using it.
    virtual bool windowClosed() const = 0;

    // The flags window of the authoring program: shows the report (creating the window when
    // it is not open) or closes it.
    virtual void showFlagsWindow(const QString& report) { (void)report; }
    virtual void closeFlagsWindow() {}
};
