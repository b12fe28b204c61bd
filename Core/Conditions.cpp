/*
 * Conditions that an action's steps test, mostly in pairs. A public method runs a private check
 * through leaf under its own name and hands back an optional bool. The checks read
 * lCurrentLocation, the objects' location, carried and worn marks, and lFlags. Object and flag
 * numbers pass checkObject or checkFlag before they index a table. The text forms read their
 * argument into a Numbers::Pair and then go the way the pair forms do.
 */
#include "Core/StoryEngine.h"

#include "Core/Numbers.h"

#include <cmath>

// The location conditions read lCurrentLocation, not flag 38: a flag action that sets flag 38
// does not move the player.

bool StoryEngine::EvaluateLocation(std::int32_t lLocation) const
{
    return lCurrentLocation == lLocation;
}

bool StoryEngine::EvaluateLocationGreaterThan(std::int32_t lLocation) const
{
    return lCurrentLocation > lLocation;
}

bool StoryEngine::EvaluateLocationLessThan(std::int32_t lLocation) const
{
    return lCurrentLocation < lLocation;
}

// The object conditions read the carried and worn marks, never the special locations.

std::optional<bool> StoryEngine::EvaluateObjectAtLocation(std::int32_t lObject)
{
    return leaf(u"EvaluateObjectAtLocation", [&] { return objectHere(lObject); });
}

bool StoryEngine::objectHere(std::int32_t lObject) const
{
    checkObject(lObject);
    const ObjectInfo& o = aObjects[lObject];
    // An object carried or worn counts as here whatever its obj_location holds; one lying
    // elsewhere does not.
    return o.obj_location == lCurrentLocation || o.obj_carried || o.obj_worn;
}

std::optional<bool> StoryEngine::EvaluateObjectCarried(std::int32_t lObject)
{
    return leaf(u"EvaluateObjectCarried", [&] { return objectCarried(lObject); });
}

bool StoryEngine::objectCarried(std::int32_t lObject) const
{
    checkObject(lObject);
    return aObjects[lObject].obj_carried;
}

std::optional<bool> StoryEngine::EvaluateObjectWorn(std::int32_t lObject)
{
    return leaf(u"EvaluateObjectWorn", [&] { return objectWorn(lObject); });
}

bool StoryEngine::objectWorn(std::int32_t lObject) const
{
    checkObject(lObject);
    return aObjects[lObject].obj_worn;
}

std::optional<bool> StoryEngine::EvaluateObjectNotWorn(std::int32_t lObject)
{
    return leaf(u"EvaluateObjectNotWorn", [&] { return objectNotWorn(lObject); });
}

bool StoryEngine::objectNotWorn(std::int32_t lObject) const
{
    checkObject(lObject);
    return !aObjects[lObject].obj_worn;
}

std::optional<bool> StoryEngine::IsObjectAt(const Core::Text& sObject)
{
    return IsObjectAt(Numbers::Pair(sObject));
}

std::optional<bool> StoryEngine::IsObjectAt(const Numbers::Pair& pObject)
{
    return leaf(u"IsObjectAt", [&] { return objectAt(pObject); });
}

bool StoryEngine::objectAt(const Numbers::Pair& pObject) const
{
    std::int32_t object = 0, location = 0;
    // When the pair cannot be read into two numbers, the condition is false and no object is
    // checked.
    if (!pObject.get(object, location))
        return false;
    checkObject(object);
    // Only the stored location is compared, so unlike objectHere a carried or worn object is at
    // its obj_location and no other.
    return aObjects[object].obj_location == location;
}

std::optional<bool> StoryEngine::IsObjectNotAt(const Core::Text& sObject)
{
    return IsObjectNotAt(Numbers::Pair(sObject));
}

std::optional<bool> StoryEngine::IsObjectNotAt(const Numbers::Pair& pObject)
{
    return leaf(u"IsObjectNotAt", [&] { return objectNotAt(pObject); });
}

bool StoryEngine::objectNotAt(const Numbers::Pair& pObject) const
{
    std::int32_t object = 0, location = 0;
    // An unreadable pair gives false here too, so IsObjectNotAt is not the negation of IsObjectAt
    // for such an argument.
    if (!pObject.get(object, location))
        return false;
    checkObject(object);
    return aObjects[object].obj_location != location;
}

std::optional<bool> StoryEngine::Zero(std::int16_t iFlag)
{
    return leaf(u"Zero", [&] { return flagZero(iFlag); });
}

bool StoryEngine::flagZero(std::int16_t iFlag) const
{
    checkFlag(iFlag);
    return lFlags[iFlag] == 0;
}

std::optional<bool> StoryEngine::NotZero(std::int16_t iFlag)
{
    return leaf(u"NotZero", [&] { return flagNotZero(iFlag); });
}

bool StoryEngine::flagNotZero(std::int16_t iFlag) const
{
    checkFlag(iFlag);
    return lFlags[iFlag] != 0;
}

std::optional<bool> StoryEngine::IsFlagEqual(const Core::Text& sWhichFlag)
{
    return IsFlagEqual(Numbers::Pair(sWhichFlag));
}

std::optional<bool> StoryEngine::IsFlagEqual(const Numbers::Pair& pWhichFlag)
{
    return leaf(u"IsFlagEqual", [&] { return flagEqual(pWhichFlag); });
}

bool StoryEngine::flagEqual(const Numbers::Pair& pWhichFlag) const
{
    std::int32_t flag = 0, value = 0;
    // As with the object pairs, an unreadable flag pair is false before checkFlag runs, so a bad
    // argument raises no error here.
    if (!pWhichFlag.get(flag, value))
        return false;
    checkFlag(flag);
    // The pair names the flag and then the value: "5-3" is true when flag 5 holds 3.
    return lFlags[flag] == value;
}

std::optional<bool> StoryEngine::IsFlagGreater(const Core::Text& sWhichFlag)
{
    return IsFlagGreater(Numbers::Pair(sWhichFlag));
}

std::optional<bool> StoryEngine::IsFlagGreater(const Numbers::Pair& pWhichFlag)
{
    return leaf(u"IsFlagGreater", [&] { return flagGreater(pWhichFlag); });
}

bool StoryEngine::flagGreater(const Numbers::Pair& pWhichFlag) const
{
    std::int32_t flag = 0, value = 0;
    if (!pWhichFlag.get(flag, value))
        return false;
    checkFlag(flag);
    return lFlags[flag] > value;
}

std::optional<bool> StoryEngine::IsFlagLess(const Core::Text& sWhichFlag)
{
    return IsFlagLess(Numbers::Pair(sWhichFlag));
}

std::optional<bool> StoryEngine::IsFlagLess(const Numbers::Pair& pWhichFlag)
{
    return leaf(u"IsFlagLess", [&] { return flagLess(pWhichFlag); });
}

bool StoryEngine::flagLess(const Numbers::Pair& pWhichFlag) const
{
    std::int32_t flag = 0, value = 0;
    if (!pWhichFlag.get(flag, value))
        return false;
    checkFlag(flag);
    return lFlags[flag] < value;
}

bool StoryEngine::Chance(std::int16_t iPerc)
{
    // One draw on every call, whatever the outcome; the roll stays a double so that an odd
    // draw cannot overflow a conversion.
    const double roll = std::floor(100.0 * m_host.random() + 1.0);
    // The roll is 100 times the draw plus one, rounded down: a draw of 0.295 gives 30, so
    // Chance(30) succeeds and Chance(29) fails.
    return double(iPerc) >= roll;
}
