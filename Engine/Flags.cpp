#include "Engine/StoryEngine.h"

// Not built yet: each of these reports itself and gives no result.

std::optional<bool> StoryEngine::SetFlag(const QString& sWhichFlag)
{
    (void)sWhichFlag;
    throw VbError(51, QStringLiteral("SetFlag is not built"));
}

std::optional<bool> StoryEngine::MinusFlag(const QString& sWhichFlag)
{
    (void)sWhichFlag;
    throw VbError(51, QStringLiteral("MinusFlag is not built"));
}

std::optional<bool> StoryEngine::PlusFlag(const QString& sWhichFlag)
{
    (void)sWhichFlag;
    throw VbError(51, QStringLiteral("PlusFlag is not built"));
}

std::optional<bool> StoryEngine::ClearFlag(const QString& sWhichFlag)
{
    (void)sWhichFlag;
    throw VbError(51, QStringLiteral("ClearFlag is not built"));
}

std::optional<bool> StoryEngine::SetFlag255(const QString& sWhichFlag)
{
    (void)sWhichFlag;
    throw VbError(51, QStringLiteral("SetFlag255 is not built"));
}

void StoryEngine::SetFlagValue(qint16 iFlag, qint32 lValue, const QString& sOper)
{
    (void)iFlag;
    (void)lValue;
    (void)sOper;
    throw VbError(51, QStringLiteral("SetFlagValue is not built"));
}
