#include "Engine/StoryEngine.h"

// Not built yet: each of these reports itself and gives no result.

void StoryEngine::DisplayInventory()
{
    throw VbError(51, QStringLiteral("DisplayInventory is not built"));
}

QString StoryEngine::FindObjectsCarried()
{
    throw VbError(51, QStringLiteral("FindObjectsCarried is not built"));
}

QString StoryEngine::FindObjectsInLocation(qint32 lLocation) const
{
    (void)lLocation;
    throw VbError(51, QStringLiteral("FindObjectsInLocation is not built"));
}
