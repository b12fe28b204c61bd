#include "Engine/StoryEngine.h"

// Not built yet: each of these reports itself and gives no result.

bool StoryEngine::QuitGame()
{
    throw VbError(51, QStringLiteral("QuitGame is not built"));
}

void StoryEngine::EndGame()
{
    throw VbError(51, QStringLiteral("EndGame is not built"));
}

void StoryEngine::pressAnyKey()
{
    throw VbError(51, QStringLiteral("pressAnyKey is not built"));
}

bool StoryEngine::ShowTurns()
{
    throw VbError(51, QStringLiteral("ShowTurns is not built"));
}

bool StoryEngine::ShowScore()
{
    throw VbError(51, QStringLiteral("ShowScore is not built"));
}

bool StoryEngine::AdvPause(qint16 iDelay, bool bDisable)
{
    (void)iDelay;
    (void)bDisable;
    throw VbError(51, QStringLiteral("AdvPause is not built"));
}

bool StoryEngine::wBeep(const QString& sPitch)
{
    (void)sPitch;
    throw VbError(51, QStringLiteral("wBeep is not built"));
}

std::optional<bool> StoryEngine::Border(const QString& sColour)
{
    (void)sColour;
    throw VbError(51, QStringLiteral("Border is not built"));
}

std::optional<bool> StoryEngine::Ink(const QString& sColour)
{
    (void)sColour;
    throw VbError(51, QStringLiteral("Ink is not built"));
}

std::optional<bool> StoryEngine::Paper(const QString& sColour)
{
    (void)sColour;
    throw VbError(51, QStringLiteral("Paper is not built"));
}
