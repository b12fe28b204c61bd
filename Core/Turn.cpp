#include "Core/StoryEngine.h"


#include "Core/ErrorSteps.h"

namespace {


} // namespace

void StoryEngine::ProcessRequest(Core::Text sResponse)
{
    Core::StepRunner steps(m_host, u"ProcessRequest");
    bool bMovement = false;
    bool bEvent = false;
    bool bStatus = false;
    Core::Text sLower;

    // Every turn ends the same way: the input line emptied, then the next prompt.
    const auto endTurn = [&] {
        if (steps.run([&] { m_host.setInputText(Core::Text()); }))
            steps.run([&] { GetNextInput(); });
    };

    // The per-turn counters.
    if (!steps.run([&] { SetFlagValue(FLAG_TURNS, 1, u"+"); }))
        return;
    for (std::int16_t flag = FixedFlags::FirstTurnCountdown; flag <= FixedFlags::LastTurnCountdown; ++flag)
        if (!steps.run([&] { SetFlagValue(flag, 1, u"-"); }))
            return;
    if (!steps.run([&] {
            if (lFlags[FLAG_DARK] != 0)
                return;
            SetFlagValue(FixedFlags::LitCountdown, 1, u"-");
            if (!EvaluateObjectAtLocation(0).value_or(false))
                SetFlagValue(FixedFlags::NoLightCountdown, 1, u"-");
        }))
        return;

    // The line reduced to its known words; an empty line is the wildcard word.
    if (!steps.run([&] {
            if (sResponse.isEmpty() || sResponse == u"\r\n")
                sResponse = u"_";
        }))
        return;
    if (!steps.run([&] {
            if (sResponse.size() > 1)
                sResponse = trimBlanks(FindVocabWordsInResponse(sResponse));
        }))
        return;

    // Movement comes first: a line that matches an exit moves, whatever else it could mean.
    if (!steps.run([&] { bMovement = CheckifInputIsMovement(sResponse.toLower()); }))
        return;
    bool bMoved = false;
    if (!steps.run([&] { bMoved = bMovement && MoveToLocationExit(sResponse); }))
        return;
    if (bMoved) {
        if (steps.run([&] { ProcessStatusTable(); }))
            endTurn();
        return;
    }

    // The redescribe and inventory shortcuts.
    sLower = sResponse.toLower();
    if (isRedescribe(sLower)) {
        if (steps.run([&] { ReDrawLocation(lCurrentLocation); }) && steps.run([&] { ProcessStatusTable(); }))
            endTurn();
        return;
    }
    if (isInventory(sLower)) {
        if (steps.run([&] { DisplayInventory(); }) && steps.run([&] { ProcessStatusTable(); }))
            endTurn();
        return;
    }

    // The event table, then the verb with the wildcard noun. The walk rewrites the line, so
    // a one-word line comes back as "word _" and its retry walks the same entries again.
    if (!steps.run([&] { bEvent = ProcessEvent(sResponse, 0); }))
        return;
    if (!steps.run([&] {
            if (!bEvent) {
                Core::Text sRetry = GetFirstWord(sResponse) + u" _";
                bEvent = ProcessEvent(sRetry, 0);
            }
        }))
        return;
    if (!steps.run([&] { bStatus = ProcessStatusTable(); }))
        return;

    // The fallback reply, when neither table answered and no object action replied itself.
    if (!bEvent && !bStatus) {
        if (!steps.run([&] {
                int iMsg = -1;
                if (WordinVocab(sResponse) && !bActionReplied)
                    iMsg = bMovement ? SystemMessages::CantGo : SystemMessages::CantDo;
                else if (!bActionReplied)
                    iMsg = SystemMessages::NotUnderstood;
                if (iMsg >= 0)
                    WriteText(GetSysMsg(iMsg));
            }))
            return;
    }

    bActionReplied = false;
    endTurn();
}

bool StoryEngine::ProcessStatusTable()
{
    return Core::StepRunner::once(m_host, u"ProcessStatusTable", false, [&] {
        if (bGameOver || bQuitting)
            return true;
        Core::Text sNone;
        return ProcessEvent(sNone, 1);
    });
}

bool StoryEngine::isRedescribe(const Core::Text& sLower)
{
    return sLower == u"r" || sLower.left(4) == u"rede" || sLower == u"k";
}

bool StoryEngine::isInventory(const Core::Text& sLower)
{
    return sLower == u"i";
}
