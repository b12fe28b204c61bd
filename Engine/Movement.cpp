#include "Engine/StoryEngine.h"

#include "Common/Text.h"

#include "Common/StepRunner.h"
#include "Engine/Numbers.h"

namespace {


void checkLocation(qint32 lLocation)
{
    if (lLocation < 0 || lLocation > 255)
        Numbers::subscriptOutOfRange();
}

} // namespace

bool StoryEngine::CheckifInputIsMovement(const QString& sResponse)
{
    return guarded(QStringLiteral("CheckifInputIsMovement"), false, [&] {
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
        QString sExit = exits[lCurrentLocation];
        // Every blank-separated word of the exit text is tried as its direction word in turn.
        while (!sExit.isEmpty() && sExit.contains(u' ')) {
            const qsizetype blank = sExit.indexOf(u' ');
            const QString sDirection = trimBlanks(sExit.left(blank).toLower());
            if (sTyped == sDirection || sTyped == sDirection.left(1)) {
                const QString sRest = trimBlanks(sExit.mid(blank + 1));
                qint32 lDest = -1;
                const auto outcome = steps.attempt([&] {
                    const qsizetype next = sRest.indexOf(u' ');
                    lDest = Numbers::readLong(sRest.size() > 1 && next >= 0 ? QStringView(sRest).left(next)
                                                                            : QStringView(sRest));
                });
                if (outcome == StepRunner::Outcome::Aborted)
                    return false;
                if (outcome == StepRunner::Outcome::Done && lDest >= 0) {
                    ReDrawLocation(lDest);
                    return true;
                }
            }
            sExit = trimBlanks(sExit.mid(blank + 1));
        }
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
