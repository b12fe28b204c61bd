#include "Engine/StoryEngine.h"

// Not built yet: each of these reports itself and gives no result.

void StoryEngine::ProcessRequest(QString sResponse)
{
    (void)sResponse;
    throw VbError(51, QStringLiteral("ProcessRequest is not built"));
}

bool StoryEngine::ProcessStatusTable()
{
    throw VbError(51, QStringLiteral("ProcessStatusTable is not built"));
}
