/*
 * Evaluates the story's conditions against the engine state: the current location, each object's
 * recorded location and its carried and worn marks, and the flag array. Each object and flag test
 * runs as a one-step procedure through Core::StepRunner::once. A throw from checkObject or
 * checkFlag therefore goes to the host's error box, and the caller gets an empty optional instead
 * of a truth value unless Retry later succeeds. The text overloads parse their argument into a
 * Numbers::Pair and delegate to the pair overloads. The location tests and Chance return a plain
 * bool and do not use the error box.
 */
#include "Engine/Core/StoryEngine.h"

#include "Engine/Core/Numbers.h"

#include <cmath>

// The location conditions read lCurrentLocation, not flag 38: a flag action that sets flag 38
// does not move the player.

bool StoryEngine::EvaluateLocation(std::int32_t lLocation) const
{
    // Strict comparisons follow, so a player at location 5 is neither greater nor less than 5.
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
    // The empty optional is the fallback: it is returned when the step throws and the error box
    // answer ends with Ignore or Abort.
    return Core::StepRunner::once(m_host, u"EvaluateObjectAtLocation", std::optional<bool>(), [&] {
        checkObject(lObject);
        const ObjectInfo& o = aObjects[lObject];
        // An object counts as present when it lies at the player's location or is carried or worn,
        // whatever its recorded location.
        return std::optional<bool>(o.obj_location == lCurrentLocation || o.obj_carried || o.obj_worn);
    });
}

std::optional<bool> StoryEngine::EvaluateObjectCarried(std::int32_t lObject)
{
    return Core::StepRunner::once(m_host, u"EvaluateObjectCarried", std::optional<bool>(), [&] {
        checkObject(lObject);
        return std::optional<bool>(aObjects[lObject].obj_carried);
    });
}

std::optional<bool> StoryEngine::EvaluateObjectWorn(std::int32_t lObject)
{
    return Core::StepRunner::once(m_host, u"EvaluateObjectWorn", std::optional<bool>(), [&] {
        checkObject(lObject);
        return std::optional<bool>(aObjects[lObject].obj_worn);
    });
}

std::optional<bool> StoryEngine::EvaluateObjectNotWorn(std::int32_t lObject)
{
    return Core::StepRunner::once(m_host, u"EvaluateObjectNotWorn", std::optional<bool>(), [&] {
        checkObject(lObject);
        return std::optional<bool>(!aObjects[lObject].obj_worn);
    });
}

std::optional<bool> StoryEngine::IsObjectAt(const Core::Text& sObject)
{
    // The text is parsed into a pair of object and location numbers by Numbers::Pair; the pair
    // overload does the work.
    return IsObjectAt(Numbers::Pair(sObject));
}

std::optional<bool> StoryEngine::IsObjectAt(const Numbers::Pair& pObject)
{
    return Core::StepRunner::once(m_host, u"IsObjectAt", std::optional<bool>(), [&] {
        std::int32_t object = 0, location = 0;
        // A pair that does not yield two numbers answers false, not a failure, and the object is
        // never checked.
        if (!pObject.get(object, location))
            return std::optional<bool>(false);
        checkObject(object);
        // Only the stored location is compared, so a carried object is not at the player's
        // location here, unlike in EvaluateObjectAtLocation.
        return std::optional<bool>(aObjects[object].obj_location == location);
    });
}

std::optional<bool> StoryEngine::IsObjectNotAt(const Core::Text& sObject)
{
    return IsObjectNotAt(Numbers::Pair(sObject));
}

std::optional<bool> StoryEngine::IsObjectNotAt(const Numbers::Pair& pObject)
{
    return Core::StepRunner::once(m_host, u"IsObjectNotAt", std::optional<bool>(), [&] {
        std::int32_t object = 0, location = 0;
        // An unreadable pair answers false here too, so IsObjectNotAt is not always the negation
        // of IsObjectAt.
        if (!pObject.get(object, location))
            return std::optional<bool>(false);
        checkObject(object);
        return std::optional<bool>(aObjects[object].obj_location != location);
    });
}

std::optional<bool> StoryEngine::Zero(std::int16_t iFlag)
{
    return Core::StepRunner::once(m_host, u"Zero", std::optional<bool>(), [&] {
        checkFlag(iFlag);
        // checkFlag runs first, so an out-of-range index fails in the error box before lFlags is
        // read.
        return std::optional<bool>(lFlags[iFlag] == 0);
    });
}

std::optional<bool> StoryEngine::NotZero(std::int16_t iFlag)
{
    return Core::StepRunner::once(m_host, u"NotZero", std::optional<bool>(), [&] {
        checkFlag(iFlag);
        return std::optional<bool>(lFlags[iFlag] != 0);
    });
}

std::optional<bool> StoryEngine::IsFlagEqual(const Core::Text& sWhichFlag)
{
    return IsFlagEqual(Numbers::Pair(sWhichFlag));
}

std::optional<bool> StoryEngine::IsFlagEqual(const Numbers::Pair& pWhichFlag)
{
    return Core::StepRunner::once(m_host, u"IsFlagEqual", std::optional<bool>(), [&] {
        std::int32_t flag = 0, value = 0;
        // The first number of the pair selects the flag and the second is the value compared with.
        if (!pWhichFlag.get(flag, value))
            return std::optional<bool>(false);
        checkFlag(flag);
        return std::optional<bool>(lFlags[flag] == value);
    });
}

std::optional<bool> StoryEngine::IsFlagGreater(const Core::Text& sWhichFlag)
{
    return IsFlagGreater(Numbers::Pair(sWhichFlag));
}

std::optional<bool> StoryEngine::IsFlagGreater(const Numbers::Pair& pWhichFlag)
{
    return Core::StepRunner::once(m_host, u"IsFlagGreater", std::optional<bool>(), [&] {
        std::int32_t flag = 0, value = 0;
        if (!pWhichFlag.get(flag, value))
            return std::optional<bool>(false);
        checkFlag(flag);
        // Greater and less are strict: a flag holding 7 is neither greater nor less than 7.
        return std::optional<bool>(lFlags[flag] > value);
    });
}

std::optional<bool> StoryEngine::IsFlagLess(const Core::Text& sWhichFlag)
{
    return IsFlagLess(Numbers::Pair(sWhichFlag));
}

std::optional<bool> StoryEngine::IsFlagLess(const Numbers::Pair& pWhichFlag)
{
    return Core::StepRunner::once(m_host, u"IsFlagLess", std::optional<bool>(), [&] {
        std::int32_t flag = 0, value = 0;
        if (!pWhichFlag.get(flag, value))
            return std::optional<bool>(false);
        checkFlag(flag);
        return std::optional<bool>(lFlags[flag] < value);
    });
}

bool StoryEngine::Chance(std::int16_t iPerc)
{
    // One draw on every call, whatever the outcome; the roll stays a double so that an odd
    // draw cannot overflow a conversion.
    const double roll = std::floor(100.0 * m_host.random() + 1.0);
    // For a draw in [0,1), the roll is 1 to 100. With a draw of 0.295, roll = floor(29.5 + 1) =
    // 30, so a chance of 30 succeeds and 29 fails. A chance of 0 never succeeds and 100 always
    // does.
    return double(iPerc) >= roll;
}
