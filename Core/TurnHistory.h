#pragma once
// The play state before each of the latest turns, for Undo Turn. It is kept in memory only:
// never in a saved game, never in the adventure file.

#include "Core/EngineLimits.h"
#include "Core/Text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>

// What a turn can change. The story is kept as lengths: the session text only grows at its
// end after a turn began (it is cut back at most to the line breaks that turn added), and the
// story is always its last part, so a length finds both again without a copy of either.
struct PlayState {
    struct Object {
        std::int32_t location = 0;
        std::int32_t startloc = 0;
        bool worn = false;
        bool carried = false;
    };
    std::array<std::int32_t, EngineLimits::Flags> flags{};
    std::array<Object, EngineLimits::Records> objects{};
    std::int32_t location = 0;
    bool gameOver = false;
    bool quitting = false;
    bool actionReplied = false;
    std::int16_t anyEntryDone = 0;
    std::int16_t parsePos = 0;
    Core::Text objectsHere;
    Core::Size sessionSize = 0;
    Core::Size storySize = 0;
};

class TurnHistory {
public:
    // How many turns back an undo reaches.
    static constexpr int Depth = 100;

    // 0 keeps nothing (the headless runner and the replay keep no history).
    explicit TurnHistory(int depth = 0) : m_depth(std::max(0, depth)) {}

    int depth() const { return m_depth; }
    void setDepth(int depth);

    bool isEmpty() const { return m_states.empty(); }
    int size() const { return int(m_states.size()); }
    // Keeps the state before a turn; the oldest goes once `depth` are kept.
    void push(PlayState state);
    // The state before the latest turn kept, taken out.
    PlayState pop();
    void clear() { m_states.clear(); }

private:
    int m_depth;
    std::deque<PlayState> m_states;
};
