#include "Engine/StoryEngine.h"

// Not built yet: each of these reports itself and gives no result.

void StoryEngine::SaveGame()
{
    throw VbError(51, QStringLiteral("SaveGame is not built"));
}

void StoryEngine::LoadGame()
{
    throw VbError(51, QStringLiteral("LoadGame is not built"));
}

void StoryEngine::RestoreSavedFlags(QString& sFlagstr)
{
    (void)sFlagstr;
    throw VbError(51, QStringLiteral("RestoreSavedFlags is not built"));
}

QString StoryEngine::savedFlagsText() const
{
    throw VbError(51, QStringLiteral("savedFlagsText is not built"));
}
