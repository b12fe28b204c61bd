#include "Engine/StoryEngine.h"

#include "Common/Text.h"

#include "Common/StepRunner.h"
#include "Engine/Numbers.h"

#include <QStringList>

namespace {


// An entry's number: the leading number of its text up to and including the first blank.
// Outside 32 bits it is error 6.
qint32 entryNumber(const QString& entry)
{
    const qsizetype blank = entry.indexOf(u' ');
    return Numbers::readLong(blank < 0 ? QStringView(entry) : QStringView(entry).left(blank + 1));
}

// An entry's word: everything behind the first blank, blanks trimmed.
QString entryWord(const QString& entry)
{
    const qsizetype blank = entry.indexOf(u' ');
    return blank < 0 ? QString() : trimBlanks(QStringView(entry).mid(blank + 1));
}

} // namespace

qint32 StoryEngine::FindWordInArray(const QString& sWordToFind) const
{
    // Each entry is a step of its own: an entry whose number cannot be read is reported, and
    // Ignore goes on with the next entry.
    StepRunner steps(QStringLiteral("FindWordInArray"));
    for (const QString& entry : sVocab) {
        if (entryWord(entry) != sWordToFind)
            continue;
        qint32 number = 0;
        const StepRunner::Outcome outcome = steps.attempt([&] { number = entryNumber(entry); });
        if (outcome == StepRunner::Outcome::Done)
            return number;
        if (outcome == StepRunner::Outcome::Aborted)
            return -1;
    }
    return -1;
}

qint32 StoryEngine::GetOtherWords(const QString& sWord) const
{
    const qint32 number = FindWordInArray(sWord);
    return number > 0 ? number : qint32(WildcardWord);
}

QString StoryEngine::FindWordIDInArray(qint32 sWordID, int& iStart) const
{
    StepRunner steps(QStringLiteral("FindWordIDInArray"));
    if (steps.attempt([&] {
            if (iStart < 0)
                Numbers::subscriptOutOfRange();
        }) != StepRunner::Outcome::Done)
        return QString();
    for (int i = iStart; i < int(sVocab.size()); ++i) {
        qint32 number = 0;
        const StepRunner::Outcome outcome = steps.attempt([&] { number = entryNumber(sVocab[i]); });
        if (outcome == StepRunner::Outcome::Aborted)
            return QString();
        if (outcome == StepRunner::Outcome::Done && number == sWordID) {
            iStart = i;
            return entryWord(sVocab[i]);
        }
    }
    return QString();
}

QString StoryEngine::GetFirstWord(const QString& sText)
{
    const qsizetype blank = sText.indexOf(u' ');
    return blank < 0 ? QString() : trimBlanks(QStringView(sText).left(blank));
}

QString StoryEngine::FindVocabWordsInResponse(const QString& sResponse)
{
    // The split keeps every word, however many the line holds: a long line is no error.
    QStringList words;
    const QStringView line(sResponse);
    const qsizetype firstBlank = line.indexOf(u' ');
    if (!line.isEmpty()) {
        if (firstBlank < 0) {
            words << trimBlanks(line);
        } else {
            // The first word ends at the first blank (empty when the line begins with one);
            // after it, runs of blanks separate like one blank.
            words << trimBlanks(line.left(firstBlank));
            const QString rest = trimBlanks(line.mid(firstBlank + 1));
            for (const QStringView w : QStringView(rest).split(u' ', Qt::SkipEmptyParts))
                words << w.toString();
        }
    }

    QString known;
    int count = 0;
    for (const QString& word : words) {
        const QString four = word.left(4);
        if (FindWordInArray(four) > 0) {
            ++count;
            known += four + u' ';
        }
    }
    if (count == 0)
        return trimBlanks(line);
    if (count == 1)
        return trimBlanks(known) + u' ' + (words.size() > 1 ? words[1] : QString());
    return trimBlanks(known);
}

bool StoryEngine::WordinVocab(const QString& sWords) const
{
    const qsizetype blank = sWords.indexOf(u' ');
    QString first, second;
    if (blank >= 0) {
        first = trimBlanks(QStringView(sWords).left(blank));
        second = trimBlanks(QStringView(sWords).mid(blank + 1));
    } else {
        first = trimBlanks(sWords);
    }
    // The wildcard is no known word here.
    const auto known = [this](const QString& word) {
        return !word.isEmpty() && word != QStringLiteral("_") && FindWordInArray(word) > 0;
    };
    return known(first) || known(second);
}
