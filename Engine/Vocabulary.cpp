#include "Engine/StoryEngine.h"

#include "Common/Text.h"

#include "Common/StepRunner.h"
#include "Engine/Numbers.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace {

// An entry's number: the leading number of its text up to and including the first blank.
// Outside 32 bits it is error 6.
qint32 entryNumber(const QString& entry)
{
    const qsizetype blank = entry.indexOf(u' ');
    return Numbers::readLong(blank < 0 ? QStringView(entry) : QStringView(entry).left(blank + 1));
}

// An entry's word: everything behind the first blank, blanks trimmed. A view, so that a
// look-up, run for every word of every line, copies nothing.
QStringView entryWord(const QString& entry)
{
    const qsizetype blank = entry.indexOf(u' ');
    return blank < 0 ? QStringView() : trimmedBlanks(QStringView(entry).mid(blank + 1));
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
                throw VbError::subscriptOutOfRange();
        }) != StepRunner::Outcome::Done)
        return QString();
    for (int i = iStart; i < int(sVocab.size()); ++i) {
        qint32 number = 0;
        const StepRunner::Outcome outcome = steps.attempt([&] { number = entryNumber(sVocab[i]); });
        if (outcome == StepRunner::Outcome::Aborted)
            return QString();
        if (outcome == StepRunner::Outcome::Done && number == sWordID) {
            iStart = i;
            return entryWord(sVocab[i]).toString();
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
    // Every word counts, however many the line holds: a long line is no error. The first
    // word ends at the first blank (empty when the line begins with one); after it, runs of
    // blanks separate like one blank. The words are read in place, one after another, so a
    // line of many words copies none of them.
    const QStringView line(sResponse);
    const qsizetype firstBlank = line.indexOf(u' ');
    const QStringView first = trimmedBlanks(firstBlank < 0 ? line : line.left(firstBlank));
    const QStringView rest = firstBlank < 0 ? QStringView() : trimmedBlanks(line.mid(firstBlank + 1));

    // Each word is looked up once per line. A word that no entry holds finds nothing and
    // reports nothing, so past a few look-ups the words that entries hold are gathered once
    // and only those are looked up: a line of many words costs no more than its length, and
    // a short line gathers nothing.
    constexpr int DirectLookUps = 4;
    QSet<QStringView> entryWords;
    bool gathered = false;
    QHash<QStringView, qint32> lookedUp;
    const auto number = [&](QStringView four) {
        auto it = lookedUp.constFind(four);
        if (it != lookedUp.constEnd())
            return *it;
        if (!gathered && lookedUp.size() >= DirectLookUps) {
            entryWords.reserve(qsizetype(sVocab.size()));
            for (const QString& entry : sVocab)
                entryWords.insert(entryWord(entry));
            gathered = true;
        }
        if (gathered && !entryWords.contains(four))
            return qint32(-1);
        return *lookedUp.insert(four, FindWordInArray(four.toString()));
    };

    QString known;
    int count = 0;
    const auto take = [&](QStringView word) {
        const QStringView four = word.left(4);
        if (number(four) > 0) {
            ++count;
            known += four;
            known += u' ';
        }
    };
    QStringView second;
    bool hasSecond = false;
    if (!line.isEmpty())
        take(first);
    for (const QStringView word : rest.tokenize(u' ', Qt::SkipEmptyParts)) {
        if (!hasSecond) {
            second = word;
            hasSecond = true;
        }
        take(word);
    }
    if (count == 0)
        return trimBlanks(line);
    if (count == 1)
        return trimBlanks(known) + u' ' + second.toString();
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
