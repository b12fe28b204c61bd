#include "Engine/StoryEngine.h"

// Not built yet: each of these reports itself and gives no result.

QString StoryEngine::debugReport() const
{
    throw VbError(51, QStringLiteral("debugReport is not built"));
}

void StoryEngine::ShowDebugInfo(bool inWindow)
{
    (void)inWindow;
    throw VbError(51, QStringLiteral("ShowDebugInfo is not built"));
}
