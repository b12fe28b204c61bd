#include "Engine/StoryEngine.h"

#include "Common/Text.h"

#include "Common/StepRunner.h"
#include "Engine/ExitText.h"
#include "Engine/Numbers.h"

namespace {

void checkLocation(qint32 lLocation)
{
    if (lLocation < 0 || lLocation > 255)
        throw VbError::subscriptOutOfRange();
}

} // namespace

bool StoryEngine::CheckifInputIsMovement(const QString& sResponse)
{
    return StepRunner::once(QStringLiteral("CheckifInputIsMovement"), false, [&] {
        QString sWord = trimBlanks(FindVocabWordsInResponse(sResponse));
        if (sWord.size() > 4)
            sWord = sWord.left(4);
        const qint32 iWord = FindWordInArray(sWord);
        bool bMovement = iWord >= 1 && iWord <= 12;
        checkLocation(lCurrentLocation);
        // An exit's own direction word counts too, as stored: it need not be in the vocabulary.
        for (const auto& exits : sLocExit)
            if (trimBlanks(GetFirstWord(exits[lCurrentLocation])) == sWord)
                bMovement = true;
        return bMovement;
    });
}

bool StoryEngine::MoveToLocationExit(const QString& sResponse)
{
    StepRunner steps(QStringLiteral("MoveToLocationExit"));
    const QString sTyped = trimBlanks(sResponse);
    // Without a current location there are no exits to take.
    if (steps.attempt([&] { checkLocation(lCurrentLocation); }) != StepRunner::Outcome::Done)
        return false;
    for (const auto& exits : sLocExit) {
        // Every blank-separated word of the exit text is tried as its direction word in turn.
        bool aborted = false, moved = false;
        ExitText::eachReading(exits[lCurrentLocation], [&](const ExitText::Reading& reading) {
            if (!ExitText::matchesDirection(sTyped, reading.direction))
                return false;
            qint32 lDest = -1;
            const auto outcome = steps.attempt([&] { lDest = Numbers::readLong(reading.destination); });
            if (outcome == StepRunner::Outcome::Aborted)
                return aborted = true;
            if (outcome == StepRunner::Outcome::Done && lDest >= 0) {
                ReDrawLocation(lDest);
                return moved = true;
            }
            return false;
        });
        if (aborted)
            return false;
        if (moved)
            return true;
    }
    return false;
}

bool StoryEngine::MoveToLocation(qint32 lLocation, bool bDescribe)
{
    StepRunner steps(QStringLiteral("MoveToLocation"));
    // Outside 0 to 255 there is no location: the player stays where he is.
    if (steps.attempt([&] { checkLocation(lLocation); }) != StepRunner::Outcome::Done)
        return false;
    // No description, no location: the session cannot go on (CloseDown does not return).
    if (sLocDesc[lLocation].isEmpty())
        CloseDown();
    if (bDescribe
        && !steps.run([&] { WriteText(bWrapText ? sLocDesc[lLocation] : UnWrapText(sLocDesc[lLocation])); }))
        return false;
    if (!steps.run([&] {
            lCurrentLocation = lLocation;
            SetFlagValue(FLAG_LOCATION, lLocation, QStringLiteral("="));
        }))
        return false;
    if (bDescribe && !steps.run([&] { ShowObjectsForCurrentLocation(); }))
        return false;
    return true;
}
