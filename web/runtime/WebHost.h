#pragma once
// The host of the runtime in a page: the story window is the page's, reached through
// window.TaleweaveHost (web/page/page.js documents it). Boxes, the chooser, waits and the
// saved games are the page's promises, awaited through Asyncify, so the engine's code runs
// as it does on the desktop, waiting where it waits there. Only built with emscripten.

#include "Core/Random.h"
#include "Core/StoryHost.h"
#include "web/runtime/WebStore.h"

namespace Web {

class WebHost : public Core::StoryHost {
public:
    // Seeds its draws from the page's random().
    WebHost();

    void storyAppended(const Core::Text& added) override;
    void storyReplaced(const Core::Text& whole) override;
    void storyTruncated(Core::Size removed, const Core::Text& whole) override;
    void scrollStoryToEnd() override;
    Core::Text inputText() const override;
    void setInputText(const Core::Text& text) override;
    void setInputEnabled(bool enabled) override;
    void focusInput() override;
    Core::Text caption() const override;
    void setCaption(const Core::Text& caption) override;
    void setTextFont(int parts, const Core::Text& family, int pointSize) override;
    void setForeColour(int parts, Core::Colour colour) override;
    void setBackColour(int parts, Core::Colour colour) override;
    void setBusy(bool busy) override;
    void processEvents() override;
    void waitFor(int milliseconds) override;
    void waitForEvents() override;
    double random() override { return m_random.nextDouble(); }
    void reseedRandom() override;
    Core::Answer messageBox(const Core::Text& text, Core::Buttons buttons, Core::Icon icon, const Core::Text& title,
                            int defaultButton = 1) override;
    std::optional<Core::Text> inputBox(const Core::Text& prompt, const Core::Text& title,
                                       const Core::Text& defaultText) override;
    // A page plays the adventure it was released with: there is no other file to pick.
    std::optional<Core::Text> chooseAdventureFile() override { return std::nullopt; }
    std::optional<Core::Text> chooseSavedGame(const std::vector<Core::Text>& names) override;
    Core::Answer showError(std::int32_t number, const Core::Text& description, const Core::Text& procedure) override;
    void closeWindow() override;
    void endProgram() override;
    bool windowClosed() const override { return m_closed; }

private:
    Core::Random m_random;
    bool m_closed = false;
    double m_lastYield = 0;
    static constexpr int AsksPerClockReading = 64;
    int m_asked = 0;
};

// The page's saved games (TaleweaveHost.savedGames), one set per adventure.
class PageSavedGames : public SavedGames {
public:
    std::vector<Core::Text> names() override;
    std::optional<Core::SavedGame> read(const Core::Text& name) override;
    bool contains(const Core::Text& name) override;
    void write(const Core::SavedGame& game) override;
};

} // namespace Web
