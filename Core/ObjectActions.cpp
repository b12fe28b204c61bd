#include "Core/StoryEngine.h"

#include "Core/Numbers.h"

// The object actions move objects between locations, the player's hands and body. Each one
// checks its object numbers before it changes anything, so Retry in the error box can only
// repeat a check, never a half-done move. Flag 1 is counted, never recounted.

namespace {

const Core::Text Plus = u"+";
const Core::Text Minus = u"-";

// An object laid somewhere: neither carried nor worn.
void putAt(ObjectInfo& o, std::int32_t location)
{
    o.obj_location = location;
    o.obj_carried = false;
    o.obj_worn = false;
}

// An object in the player's hands.
void takeInHand(ObjectInfo& o)
{
    o.obj_location = StoryEngine::Carried;
    o.obj_carried = true;
    o.obj_worn = false;
}

// The object of "autog" and "autod": named by the typed word, else by a word of the noun's number.
std::int32_t autoObject(const StoryEngine& e, const Core::Text& sObject, std::int16_t WordID2)
{
    const std::int32_t n = e.FindObjectsByName(sObject.left(4));
    return n == -1 ? e.GetObjectWordID(WordID2) : n;
}

} // namespace

std::optional<bool> StoryEngine::DestroyObject(std::int32_t lObject)
{
    return Core::StepRunner::once(m_host, u"DestroyObject", std::optional<bool>(), [&] {
        checkObject(lObject);
        putAt(aObjects[lObject], NotCreated);
        return std::optional<bool>(true);
    });
}

std::optional<bool> StoryEngine::CreateObject(std::int32_t lObject)
{
    return Core::StepRunner::once(m_host, u"CreateObject", std::optional<bool>(), [&] {
        checkObject(lObject);
        putAt(aObjects[lObject], lCurrentLocation);
        return std::optional<bool>(true);
    });
}

std::optional<bool> StoryEngine::GetObject(std::int32_t lObject)
{
    return Core::StepRunner::once(m_host, u"GetObject", std::optional<bool>(), [&] {
        checkObject(lObject);
        if (aObjects[lObject].obj_carried) {
            WriteText(GetSysMsg(SystemMessages::AlreadyHave));
            return std::optional<bool>(false);
        }
        if (!EvaluateObjectAtLocation(lObject).value_or(false)) {
            WriteText(GetSysMsg(SystemMessages::NotHere));
            return std::optional<bool>(false);
        }
        if (!CanUserCarryObject(lObject)) {
            WriteText(GetSysMsg(SystemMessages::HandsFull));
            return std::optional<bool>(false);
        }
        DestroyObject(lObject);
        SetFlagValue(FLAG_CARRIED, 1, Plus);
        aObjects[lObject].obj_carried = true;
        aObjects[lObject].obj_location = Carried;
        return std::optional<bool>(true);
    });
}

std::optional<bool> StoryEngine::DropObject(std::int32_t lObject)
{
    return Core::StepRunner::once(m_host, u"DropObject", std::optional<bool>(), [&] {
        checkObject(lObject);
        const ObjectInfo& o = aObjects[lObject];
        if (!o.obj_carried) {
            WriteText(GetSysMsg(SystemMessages::DontHave));
            return std::optional<bool>(false);
        }
        if (o.obj_worn) {
            // A worn object comes off into the hands first, which needs a free hand.
            if (!CanUserCarryObject(lObject)) {
                WriteText(GetSysMsg(SystemMessages::HandsFull));
                return std::optional<bool>(false);
            }
            RemoveObject(lObject);
            SetFlagValue(FLAG_CARRIED, 1, Minus);
        }
        CreateObject(lObject);
        SetFlagValue(FLAG_CARRIED, 1, Minus);
        return std::optional<bool>(true);
    });
}

std::optional<bool> StoryEngine::WearObject(std::int32_t lObject)
{
    return Core::StepRunner::once(m_host, u"WearObject", std::optional<bool>(), [&] {
        checkObject(lObject);
        ObjectInfo& o = aObjects[lObject];
        if (!o.obj_carried) {
            WriteText(GetSysMsg(SystemMessages::DontHave));
            return std::optional<bool>(false);
        }
        if (o.obj_worn) {
            WriteText(GetSysMsg(SystemMessages::AlreadyWearing));
            return std::optional<bool>(false);
        }
        // The carried mark stays: a worn object counts as carried too.
        o.obj_worn = true;
        o.obj_location = Worn;
        SetFlagValue(FLAG_CARRIED, 1, Minus);
        return std::optional<bool>(true);
    });
}

