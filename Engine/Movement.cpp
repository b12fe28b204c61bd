#include "Engine/StoryEngine.h"

// Not built yet: each of these reports itself and gives no result.

bool StoryEngine::CheckifInputIsMovement(const QString& sResponse)
{
    (void)sResponse;
    throw VbError(51, QStringLiteral("CheckifInputIsMovement is not built"));
}

bool StoryEngine::MoveToLocationExit(const QString& sResponse)
{
    (void)sResponse;
    throw VbError(51, QStringLiteral("MoveToLocationExit is not built"));
}

bool StoryEngine::MoveToLocation(qint32 lLocation, bool bDescribe)
{
    (void)lLocation;
    (void)bDescribe;
    throw VbError(51, QStringLiteral("MoveToLocation is not built"));
}
