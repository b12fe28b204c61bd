#include "Engine/StoryEngine.h"

// Not built yet: each of these reports itself and gives no result.

bool StoryEngine::EvaluateLocation(qint32 lLocation) const
{
    (void)lLocation;
    throw VbError(51, QStringLiteral("EvaluateLocation is not built"));
}

bool StoryEngine::EvaluateLocationGreaterThan(qint32 lLocation) const
{
    (void)lLocation;
    throw VbError(51, QStringLiteral("EvaluateLocationGreaterThan is not built"));
}

bool StoryEngine::EvaluateLocationLessThan(qint32 lLocation) const
{
    (void)lLocation;
    throw VbError(51, QStringLiteral("EvaluateLocationLessThan is not built"));
}

std::optional<bool> StoryEngine::EvaluateObjectAtLocation(qint32 lObject)
{
    (void)lObject;
    throw VbError(51, QStringLiteral("EvaluateObjectAtLocation is not built"));
}

std::optional<bool> StoryEngine::EvaluateObjectCarried(qint32 lObject)
{
    (void)lObject;
    throw VbError(51, QStringLiteral("EvaluateObjectCarried is not built"));
}

std::optional<bool> StoryEngine::EvaluateObjectWorn(qint32 lObject)
{
    (void)lObject;
    throw VbError(51, QStringLiteral("EvaluateObjectWorn is not built"));
}

std::optional<bool> StoryEngine::EvaluateObjectNotWorn(qint32 lObject)
{
    (void)lObject;
    throw VbError(51, QStringLiteral("EvaluateObjectNotWorn is not built"));
}

std::optional<bool> StoryEngine::IsObjectAt(const QString& sObject)
{
    (void)sObject;
    throw VbError(51, QStringLiteral("IsObjectAt is not built"));
}

std::optional<bool> StoryEngine::IsObjectNotAt(const QString& sObject)
{
    (void)sObject;
    throw VbError(51, QStringLiteral("IsObjectNotAt is not built"));
}

std::optional<bool> StoryEngine::Zero(qint16 iFlag)
{
    (void)iFlag;
    throw VbError(51, QStringLiteral("Zero is not built"));
}

std::optional<bool> StoryEngine::NotZero(qint16 iFlag)
{
    (void)iFlag;
    throw VbError(51, QStringLiteral("NotZero is not built"));
}

std::optional<bool> StoryEngine::IsFlagEqual(const QString& sWhichFlag)
{
    (void)sWhichFlag;
    throw VbError(51, QStringLiteral("IsFlagEqual is not built"));
}

std::optional<bool> StoryEngine::IsFlagGreater(const QString& sWhichFlag)
{
    (void)sWhichFlag;
    throw VbError(51, QStringLiteral("IsFlagGreater is not built"));
}

std::optional<bool> StoryEngine::IsFlagLess(const QString& sWhichFlag)
{
    (void)sWhichFlag;
    throw VbError(51, QStringLiteral("IsFlagLess is not built"));
}

bool StoryEngine::Chance(qint16 iPerc)
{
    (void)iPerc;
    throw VbError(51, QStringLiteral("Chance is not built"));
}
