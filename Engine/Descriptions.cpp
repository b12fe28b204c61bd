/*
 * Draws a location, lists the objects in view and writes stored messages. Each method runs its
 * work as StepRunner steps, so a failed step can be retried or ignored, and an abort returns at
 * once.
 */
#include "Engine/StoryEngine.h"

#include "Common/StepRunner.h"
#include "Engine/Numbers.h"

namespace {
const QString CRLF = QStringLiteral("\r\n");
}

bool StoryEngine::ReDrawLocation(qint32 lLocation)
{
    StepRunner steps(QStringLiteral("ReDrawLocation"));
    // The light is judged where the player stands, before any move: a lamp lying at the
    // destination does not light the way there.
    bool bDark = false;
    // run is false only after an abort; ReDrawLocation then returns false and nothing later
    // happens.
    if (!steps.run([&] { bDark = lFlags[FLAG_DARK] != 0; }))
        return false;
    if (bDark) {
        // In the dark, flag 3 is set before the light test. Flag 4 is set only when no light is
        // found; the move is then skipped, system message 0 is written, and the method still
        // returns true.
        if (!steps.run([&] { SetFlagValue(3, 1, QStringLiteral("-")); }))
            return false;
        bool bLight = false;
        if (!steps.run([&] { bLight = lightPresent(); }))
            return false;
        if (!bLight) {
            if (!steps.run([&] { SetFlagValue(4, 1, QStringLiteral("-")); })
                || !steps.run([&] { WriteText(GetSysMsg(0)); }))
                return false;
            return true;
        }
    }
    bool bEntered = false;
    if (!steps.run([&] { bEntered = MoveToLocation(lLocation, true); }))
        return false;
    // Flag 2 is set only when MoveToLocation reports that the location was entered.
    if (bEntered && !steps.run([&] { SetFlagValue(2, 1, QStringLiteral("-")); }))
        return false;
    return true;
}

void StoryEngine::ShowObjectsForCurrentLocation()
{
    StepRunner steps(QStringLiteral("ShowObjectsForCurrentLocation"));
    bool bHidden = false;
    // In the dark without light, nothing is listed and sObjectsHere keeps its previous text.
    if (!steps.run([&] { bHidden = lFlags[FLAG_DARK] != 0 && !lightPresent(); }) || bHidden)
        return;
    QString sHeading;
    if (!steps.run([&] {
            sHeading = GetSysMsg(1);
            sObjectsHere = sHeading + CRLF + FindObjectsInLocation(lCurrentLocation) + CRLF;
        }))
        return;
    // Nothing here: not even the heading is shown.
    if (sObjectsHere == sHeading + CRLF + CRLF)
        return;
    steps.run([&] { WriteText(StripCarriageReturns(sObjectsHere, true)); });
}

QString StoryEngine::GetMessage(qint32 lMessage)
{
    return StepRunner::once(QStringLiteral("GetMessage"), QString(), [&] {
        // Only 0 to 255 are accepted; any other number fails as subscript out of range, and the
        // fallback empty text is returned.
        if (lMessage < 0 || lMessage > 255)
            throw VbError::subscriptOutOfRange();
        if (bWrapText)
            WriteText(sMessages[lMessage] + CRLF);
        else
            WriteText(UnWrapText(sMessages[lMessage]));
        // The message goes out through WriteText, so the result is empty on success as well.
        return QString();
    });
}
