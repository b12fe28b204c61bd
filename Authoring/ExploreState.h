#pragma once
// A state of play as the explorer keeps it: what the next turn depends on, in a few bytes.
//
// The key holds the location, every object's place (its location, start location and its worn
// and carried marks), every flag, and whether the game is over, was quit, or an action has
// replied. It leaves out what the next turn does not depend on:
// - the turns (flag 31), which only count: every turn adds one, so a state's turns are the
//   turns at the start plus its depth. Where entries test the turns against numbers up to N,
//   the key holds them up to N + 1, since beyond that no test tells them apart; where an entry
//   changes them, the key holds them whole;
// - the random generator's position: every turn draws for its prompt, so with it every turn
//   would make a new state. It is kept beside the key instead, so that the first path found
//   into a state, which is the one played on from, replays exactly from the fixed seed;
// - what a turn sets before it reads it: the entry-done mark, the parse position and the
//   objects-here text;
// - what only shows: the story text, the typed lines' history, colours and fonts.
// Only what differs from the start state is written, in a canonical order, so two states are
// the same exactly when their keys are the same bytes.

#include "Core/StoryEngine.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Explore {

class StateCodec {
public:
    // How much of the turns the key holds: none, the turns up to a cap, or all of them.
    struct Turns {
        enum Kind { Left, Capped, Whole } kind = Left;
        std::int32_t cap = 0;
    };
    StateCodec(const PlayState& start, Turns turns);

    // Appends the key of the engine's present state to `out`.
    void encode(const StoryEngine& engine, std::vector<std::uint8_t>& out) const;
    // The state a key names, with `turns` as its turn count unless the key holds them whole;
    // false (and `state` unusable) for bytes that are no key.
    bool decode(const std::uint8_t* key, std::size_t size, std::int32_t turns, PlayState& state) const;

    const PlayState& start() const { return m_start; }
    Turns turns() const { return m_turns; }

private:
    // The turns as the key holds them.
    std::int32_t keyTurns(std::int32_t turns) const
    {
        return m_turns.kind == Turns::Capped ? std::min(turns, m_turns.cap) : turns;
    }

    PlayState m_start;
    Turns m_turns;
};

// A 64-bit hash of a key's bytes.
std::uint64_t hashKey(const std::uint8_t* key, std::size_t size);

} // namespace Explore
