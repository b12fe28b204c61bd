#include "Engine/StoryEngine.h"

#include "Common/Text.h"

#include "Common/StepRunner.h"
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
        // The text is read in place: [from, to) is what is left of it, trimmed after the
        // first word, so the work grows with the text's length only.
        const QStringView sExit(exits[lCurrentLocation]);
        qsizetype from = 0, to = sExit.size();
        while (from < to) {
            const qsizetype blank = sExit.indexOf(u' ', from);
            if (blank < 0 || blank >= to)
                break;
            // What follows the blank, trimmed; the right end was trimmed already after the first word.
            qsizetype restFrom = blank + 1, restTo = to;
            while (restFrom < restTo && sExit[restFrom] == u' ')
                ++restFrom;
            while (restTo > restFrom && sExit[restTo - 1] == u' ')
                --restTo;
            // The part before the first blank holds no blank: there is nothing to trim.
            if (matchesDirection(sTyped, sExit.mid(from, blank - from))) {
                const QStringView sRest = sExit.mid(restFrom, restTo - restFrom);
                qint32 lDest = -1;
                const auto outcome = steps.attempt([&] {
                    const qsizetype next = sRest.indexOf(u' ');
                    lDest = Numbers::readLong(sRest.size() > 1 && next >= 0 ? sRest.left(next) : sRest);
                });
                if (outcome == StepRunner::Outcome::Aborted)
                    return false;
                if (outcome == StepRunner::Outcome::Done && lDest >= 0) {
                    ReDrawLocation(lDest);
                    return true;
                }
            }
            from = restFrom;
            to = restTo;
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
