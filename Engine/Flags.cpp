/*
 * Changes entries of the flag table lFlags for the action steps. Each text entry point parses its
 * token once, into a Numbers::Pair ("flag-value") or a Numbers::Whole (a flag number alone), and
 * passes it to the typed overload. The typed overload does its work inside StepRunner::once under
 * its own step name. SetFlagValue is the numeric form that takes an operator text; the loader and
 * the movement code call it directly.
 */
#include "Engine/StoryEngine.h"

#include "Engine/Numbers.h"

// Every write below computes its new value before it stores it: a failing step (a flag
// number out of range, a sum that does not fit 32 bits) leaves the flag table as it was.

std::optional<bool> StoryEngine::SetFlag(const QString& sWhichFlag)
{
    return SetFlag(Numbers::Pair(sWhichFlag));
}

std::optional<bool> StoryEngine::SetFlag(const Numbers::Pair& pWhichFlag)
{
    return StepRunner::once(QStringLiteral("SetFlag"), std::optional<bool>(), [&] {
        qint32 flag = 0, value = 0;
        // Pair::get answers false for a token with no "-", so "7" returns false and the table is
        // not touched. A number past 32 bits throws error 6 here, before any index is used.
        if (!pWhichFlag.get(flag, value))
            return std::optional<bool>(false);
        checkFlag(flag);
        // For example, "3-5" stores 5 in flag 3, whatever flag 3 held before.
        lFlags[flag] = value;
        return std::optional<bool>(true);
    });
}

std::optional<bool> StoryEngine::MinusFlag(const QString& sWhichFlag)
{
    return MinusFlag(Numbers::Pair(sWhichFlag));
}

std::optional<bool> StoryEngine::MinusFlag(const Numbers::Pair& pWhichFlag)
{
    return StepRunner::once(QStringLiteral("MinusFlag"), std::optional<bool>(), [&] {
        qint32 flag = 0, value = 0;
        if (!pWhichFlag.get(flag, value))
            return std::optional<bool>(false);
        checkFlag(flag);
        // Only a flag above 0 is taken down; the result itself may go below 0.
        if (lFlags[flag] > 0)
            lFlags[flag] = Numbers::subtract(lFlags[flag], value);
        return std::optional<bool>(true);
    });
}

std::optional<bool> StoryEngine::PlusFlag(const QString& sWhichFlag)
{
    return PlusFlag(Numbers::Pair(sWhichFlag));
}

std::optional<bool> StoryEngine::PlusFlag(const Numbers::Pair& pWhichFlag)
{
    return StepRunner::once(QStringLiteral("PlusFlag"), std::optional<bool>(), [&] {
        qint32 flag = 0, value = 0;
        if (!pWhichFlag.get(flag, value))
            return std::optional<bool>(false);
        checkFlag(flag);
        // For example, a flag at 2147483647 plus 1 throws error 6 from Numbers::add, so the flag
        // keeps its value.
        lFlags[flag] = Numbers::add(lFlags[flag], value);
        return std::optional<bool>(true);
    });
}

std::optional<bool> StoryEngine::ClearFlag(const QString& sWhichFlag)
{
    return ClearFlag(Numbers::Whole(sWhichFlag));
}

std::optional<bool> StoryEngine::ClearFlag(const Numbers::Whole& wWhichFlag)
{
    return StepRunner::once(QStringLiteral("ClearFlag"), std::optional<bool>(), [&] {
        // Whole::get throws error 6 only at this point, for a token whose number did not fit 32
        // bits.
        const qint32 flag = wWhichFlag.get();
        checkFlag(flag);
        lFlags[flag] = 0;
        return std::optional<bool>(true);
    });
}

std::optional<bool> StoryEngine::SetFlag255(const QString& sWhichFlag)
{
    return SetFlag255(Numbers::Whole(sWhichFlag));
}

std::optional<bool> StoryEngine::SetFlag255(const Numbers::Whole& wWhichFlag)
{
    return StepRunner::once(QStringLiteral("SetFlag255"), std::optional<bool>(), [&] {
        const qint32 flag = wWhichFlag.get();
        checkFlag(flag);
        lFlags[flag] = 255;
        return std::optional<bool>(true);
    });
}

void StoryEngine::SetFlagValue(qint16 iFlag, qint32 lValue, const QString& sOper)
{
    StepRunner::once(QStringLiteral("SetFlagValue"), [&] {
        checkFlag(iFlag);
        // These are three separate tests, not a chain, and any operator other than "+", "-" or "="
        // changes nothing.
        if (sOper == QStringLiteral("+"))
            lFlags[iFlag] = Numbers::add(lFlags[iFlag], lValue);
        // A count-down stops at 0: a flag at 0 or below is never taken further.
        if (sOper == QStringLiteral("-") && lFlags[iFlag] > 0)
            lFlags[iFlag] = Numbers::subtract(lFlags[iFlag], lValue);
        if (sOper == QStringLiteral("="))
            lFlags[iFlag] = lValue;
    });
}
