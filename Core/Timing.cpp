#include "Core/StoryEngine.h"


#include "Core/Numbers.h"


namespace {


// The colour number of "ink", "paper" and "border": no value outside 1 to 9.
std::optional<double> colourNumber(const Core::Text& sColour)
{
    const double n = Numbers::leadingDecimal(sColour);
    if (!(n >= 1 && n <= 9))
        return std::nullopt;
    return n;
}

// The colours 1 to 7; any other number has none.
std::optional<Core::Colour> colourOf(double n)
{
    static constexpr Core::Colour colours[] = {
        Core::Colour::rgb(0, 0, 255),     // 1 blue
        Core::Colour::rgb(255, 0, 0),     // 2 red
        Core::Colour::rgb(255, 0, 255),   // 3 magenta
        Core::Colour::rgb(0, 192, 0),     // 4 green
        Core::Colour::rgb(0, 255, 255),   // 5 cyan
        Core::Colour::rgb(255, 255, 0),   // 6 yellow
        Core::Colour::rgb(255, 255, 255), // 7 white
    };
    for (int i = 1; i <= 7; ++i)
        if (n == double(i))
            return colours[i - 1];
    return std::nullopt;
}

} // namespace

bool StoryEngine::QuitGame()
{
    m_host.scrollStoryToEnd();
    const Core::Answer a = m_host.messageBox(GetSysMsg(SystemMessages::AreYouSure), Core::Buttons::YesNo, Core::Icon::Exclamation, u"Quit");
    const bool yes = a == Core::Yes;
    bGameOver = yes;
    bQuitting = yes;
    return yes;
}

void StoryEngine::EndGame()
{
    WriteText(UnWrapText(GetSysMsg(SystemMessages::AnotherGo)));
    bGameOver = true;
}

void StoryEngine::pressAnyKey()
{
    WriteText(m_settings.pleaseWait);
    letMessagesRun();
    AdvPause(250, true);
}

bool StoryEngine::ShowTurns()
{
    const std::int32_t turns = lFlags[FLAG_TURNS];
    Core::Text line = trimBlanks(GetSysMsg(SystemMessages::TurnsTaken)) + u' ' + Core::Text::number(turns) + u' ' + trimBlanks(GetSysMsg(SystemMessages::Turn));
    if (turns > 1)
        line += trimBlanks(GetSysMsg(SystemMessages::TurnsPlural));
    WriteText(UnWrapText(line));
    return true;
}

bool StoryEngine::ShowScore()
{
    const Core::Text line =
        trimBlanks(GetSysMsg(SystemMessages::Scored)) + u' ' + Core::Text::number(lFlags[FLAG_SCORE]) + u' ' + GetSysMsg(SystemMessages::ScoreUnit);
    WriteText(UnWrapText(line));
    return true;
}

bool StoryEngine::AdvPause(std::int16_t iDelay, bool bDisable)
{
    m_host.focusInput();
    m_host.scrollStoryToEnd();
    m_host.setInputText(u"Waiting...");
    m_host.setInputEnabled(!bDisable);
    // Whole seconds, truncated toward zero: below 50 and negative delays give no wait.
    const int seconds = iDelay != 0 ? iDelay / 50 : 5;
    // The host measures the wait on a monotonic clock, so the time of day (midnight) plays
    // no part in it.
    if (seconds > 0)
        m_host.waitFor(seconds * 1000);
    // A window closed during the wait is gone: the turn unwinds without touching it.
    if (m_host.windowClosed())
        throw SessionEnded{};
    m_host.setInputText(Core::Text());
    m_host.setInputEnabled(true);
    m_host.focusInput();
    return true;
}

bool StoryEngine::wBeep(const Core::Text& sPitch)
{
    (void)sPitch;
    if (m_settings.beepLetsMessagesRun)
        letMessagesRun();
    return true;
}

std::optional<bool> StoryEngine::Border(const Core::Text& sColour)
{
    if (!colourNumber(sColour))
        return std::nullopt;
    return true;
}

std::optional<bool> StoryEngine::Ink(const Core::Text& sColour)
{
    const std::optional<double> n = colourNumber(sColour);
    if (!n)
        return std::nullopt;
    if (const std::optional<Core::Colour> c = colourOf(*n))
        m_host.setForeColour(Core::StoryHost::Story | Core::StoryHost::Input, *c);
    return true;
}

std::optional<bool> StoryEngine::Paper(const Core::Text& sColour)
{
    const std::optional<double> n = colourNumber(sColour);
    if (!n)
        return std::nullopt;
    if (const std::optional<Core::Colour> c = colourOf(*n))
        m_host.setBackColour(Core::StoryHost::Story | Core::StoryHost::Input, *c);
    return true;
}
