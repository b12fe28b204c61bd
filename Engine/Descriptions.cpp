#include "Engine/StoryEngine.h"

// Not built yet: each of these reports itself and gives no result.

bool StoryEngine::ReDrawLocation(qint32 lLocation)
{
    (void)lLocation;
    throw VbError(51, QStringLiteral("ReDrawLocation is not built"));
}

void StoryEngine::ShowObjectsForCurrentLocation()
{
    throw VbError(51, QStringLiteral("ShowObjectsForCurrentLocation is not built"));
}

QString StoryEngine::GetMessage(qint32 lMessage)
{
    (void)lMessage;
    throw VbError(51, QStringLiteral("GetMessage is not built"));
}
