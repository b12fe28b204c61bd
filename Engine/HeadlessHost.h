#pragma once
// A story host without a window, for tests and the headless runner: the clock is fake (waits
// return at once and move it on), random draws can be scripted, and everything the engine
// asks of its window is recorded.

#include "Engine/QtStoryHost.h"

#include <QList>
#include <QRandomGenerator>
#include <deque>
#include <functional>
#include <optional>

class HeadlessHost : public StoryHost {
public:
    explicit HeadlessHost(quint32 seed = 1) : m_rng(seed) {}

    // The story as the window would show it.
    QString story;
    QString input;
    bool inputEnabled = true;
    int focusCount = 0;
    QString windowCaption;
    QString fontFamily;
    int fontSize = 0;
    QColor fore[3], back[3]; // story, input, prompt
    bool busy = false;
    qint64 clockMs = 0;
    int eventsRun = 0;
    bool closed = false;
    bool ended = false;
    int flagsWindowShows = 0;
    bool flagsWindowOpen = false;
    QString flagsReport;

    // Random fractions handed out before the seeded generator's own.
    std::deque<double> draws;
    // Answers of the saved-game chooser, one per chooser shown: a text is the answer as it
    // stands, an empty name is no choice (the chooser closed: "Cancel"), and no value keeps
    // that chooser open, its answer left to onEvents. With none queued it answers "Cancel".
    std::deque<std::optional<QString>> choices;
    QStringList choosersShown;
    // Runs whenever the engine lets window messages run (input typed during a wait).
    std::function<void()> onEvents;

    void storyAppended(const QString& added) override { story += added; }
    void storyReplaced(const QString& whole) override { story = whole; }
    void storyTruncated(qsizetype removed, QStringView) override { story.chop(removed); }
    void scrollStoryToEnd() override {}
    QString inputLineText() const override { return input; }
    void setInputText(const QString& text) override { input = text; }
    void setInputEnabled(bool enabled) override { inputEnabled = enabled; }
    void focusInput() override { ++focusCount; }
    QString captionText() const override { return windowCaption; }
    void setCaption(const QString& c) override { windowCaption = c; }
    void setTextFont(int, const QString& family, int pointSize) override
    {
        fontFamily = family;
        fontSize = pointSize;
    }
    void setForeColour(int parts, const QColor& c) override { paint(fore, parts, c); }
    void setBackColour(int parts, const QColor& c) override { paint(back, parts, c); }
    void setBusy(bool b) override { busy = b; }
    void processEvents() override
    {
        ++eventsRun;
        if (onEvents)
            onEvents();
    }
    void waitFor(int milliseconds) override
    {
        clockMs += qMax(0, milliseconds);
        processEvents();
    }
    void waitForEvents() override { processEvents(); }
    double random() override
    {
        if (!draws.empty()) {
            const double d = draws.front();
            draws.pop_front();
            return d;
        }
        return m_rng.generateDouble();
    }
    void reseedRandom() override {}
    void showSavedGameChooser(const QStringList& names) override;
    void showSavedGameChooser() { showSavedGameChooser({}); }
    using StoryHost::setCaption;
    using StoryHost::setInputText;
    using StoryHost::setTextFont;
    using StoryHost::setForeColour;
    using StoryHost::setBackColour;
    using StoryHost::storyAppended;
    using StoryHost::storyReplaced;
    using StoryHost::storyTruncated;
    using StoryHost::showFlagsWindow;
    void closeWindow() override { closed = true; }
    void endProgram() override
    {
        ended = true;
        closed = true;
    }
    bool windowClosed() const override { return closed; }
    void showFlagsWindow(const QString& report) override
    {
        ++flagsWindowShows;
        flagsWindowOpen = true;
        flagsReport = report;
    }
    void closeFlagsWindow() override { flagsWindowOpen = false; }

private:
    static void paint(QColor* targets, int parts, const QColor& c)
    {
        for (int i = 0; i < 3; ++i)
            if (parts & (1 << i))
                targets[i] = c;
    }
    QRandomGenerator m_rng;
};
