#pragma once
// How the engine reads an exit text ("n 5"): a direction word and the word that names its
// destination. The engine tries every blank-separated word of the text as the direction word
// in turn, the rest of the text after it giving the destination; the first reading (the first
// word as direction) is what the text means to an author, and what the map draws.

#include "Core/Text.h"

#include <cstdint>
#include <optional>

namespace ExitText {

struct Reading {
    Core::TextView direction;   // holds no blank
    Core::TextView destination; // the word whose leading number is the destination
};

// The destination word of what follows a direction word (trimmed already): its first word
// when it holds a blank and more than one character, else all of it.
inline Core::TextView destinationWord(Core::TextView rest)
{
    const Core::Size next = rest.indexOf(u' ');
    return rest.size() > 1 && next >= 0 ? rest.left(next) : rest;
}

// Calls `take(reading)` for each reading of the text in the order the engine tries them,
// until `take` returns true; true when one did. A text without a blank has no reading. The
// text is read in place: [from, to) is what is left of it, trimmed after the first word, so
// the work grows with the text's length only.
template <typename Take>
bool eachReading(Core::TextView exit, Take&& take)
{
    Core::Size from = 0, to = exit.size();
    while (from < to) {
        const Core::Size blank = exit.indexOf(u' ', from);
        if (blank < 0 || blank >= to)
            break;
        // What follows the blank, trimmed; the right end was trimmed already after the first word.
        Core::Size restFrom = blank + 1, restTo = to;
        while (restFrom < restTo && exit[restFrom] == u' ')
            ++restFrom;
        while (restTo > restFrom && exit[restTo - 1] == u' ')
            --restTo;
        // The part before the first blank holds no blank: there is nothing to trim.
        if (take(Reading{exit.mid(from, blank - from), destinationWord(exit.mid(restFrom, restTo - restFrom))}))
            return true;
        from = restFrom;
        to = restTo;
    }
    return false;
}

// The typed text (lower case) against a direction word: the whole word lower-cased, or its
// first character.
bool matchesDirection(Core::TextView typed, Core::TextView word);

// For checks outside play. The direction word: the text up to its first blank, blanks
// trimmed; empty when the text has no blank (such an exit leads nowhere).
Core::TextView direction(Core::TextView exitText);
// The destination the exit's own direction word leads to: the leading number of the word
// behind it. No value when the text has no destination or its number does not fit.
std::optional<std::int32_t> destination(Core::TextView exitText);
// The location the exit moves the player to when `typed` (lower case) is typed, trying the
// readings as the move does. No value when the exit does not take it.
std::optional<std::int32_t> destinationFor(Core::TextView exitText, Core::TextView typed);

// The first reading of the text; none when it holds no blank.
inline std::optional<Reading> firstReading(Core::TextView exit)
{
    std::optional<Reading> first;
    eachReading(exit, [&](const Reading& r) {
        first = r;
        return true;
    });
    return first;
}

} // namespace ExitText
