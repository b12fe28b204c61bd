#pragma once
// The desktop's side of the engine's host: the Qt story windows, the headless host and the
// fakes implement these Qt-typed calls; the engine core's own calls (Core::StoryHost) are
// answered here by converting at this boundary. Message, input and file boxes go through the
// prompts layer, the error box through ShowError.

#include "Core/StoryHost.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <QStringView>

class StoryHost : public Core::StoryHost {
public:
    // The story text is the engine's; the window shows it. `added` was appended to it.
    virtual void storyAppended(const QString& added) = 0;
    // The whole story text changed (emptied, or its end tidied).
    virtual void storyReplaced(const QString& whole) = 0;
    // The story text lost its last `removed` characters (its end tidied); `whole` is what is
    // left, a view of the engine's text valid during the call.
    virtual void storyTruncated(qsizetype removed, QStringView whole)
    {
        (void)removed;
        storyReplaced(whole.toString());
    }

    // The input line.
    virtual QString inputLineText() const = 0;
    virtual void setInputText(const QString& text) = 0;

    virtual QString captionText() const = 0;
    virtual void setCaption(const QString& caption) = 0;

    virtual void setTextFont(int parts, const QString& family, int pointSize) = 0;
    virtual void setForeColour(int parts, const QColor& colour) = 0;
    virtual void setBackColour(int parts, const QColor& colour) = 0;

    // Shows the saved-game chooser over `names`, which writes its answer into
    // sSavedGameChoice (and bSavedGameChosen) when it is picked or closed.
    virtual void showSavedGameChooser(const QStringList& names) = 0;

    virtual void showFlagsWindow(const QString& report) { (void)report; }

    // The core's calls, converted.
    void storyAppended(const Core::Text& added) final;
    void storyReplaced(const Core::Text& whole) final;
    void storyTruncated(Core::Size removed, const Core::Text& whole) final;
    Core::Text inputText() const final;
    void setInputText(const Core::Text& text) final;
    Core::Text caption() const final;
    void setCaption(const Core::Text& caption) final;
    void setTextFont(int parts, const Core::Text& family, int pointSize) final;
    // Error 6 for a value that names no colour, as ColourValue::toColour throws it.
    void setForeColour(int parts, Core::Colour colour) final;
    void setBackColour(int parts, Core::Colour colour) final;
    Core::Answer messageBox(const Core::Text& text, Core::Buttons buttons, Core::Icon icon, const Core::Text& title,
                            int defaultButton = 1) final;
    std::optional<Core::Text> inputBox(const Core::Text& prompt, const Core::Text& title,
                                       const Core::Text& defaultText) final;
    std::optional<Core::Text> chooseAdventureFile() final;
    // Shows the chooser and lets window messages run until it has answered; no value for the
    // cancel answer, or when the window was closed meanwhile.
    std::optional<Core::Text> chooseSavedGame(const std::vector<Core::Text>& names) final;
    void showFlagsWindow(const Core::Text& report) final;
    Core::Answer showError(std::int32_t number, const Core::Text& description, const Core::Text& procedure) final;
};
