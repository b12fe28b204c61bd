#include "Core/StoryEngine.h"


#include "Core/ErrorSteps.h"
#include "Core/Numbers.h"

#include <unordered_map>
#include <unordered_set>


namespace {

// An entry's number: the leading number of its text up to and including the first blank.
// Outside 32 bits it is error 6.
std::int32_t entryNumber(const Core::Text& entry)
{
    const Core::Size blank = entry.indexOf(u' ');
    return Numbers::readLong(blank < 0 ? Core::TextView(entry) : Core::TextView(entry).left(blank + 1));
}

// An entry's word: everything behind the first blank, blanks trimmed. A view, so that a
// look-up, run for every word of every line, copies nothing.
Core::TextView entryWord(const Core::Text& entry)
{
    const Core::Size blank = entry.indexOf(u' ');
    return blank < 0 ? Core::TextView() : trimmedBlanks(Core::TextView(entry).mid(blank + 1));
}

} // namespace

std::int32_t StoryEngine::FindWordInArray(const Core::Text& sWordToFind) const
{
    // Each entry is a step of its own: an entry whose number cannot be read is reported, and
    // Ignore goes on with the next entry.
    Core::StepRunner steps(m_host, u"FindWordInArray");
    for (const Core::Text& entry : sVocab) {
        if (entryWord(entry) != sWordToFind)
            continue;
        std::int32_t number = 0;
        const Core::StepRunner::Outcome outcome = steps.attempt([&] { number = entryNumber(entry); });
        if (outcome == Core::StepRunner::Outcome::Done)
            return number;
        if (outcome == Core::StepRunner::Outcome::Aborted)
            return -1;
    }
    return -1;
}

std::int32_t StoryEngine::GetOtherWords(const Core::Text& sWord) const
{
    const std::int32_t number = FindWordInArray(sWord);
    return number > 0 ? number : std::int32_t(WildcardWord);
}

Core::Text StoryEngine::FindWordIDInArray(std::int32_t sWordID, int& iStart) const
{
    Core::StepRunner steps(m_host, u"FindWordIDInArray");
    if (steps.attempt([&] {
            if (iStart < 0)
                throw VbError::subscriptOutOfRange();
        }) != Core::StepRunner::Outcome::Done)
        return Core::Text();
    for (int i = iStart; i < int(sVocab.size()); ++i) {
        std::int32_t number = 0;
        const Core::StepRunner::Outcome outcome = steps.attempt([&] { number = entryNumber(sVocab[i]); });
        if (outcome == Core::StepRunner::Outcome::Aborted)
            return Core::Text();
        if (outcome == Core::StepRunner::Outcome::Done && number == sWordID) {
            iStart = i;
            return entryWord(sVocab[i]).toString();
        }
    }
    return Core::Text();
}

Core::Text StoryEngine::GetFirstWord(const Core::Text& sText)
{
    const Core::Size blank = sText.indexOf(u' ');
    return blank < 0 ? Core::Text() : trimBlanks(Core::TextView(sText).left(blank));
}

Core::Text StoryEngine::FindVocabWordsInResponse(const Core::Text& sResponse)
{
    // Every word counts, however many the line holds: a long line is no error. The first
    // word ends at the first blank (empty when the line begins with one); after it, runs of
    // blanks separate like one blank. The words are read in place, one after another, so a
    // line of many words copies none of them.
    const Core::TextView line(sResponse);
    const Core::Size firstBlank = line.indexOf(u' ');
    const Core::TextView first = trimmedBlanks(firstBlank < 0 ? line : line.left(firstBlank));
    const Core::TextView rest = firstBlank < 0 ? Core::TextView() : trimmedBlanks(line.mid(firstBlank + 1));

    // Each word is looked up once per line. A word that no entry holds finds nothing and
    // reports nothing, so past a few look-ups the words that entries hold are gathered once
    // and only those are looked up: a line of many words costs no more than its length, and
    // a short line gathers nothing.
    constexpr int DirectLookUps = 4;
    std::unordered_set<Core::TextView> entryWords;
    bool gathered = false;
    std::unordered_map<Core::TextView, std::int32_t> lookedUp;
    const auto number = [&](Core::TextView four) {
        auto it = lookedUp.find(four);
        if (it != lookedUp.end())
            return it->second;
        if (!gathered && lookedUp.size() >= DirectLookUps) {
            entryWords.reserve(sVocab.size());
            for (const Core::Text& entry : sVocab)
                entryWords.insert(entryWord(entry));
            gathered = true;
        }
        if (gathered && entryWords.find(four) == entryWords.end())
            return std::int32_t(-1);
        const std::int32_t found = FindWordInArray(four.toString());
        lookedUp.emplace(four, found);
        return found;
    };

    Core::Text known;
    int count = 0;
    const auto take = [&](Core::TextView word) {
        const Core::TextView four = word.left(4);
        if (number(four) > 0) {
            ++count;
            known += four;
            known += u' ';
        }
    };
    Core::TextView second;
    bool hasSecond = false;
    if (!line.isEmpty())
        take(first);
    for (const Core::TextView word : rest.tokenize(u' ')) {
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

bool StoryEngine::WordinVocab(const Core::Text& sWords) const
{
    const Core::Size blank = sWords.indexOf(u' ');
    Core::Text first, second;
    if (blank >= 0) {
        first = trimBlanks(Core::TextView(sWords).left(blank));
        second = trimBlanks(Core::TextView(sWords).mid(blank + 1));
    } else {
        first = trimBlanks(sWords);
    }
    // The wildcard is no known word here.
    const auto known = [this](const Core::Text& word) {
        return !word.isEmpty() && word != u"_" && FindWordInArray(word) > 0;
    };
    return known(first) || known(second);
}
