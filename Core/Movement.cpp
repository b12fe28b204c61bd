#include "Core/StoryEngine.h"


#include "Core/ErrorSteps.h"
#include "Core/ExitText.h"
#include "Core/Numbers.h"

namespace {

void checkLocation(std::int32_t lLocation)
{
    if (lLocation < 0 || lLocation > 255)
        throw VbError::subscriptOutOfRange();
}

} // namespace

bool StoryEngine::CheckifInputIsMovement(const Core::Text& sResponse)
{
    return Core::StepRunner::once(m_host, u"CheckifInputIsMovement", false, [&] {
        Core::Text sWord = trimBlanks(FindVocabWordsInResponse(sResponse));
        if (sWord.size() > 4)
            sWord = sWord.left(4);
        const std::int32_t iWord = FindWordInArray(sWord);
        bool bMovement = iWord >= 1 && iWord <= 12;
        checkLocation(lCurrentLocation);
        // An exit's own direction word counts too, as stored: it need not be in the vocabulary.
        for (const auto& exits : sLocExit)
            if (trimBlanks(GetFirstWord(exits[lCurrentLocation])) == sWord)
                bMovement = true;
        return bMovement;
    });
}

bool StoryEngine::MoveToLocationExit(const Core::Text& sResponse)
{
    Core::StepRunner steps(m_host, u"MoveToLocationExit");
    const Core::Text sTyped = trimBlanks(sResponse);
    // Without a current location there are no exits to take.
    if (steps.attempt([&] { checkLocation(lCurrentLocation); }) != Core::StepRunner::Outcome::Done)
        return false;
    for (const auto& exits : sLocExit) {
        // Every blank-separated word of the exit text is tried as its direction word in turn.
        bool aborted = false, moved = false;
        ExitText::eachReading(exits[lCurrentLocation], [&](const ExitText::Reading& reading) {
            if (!ExitText::matchesDirection(sTyped, reading.direction))
                return false;
            std::int32_t lDest = -1;
            const auto outcome = steps.attempt([&] { lDest = Numbers::readLong(reading.destination); });
            if (outcome == Core::StepRunner::Outcome::Aborted)
                return aborted = true;
            if (outcome == Core::StepRunner::Outcome::Done && lDest >= 0) {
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

bool StoryEngine::MoveToLocation(std::int32_t lLocation, bool bDescribe)
{
    Core::StepRunner steps(m_host, u"MoveToLocation");
    // Outside 0 to 255 there is no location: the player stays where he is.
    if (steps.attempt([&] { checkLocation(lLocation); }) != Core::StepRunner::Outcome::Done)
        return false;
    // No description, no location: the session cannot go on (CloseDown does not return).
    if (sLocDesc[lLocation].isEmpty())
        CloseDown();
    if (bDescribe
        && !steps.run([&] { WriteText(bWrapText ? sLocDesc[lLocation] : UnWrapText(sLocDesc[lLocation])); }))
        return false;
    if (!steps.run([&] {
            lCurrentLocation = lLocation;
            SetFlagValue(FLAG_LOCATION, lLocation, u"=");
        }))
        return false;
    if (bDescribe && !steps.run([&] { ShowObjectsForCurrentLocation(); }))
        return false;
    return true;
}
