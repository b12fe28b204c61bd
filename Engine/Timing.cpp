#include "Engine/StoryEngine.h"

#include "Common/Text.h"

#include "Engine/Numbers.h"
#include "Platform/Prompts.h"

#include <QColor>

namespace {


// The colour number of "ink", "paper" and "border": no value outside 1 to 9.
std::optional<double> colourNumber(const QString& sColour)
{
    const double n = Numbers::leadingDecimal(sColour);
    if (!(n >= 1 && n <= 9))
        return std::nullopt;
    return n;
}

// The colours 1 to 7; any other number has none.
std::optional<QColor> colourOf(double n)
{
    static const QColor colours[] = {
        QColor(0, 0, 255),     // 1 blue
        QColor(255, 0, 0),     // 2 red
        QColor(255, 0, 255),   // 3 magenta
        QColor(0, 192, 0),     // 4 green
        QColor(0, 255, 255),   // 5 cyan
        QColor(255, 255, 0),   // 6 yellow
        QColor(255, 255, 255), // 7 white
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
    const Prompts::Answer a = Prompts::msgBox(GetSysMsg(12), Prompts::Buttons::YesNo, Prompts::Icon::Exclamation,
                                              QStringLiteral("Quit"));
    const bool yes = a == Prompts::Yes;
    bGameOver = yes;
    bQuitting = yes;
    return yes;
}

void StoryEngine::EndGame()
{
    WriteText(UnWrapText(GetSysMsg(13)));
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
    const qint32 turns = lFlags[FLAG_TURNS];
    QString line = trimBlanks(GetSysMsg(17)) + u' ' + QString::number(turns) + u' ' + trimBlanks(GetSysMsg(18));
    if (turns > 1)
        line += trimBlanks(GetSysMsg(19));
    WriteText(UnWrapText(line));
    return true;
}

bool StoryEngine::ShowScore()
{
    const QString line =
        trimBlanks(GetSysMsg(21)) + u' ' + QString::number(lFlags[FLAG_SCORE]) + u' ' + GetSysMsg(22);
    WriteText(UnWrapText(line));
    return true;
}

bool StoryEngine::AdvPause(qint16 iDelay, bool bDisable)
{
    m_host.focusInput();
    m_host.scrollStoryToEnd();
    m_host.setInputText(QStringLiteral("Waiting..."));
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
    m_host.setInputText(QString());
    m_host.setInputEnabled(true);
    m_host.focusInput();
    return true;
}

bool StoryEngine::wBeep(const QString& sPitch)
{
    (void)sPitch;
    if (m_settings.beepLetsMessagesRun)
        letMessagesRun();
    return true;
}

std::optional<bool> StoryEngine::Border(const QString& sColour)
{
    if (!colourNumber(sColour))
        return std::nullopt;
    return true;
}

std::optional<bool> StoryEngine::Ink(const QString& sColour)
{
    const std::optional<double> n = colourNumber(sColour);
    if (!n)
        return std::nullopt;
    if (const std::optional<QColor> c = colourOf(*n))
        m_host.setForeColour(StoryHost::Story | StoryHost::Input, *c);
    return true;
}

std::optional<bool> StoryEngine::Paper(const QString& sColour)
{
    const std::optional<double> n = colourNumber(sColour);
    if (!n)
        return std::nullopt;
    if (const std::optional<QColor> c = colourOf(*n))
        m_host.setBackColour(StoryHost::Story | StoryHost::Input, *c);
    return true;
}
