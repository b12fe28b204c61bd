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

QChar asciiLower(QChar c)
{
    return c >= u'A' && c <= u'Z' ? QChar(c.unicode() + (u'a' - u'A')) : c;
}

// The typed text against a direction word lower-cased: the whole word, or its first
// character. A word of plain letters is compared in place, since exit texts can hold very
// many words; any other word is lower-cased in full.
bool matchesDirection(QStringView typed, QStringView word)
{
    for (const QChar c : word) {
        if (c.unicode() >= 0x80) {
            const QString lower = word.toString().toLower();
            return typed == lower || typed == QStringView(lower).left(1);
        }
    }
    if (typed.size() == word.size()) {
        qsizetype i = 0;
        while (i < word.size() && typed[i] == asciiLower(word[i]))
            ++i;
        if (i == word.size())
            return true;
    }
    return typed.size() == 1 && !word.isEmpty() && typed[0] == asciiLower(word[0]);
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
            if (!matchesDirection(sTyped, reading.direction))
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
