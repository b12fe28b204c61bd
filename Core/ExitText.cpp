/*
 * Implements the exit-text checks the header declares: matching typed text against a direction
 * word, and finding a destination. destinationFor walks the readings through eachReading in the
 * engine's order and stops at the first one whose direction matches and whose destination number
 * is 0 or above.
 */
#include "Core/ExitText.h"

#include "Core/Numbers.h"


namespace ExitText {

namespace {

char16_t asciiLower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

std::optional<std::int32_t> leadingNumber(Core::TextView word)
{
    try {
        // readLong throws VbError when the word has no number or it does not fit; that becomes no
        // value.
        return Numbers::readLong(word);
    } catch (const VbError&) {
        return std::nullopt;
    }
}

} // namespace

// A word of plain letters is compared in place, since exit texts can hold very many words;
// any other word is lower-cased in full.
bool matchesDirection(Core::TextView typed, Core::TextView word)
{
    for (const char16_t c : word) {
        if (c >= 0x80) {
            const Core::Text lower = word.toString().toLower();
            return typed == lower || typed == Core::TextView(lower).left(1);
        }
    }
    if (typed.size() == word.size()) {
        Core::Size i = 0;
        while (i < word.size() && typed[i] == asciiLower(word[i]))
            ++i;
        if (i == word.size())
            return true;
    }
    // Example: typed "n" against "North" differs in length, so only this first-character test can
    // match.
    return typed.size() == 1 && !word.isEmpty() && typed[0] == asciiLower(word[0]);
}

Core::TextView direction(Core::TextView exitText)
{
    const Core::Size blank = exitText.indexOf(u' ');
    return blank < 0 ? Core::TextView() : trimmedBlanks(exitText.left(blank));
}

std::optional<std::int32_t> destination(Core::TextView exitText)
{
    const Core::TextView text = trimmedBlanks(exitText);
    const Core::Size blank = text.indexOf(u' ');
    if (blank < 0)
        return std::nullopt;
    // Example: "n 5 x" gives the rest "5 x", whose destination word is "5", so 5.
    return leadingNumber(destinationWord(trimmedBlanks(text.mid(blank + 1))));
}

std::optional<std::int32_t> destinationFor(Core::TextView exitText, Core::TextView typed)
{
    std::optional<std::int32_t> found;
    eachReading(exitText, [&](const Reading& reading) {
        if (!matchesDirection(typed, reading.direction))
            return false;
        const std::optional<std::int32_t> dest = leadingNumber(reading.destination);
        // A matching reading with no number, or a negative one, returns false so the next reading
        // is tried.
        if (dest && *dest >= 0)
            found = dest;
        return found.has_value();
    });
    return found;
}

} // namespace ExitText
