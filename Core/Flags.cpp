#include "Core/StoryEngine.h"

#include "Core/Numbers.h"

// Every write below computes its new value before it stores it: a failing step (a flag
// number out of range, a sum that does not fit 32 bits) leaves the flag table as it was.

std::optional<bool> StoryEngine::SetFlag(const Core::Text& sWhichFlag)
{
    return SetFlag(Numbers::Pair(sWhichFlag));
}

std::optional<bool> StoryEngine::SetFlag(const Numbers::Pair& pWhichFlag)
{
    return leaf(u"SetFlag", [&] { return setFlagTo(pWhichFlag); });
}

bool StoryEngine::setFlagTo(const Numbers::Pair& pWhichFlag)
{
    std::int32_t flag = 0, value = 0;
    if (!pWhichFlag.get(flag, value))
        return false;
    checkFlag(flag);
    lFlags[flag] = value;
    return true;
}

std::optional<bool> StoryEngine::MinusFlag(const Core::Text& sWhichFlag)
{
    return MinusFlag(Numbers::Pair(sWhichFlag));
}

std::optional<bool> StoryEngine::MinusFlag(const Numbers::Pair& pWhichFlag)
{
    return leaf(u"MinusFlag", [&] { return takeFromFlag(pWhichFlag); });
}

bool StoryEngine::takeFromFlag(const Numbers::Pair& pWhichFlag)
{
    std::int32_t flag = 0, value = 0;
    if (!pWhichFlag.get(flag, value))
        return false;
    checkFlag(flag);
    // Only a flag above 0 is taken down; the result itself may go below 0.
    if (lFlags[flag] > 0)
        lFlags[flag] = Numbers::subtract(lFlags[flag], value);
    return true;
}

std::optional<bool> StoryEngine::PlusFlag(const Core::Text& sWhichFlag)
{
    return PlusFlag(Numbers::Pair(sWhichFlag));
}

std::optional<bool> StoryEngine::PlusFlag(const Numbers::Pair& pWhichFlag)
{
    return leaf(u"PlusFlag", [&] { return addToFlag(pWhichFlag); });
}

bool StoryEngine::addToFlag(const Numbers::Pair& pWhichFlag)
{
    std::int32_t flag = 0, value = 0;
    if (!pWhichFlag.get(flag, value))
        return false;
    checkFlag(flag);
    lFlags[flag] = Numbers::add(lFlags[flag], value);
    return true;
}

std::optional<bool> StoryEngine::ClearFlag(const Core::Text& sWhichFlag)
{
    return ClearFlag(Numbers::Whole(sWhichFlag));
}

std::optional<bool> StoryEngine::ClearFlag(const Numbers::Whole& wWhichFlag)
{
    return leaf(u"ClearFlag", [&] { return clearFlag(wWhichFlag); });
}

bool StoryEngine::clearFlag(const Numbers::Whole& wWhichFlag)
{
    const std::int32_t flag = wWhichFlag.get();
    checkFlag(flag);
    lFlags[flag] = 0;
    return true;
}

std::optional<bool> StoryEngine::SetFlag255(const Core::Text& sWhichFlag)
{
    return SetFlag255(Numbers::Whole(sWhichFlag));
}

std::optional<bool> StoryEngine::SetFlag255(const Numbers::Whole& wWhichFlag)
{
    return leaf(u"SetFlag255", [&] { return setFlagTo255(wWhichFlag); });
}

bool StoryEngine::setFlagTo255(const Numbers::Whole& wWhichFlag)
{
    const std::int32_t flag = wWhichFlag.get();
    checkFlag(flag);
    lFlags[flag] = 255;
    return true;
}

void StoryEngine::SetFlagValue(std::int16_t iFlag, std::int32_t lValue, const Core::Text& sOper)
{
    Core::StepRunner::once(m_host, u"SetFlagValue", [&] {
        checkFlag(iFlag);
        if (sOper == u"+")
            lFlags[iFlag] = Numbers::add(lFlags[iFlag], lValue);
        // A count-down stops at 0: a flag at 0 or below is never taken further.
        if (sOper == u"-" && lFlags[iFlag] > 0)
            lFlags[iFlag] = Numbers::subtract(lFlags[iFlag], lValue);
        if (sOper == u"=")
            lFlags[iFlag] = lValue;
    });
}
