/*
 * Draws a location, lists the objects seen there and prints a message. Each piece runs as a step
 * of a StepRunner. ReDrawLocation and ShowObjectsForCurrentLocation return at the first step that
 * run reports as failed, so later steps, flag settings among them, are not made.
 */
#include "Core/StoryEngine.h"

#include "Core/ErrorSteps.h"
#include "Core/Numbers.h"

namespace {
const Core::Text CRLF = u"\r\n";
}

bool StoryEngine::ReDrawLocation(std::int32_t lLocation)
{
    Core::StepRunner steps(m_host, u"ReDrawLocation");
    // The light is judged where the player stands, before any move: a lamp lying at the
    // destination does not light the way there.
    bool bDark = false;
    if (!steps.run([&] { bDark = lFlags[FLAG_DARK] != 0; }))
        return false;
    if (bDark) {
        if (!steps.run([&] { SetFlagValue(FixedFlags::AskedInDark, 1, u"-"); }))
            return false;
        bool bLight = false;
        if (!steps.run([&] { bLight = lightPresent(); }))
            return false;
        // Without light the player is not moved and Described is not set, yet the call counts as a
        // success.
        if (!bLight) {
            if (!steps.run([&] { SetFlagValue(FixedFlags::UnseenInDark, 1, u"-"); })
                || !steps.run([&] { WriteText(GetSysMsg(SystemMessages::TooDark)); }))
                return false;
            return true;
        }
    }
    bool bEntered = false;
    if (!steps.run([&] { bEntered = MoveToLocation(lLocation, true); }))
        return false;
    // Described is set only when MoveToLocation reports the location entered.
    if (bEntered && !steps.run([&] { SetFlagValue(FixedFlags::Described, 1, u"-"); }))
        return false;
    return true;
}

void StoryEngine::ShowObjectsForCurrentLocation()
{
    Core::StepRunner steps(m_host, u"ShowObjectsForCurrentLocation");
    bool bHidden = false;
    // In the dark without light nothing is listed and sObjectsHere keeps what it held before.
    if (!steps.run([&] { bHidden = lFlags[FLAG_DARK] != 0 && !lightPresent(); }) || bHidden)
        return;
    Core::Text sHeading;
    if (!steps.run([&] {
            sHeading = GetSysMsg(SystemMessages::AlsoSee);
            sObjectsHere = sHeading + CRLF + FindObjectsInLocation(lCurrentLocation) + CRLF;
        }))
        return;
    // Nothing here: not even the heading is shown.
    if (sObjectsHere == sHeading + CRLF + CRLF)
        return;
    steps.run([&] { WriteText(StripCarriageReturns(sObjectsHere, true)); });
}

Core::Text StoryEngine::GetMessage(std::int32_t lMessage)
{
    return Core::StepRunner::once(m_host, u"GetMessage", Core::Text(), [&] {
        // Only messages 0 to 255 exist; an out-of-range number throws before the watcher hears of
        // it.
        if (lMessage < 0 || lMessage > 255)
            throw VbError::subscriptOutOfRange();
        if (m_watcher)
            m_watcher->messagePrinted(lMessage);
        // Wrapped text is written with a line break added; otherwise it passes through UnWrapText
        // first.
        if (bWrapText)
            WriteText(sMessages[lMessage] + CRLF);
        else
            WriteText(UnWrapText(sMessages[lMessage]));
        return Core::Text();
    });
}
