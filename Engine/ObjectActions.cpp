/*
 * Each object action the story engine offers here throws VbError 51 with its own name in the
 * message, so none of them returns a value, and none reads or changes the game. The
 * std::optional<bool>, bool and qint32 result types are never filled. Each parameter is cast to
 * void only so that the compiler does not warn about an unused argument.
 */
#include "Engine/StoryEngine.h"

// Not built yet: each of these reports itself and gives no result.

std::optional<bool> StoryEngine::DestroyObject(qint32 lObject)
{
    (void)lObject;
    throw VbError(51, QStringLiteral("DestroyObject is not built"));
}

std::optional<bool> StoryEngine::CreateObject(qint32 lObject)
{
    (void)lObject;
    throw VbError(51, QStringLiteral("CreateObject is not built"));
}

std::optional<bool> StoryEngine::GetObject(qint32 lObject)
{
    (void)lObject;
    throw VbError(51, QStringLiteral("GetObject is not built"));
}

std::optional<bool> StoryEngine::DropObject(qint32 lObject)
{
    (void)lObject;
    throw VbError(51, QStringLiteral("DropObject is not built"));
}

std::optional<bool> StoryEngine::WearObject(qint32 lObject)
{
    (void)lObject;
    throw VbError(51, QStringLiteral("WearObject is not built"));
}

std::optional<bool> StoryEngine::RemoveObject(qint32 lObject)
{
    (void)lObject;
    throw VbError(51, QStringLiteral("RemoveObject is not built"));
}

std::optional<bool> StoryEngine::AutoGet(const QString& sObject, qint16 WordID1, qint16 WordID2)
{
    (void)sObject;
    (void)WordID1;
    (void)WordID2;
    throw VbError(51, QStringLiteral("AutoGet is not built"));
}

std::optional<bool> StoryEngine::AutoDrop(const QString& sObject, qint16 WordID1, qint16 WordID2)
{
    (void)sObject;
    (void)WordID1;
    (void)WordID2;
    throw VbError(51, QStringLiteral("AutoDrop is not built"));
}

// DropAll and TakeAll take no arguments and return nothing, so the thrown error is the only way
// they report back.
void StoryEngine::DropAll()
{
    throw VbError(51, QStringLiteral("DropAll is not built"));
}

void StoryEngine::TakeAll()
{
    throw VbError(51, QStringLiteral("TakeAll is not built"));
}

std::optional<bool> StoryEngine::SwapObjects(const QString& sObjectsToSwap)
{
    (void)sObjectsToSwap;
    throw VbError(51, QStringLiteral("SwapObjects is not built"));
}

std::optional<bool> StoryEngine::PlaceObject(const QString& sObjectToPlaceWhere)
{
    (void)sObjectToPlaceWhere;
    throw VbError(51, QStringLiteral("PlaceObject is not built"));
}

// The const members throw in the same way, so even a pure query over the objects gives the caller
// error 51 rather than false or a count.
bool StoryEngine::CanUserCarryObject(qint32 lObject) const
{
    (void)lObject;
    throw VbError(51, QStringLiteral("CanUserCarryObject is not built"));
}

qint32 StoryEngine::FindObjectsByName(const QString& oName) const
{
    (void)oName;
    throw VbError(51, QStringLiteral("FindObjectsByName is not built"));
}

qint32 StoryEngine::GetObjectWordID(qint16 WordID) const
{
    (void)WordID;
    throw VbError(51, QStringLiteral("GetObjectWordID is not built"));
}
