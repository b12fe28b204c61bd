#pragma once
// A state of play as the explorer keeps it: what the next turn depends on, in a few bytes.
//
// The key holds the location, every object's place (its location, start location and its worn
// and carried marks), every flag, and whether the game is over, was quit, or an action has
// replied. It leaves out what the next turn does not depend on:
// - the turns (flag 31), which only count, unless an entry tests or sets that flag: every turn
//   adds one to it, so a state's turns are the turns at the start plus its depth;
// - the random generator's position: every turn draws for its prompt, so with it every turn
//   would make a new state. It is kept beside the key instead, so that the first path found
//   into a state, which is the one played on from, replays exactly from the fixed seed;
// - what a turn sets before it reads it: the entry-done mark, the parse position and the
//   objects-here text;
// - what only shows: the story text, the typed lines' history, colours and fonts.
// Only what differs from the start state is written, in a canonical order, so two states are
// the same exactly when their keys are the same bytes.

#include "Core/StoryEngine.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Explore {

class StateCodec {
public:
    StateCodec(const PlayState& start, bool turnsInKey);

    // Appends the key of the engine's present state to `out`.
    void encode(const StoryEngine& engine, std::vector<std::uint8_t>& out) const;
    // The state a key names, with `turns` as its turn count when the key leaves them out;
    // false (and `state` unusable) for bytes that are no key.
    bool decode(const std::uint8_t* key, std::size_t size, std::int32_t turns, PlayState& state) const;

    const PlayState& start() const { return m_start; }
    bool turnsInKey() const { return m_turnsInKey; }

private:
    PlayState m_start;
    bool m_turnsInKey;
};

// A 64-bit hash of a key's bytes.
std::uint64_t hashKey(const std::uint8_t* key, std::size_t size);

} // namespace Explore
