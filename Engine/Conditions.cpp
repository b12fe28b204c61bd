/*
 * Evaluates the table conditions against the engine's state. Location tests compare
 * lCurrentLocation directly; each object and flag test runs as one StepRunner::once step, passing
 * an empty optional as its fall-back value, and checks its object or flag number before indexing.
 * The text overloads of the pair tests build a Numbers::Pair and forward to the pair overloads.
 * Chance draws one random number per call.
 */
#include "Engine/StoryEngine.h"

#include "Engine/Numbers.h"

#include <cmath>

// The location conditions read lCurrentLocation, not flag 38: a flag action that sets flag 38
// does not move the player.

bool StoryEngine::EvaluateLocation(qint32 lLocation) const
{
    return lCurrentLocation == lLocation;
}

bool StoryEngine::EvaluateLocationGreaterThan(qint32 lLocation) const
{
    // Strict: a location equal to lLocation is neither greater nor less.
    return lCurrentLocation > lLocation;
}

bool StoryEngine::EvaluateLocationLessThan(qint32 lLocation) const
{
    return lCurrentLocation < lLocation;
}

// The object conditions read the carried and worn marks, never the special locations.

std::optional<bool> StoryEngine::EvaluateObjectAtLocation(qint32 lObject)
{
    return StepRunner::once(QStringLiteral("EvaluateObjectAtLocation"), std::optional<bool>(), [&] {
        // checkObject runs before aObjects is indexed, so the number is validated ahead of any
        // read.
        checkObject(lObject);
        const ObjectInfo& o = aObjects[lObject];
        // Present means here, carried or worn: a carried or worn object counts whatever its stored
        // location.
        return std::optional<bool>(o.obj_location == lCurrentLocation || o.obj_carried || o.obj_worn);
    });
}

std::optional<bool> StoryEngine::EvaluateObjectCarried(qint32 lObject)
{
    return StepRunner::once(QStringLiteral("EvaluateObjectCarried"), std::optional<bool>(), [&] {
        checkObject(lObject);
        return std::optional<bool>(aObjects[lObject].obj_carried);
    });
}

std::optional<bool> StoryEngine::EvaluateObjectWorn(qint32 lObject)
{
    return StepRunner::once(QStringLiteral("EvaluateObjectWorn"), std::optional<bool>(), [&] {
        checkObject(lObject);
        return std::optional<bool>(aObjects[lObject].obj_worn);
    });
}

std::optional<bool> StoryEngine::EvaluateObjectNotWorn(qint32 lObject)
{
    return StepRunner::once(QStringLiteral("EvaluateObjectNotWorn"), std::optional<bool>(), [&] {
        checkObject(lObject);
        return std::optional<bool>(!aObjects[lObject].obj_worn);
    });
}

std::optional<bool> StoryEngine::IsObjectAt(const QString& sObject)
{
    // The text is parsed once into a pair; the pair overload does all the work.
    return IsObjectAt(Numbers::Pair(sObject));
}

std::optional<bool> StoryEngine::IsObjectAt(const Numbers::Pair& pObject)
{
    return StepRunner::once(QStringLiteral("IsObjectAt"), std::optional<bool>(), [&] {
        qint32 object = 0, location = 0;
        // A pair that cannot be read makes the condition false, not empty.
        if (!pObject.get(object, location))
            return std::optional<bool>(false);
        checkObject(object);
        return std::optional<bool>(aObjects[object].obj_location == location);
    });
}

std::optional<bool> StoryEngine::IsObjectNotAt(const QString& sObject)
{
    return IsObjectNotAt(Numbers::Pair(sObject));
}

std::optional<bool> StoryEngine::IsObjectNotAt(const Numbers::Pair& pObject)
{
    return StepRunner::once(QStringLiteral("IsObjectNotAt"), std::optional<bool>(), [&] {
        qint32 object = 0, location = 0;
        if (!pObject.get(object, location))
            return std::optional<bool>(false);
        checkObject(object);
        // Compares the stored location only; the carried and worn marks play no part here.
        return std::optional<bool>(aObjects[object].obj_location != location);
    });
}

std::optional<bool> StoryEngine::Zero(qint16 iFlag)
{
    return StepRunner::once(QStringLiteral("Zero"), std::optional<bool>(), [&] {
        checkFlag(iFlag);
        // Zero and NotZero test the flag against 0 after checkFlag has validated its number.
        return std::optional<bool>(lFlags[iFlag] == 0);
    });
}

std::optional<bool> StoryEngine::NotZero(qint16 iFlag)
{
    return StepRunner::once(QStringLiteral("NotZero"), std::optional<bool>(), [&] {
        checkFlag(iFlag);
        return std::optional<bool>(lFlags[iFlag] != 0);
    });
}

std::optional<bool> StoryEngine::IsFlagEqual(const QString& sWhichFlag)
{
    return IsFlagEqual(Numbers::Pair(sWhichFlag));
}

std::optional<bool> StoryEngine::IsFlagEqual(const Numbers::Pair& pWhichFlag)
{
    return StepRunner::once(QStringLiteral("IsFlagEqual"), std::optional<bool>(), [&] {
        qint32 flag = 0, value = 0;
        if (!pWhichFlag.get(flag, value))
            return std::optional<bool>(false);
        checkFlag(flag);
        // Example: with a pair of flag 5 and value 3 and lFlags[5] equal to 3, this gives true,
        // while IsFlagGreater and IsFlagLess, comparing strictly, both give false.
        return std::optional<bool>(lFlags[flag] == value);
    });
}

std::optional<bool> StoryEngine::IsFlagGreater(const QString& sWhichFlag)
{
    return IsFlagGreater(Numbers::Pair(sWhichFlag));
}

std::optional<bool> StoryEngine::IsFlagGreater(const Numbers::Pair& pWhichFlag)
{
    return StepRunner::once(QStringLiteral("IsFlagGreater"), std::optional<bool>(), [&] {
        qint32 flag = 0, value = 0;
        if (!pWhichFlag.get(flag, value))
            return std::optional<bool>(false);
        checkFlag(flag);
        return std::optional<bool>(lFlags[flag] > value);
    });
}

std::optional<bool> StoryEngine::IsFlagLess(const QString& sWhichFlag)
{
    return IsFlagLess(Numbers::Pair(sWhichFlag));
}

std::optional<bool> StoryEngine::IsFlagLess(const Numbers::Pair& pWhichFlag)
{
    return StepRunner::once(QStringLiteral("IsFlagLess"), std::optional<bool>(), [&] {
        qint32 flag = 0, value = 0;
        if (!pWhichFlag.get(flag, value))
            return std::optional<bool>(false);
        checkFlag(flag);
        return std::optional<bool>(lFlags[flag] < value);
    });
}

bool StoryEngine::Chance(qint16 iPerc)
{
    // One draw on every call, whatever the outcome; the roll stays a double so that an odd
    // draw cannot overflow a conversion.
    const double roll = std::floor(100.0 * m_host.random() + 1.0);
    // Example: a random value of 0.37 gives floor(37 + 1) = 38, so iPerc 38 passes and 37 fails.
    return double(iPerc) >= roll;
}