std::optional<bool> StoryEngine::RemoveObject(std::int32_t lObject)
{
    return Core::StepRunner::once(m_host, u"RemoveObject", std::optional<bool>(), [&] {
        checkObject(lObject);
        ObjectInfo& o = aObjects[lObject];
        if (!o.obj_worn) {
            WriteText(GetSysMsg(SystemMessages::NotWearing));
            return std::optional<bool>(false);
        }
        if (!CanUserCarryObject(lObject)) {
            WriteText(GetSysMsg(SystemMessages::HandsFull));
            return std::optional<bool>(false);
        }
        takeInHand(o);
        SetFlagValue(FLAG_CARRIED, 1, Plus);
        return std::optional<bool>(true);
    });
}

std::optional<bool> StoryEngine::AutoGet(const Core::Text& sObject, std::int16_t WordID1, std::int16_t WordID2)
{
    (void)WordID1;
    const std::int32_t n = autoObject(*this, sObject, WordID2);
    if (n == NotCreated)
        return false;
    return GetObject(n);
}

std::optional<bool> StoryEngine::AutoDrop(const Core::Text& sObject, std::int16_t WordID1, std::int16_t WordID2)
{
    (void)WordID1;
    const std::int32_t n = autoObject(*this, sObject, WordID2);
    if (n == NotCreated)
        return false;
    return DropObject(n);
}

void StoryEngine::DropAll()
{
    for (ObjectInfo& o : aObjects) {
        // Carried, worn, or both: dropped once, counted once.
        if (o.obj_carried || o.obj_worn) {
            putAt(o, lCurrentLocation);
            SetFlagValue(FLAG_CARRIED, 1, Minus);
        }
    }
    WriteText(u"All objects dropped");
}

void StoryEngine::TakeAll()
{
    for (ObjectInfo& o : aObjects) {
        // A record without a description is an object number the adventure does not use.
        if (o.obj_location != lCurrentLocation || o.obj_desc.isEmpty())
            continue;
        takeInHand(o);
        SetFlagValue(FLAG_CARRIED, 1, Plus);
    }
    WriteText(u"All objects taken");
}

std::optional<bool> StoryEngine::SwapObjects(const Core::Text& sObjectsToSwap)
{
    return SwapObjects(Numbers::Pair(sObjectsToSwap));
}

std::optional<bool> StoryEngine::SwapObjects(const Numbers::Pair& pObjectsToSwap)
{
    return Core::StepRunner::once(m_host, u"SwapObjects", std::optional<bool>(), [&] {
        std::int32_t a = 0, b = 0;
        if (!pObjectsToSwap.get(a, b))
            return std::optional<bool>(false);
        checkObject(a);
        checkObject(b);
        // Each object takes the other's place together with its marks, so an object that
        // lands in the hands or on the body is also carried or worn, and flag 1 still counts
        // what is carried.
        ObjectInfo& x = aObjects[a];
        ObjectInfo& y = aObjects[b];
        std::swap(x.obj_location, y.obj_location);
        std::swap(x.obj_carried, y.obj_carried);
        std::swap(x.obj_worn, y.obj_worn);
        return std::optional<bool>(true);
    });
}

std::optional<bool> StoryEngine::PlaceObject(const Core::Text& sObjectToPlaceWhere)
{
    return PlaceObject(Numbers::Pair(sObjectToPlaceWhere));
}

std::optional<bool> StoryEngine::PlaceObject(const Numbers::Pair& pObjectToPlaceWhere)
{
    return Core::StepRunner::once(m_host, u"PlaceObject", std::optional<bool>(), [&] {
        std::int32_t o = 0, l = 0;
        if (!pObjectToPlaceWhere.get(o, l))
            return std::optional<bool>(false);
        checkObject(o);
        aObjects[o].obj_location = l;
        return std::optional<bool>(true);
    });
}

bool StoryEngine::CanUserCarryObject(std::int32_t lObject) const
{
    (void)lObject;
    return lFlags[FLAG_CARRIED] < lFlags[FLAG_CARRY_LIMIT];
}

std::int32_t StoryEngine::FindObjectsByName(const Core::Text& oName) const
{
    if (oName.isEmpty())
        return -1;
    for (const ObjectInfo& o : aObjects)
        if (o.obj_name == oName)
            return o.obj_id;
    return -1;
}

std::int32_t StoryEngine::GetObjectWordID(std::int16_t WordID) const
{
    std::int32_t found = NotCreated;
    // Every synonym of the word in vocabulary order; the last one that names an object wins.
    for (int start = 0; start < int(sVocab.size()); ++start) {
        const Core::Text text = FindWordIDInArray(WordID, start);
        if (text.isEmpty())
            break;
        const std::int32_t n = FindObjectsByName(text);
        if (n >= 0)
            found = n;
    }
    return found;
}
