#pragma once
// The play state before each of the latest turns, for Undo Turn. It is kept in memory only:
// never in a saved game, never in the adventure file.

#include "Common/Format/EngineLimits.h"

#include <QString>
#include <QtGlobal>
#include <array>
#include <deque>

// What a turn can change. The story is kept as lengths: the session text only grows at its
// end after a turn began (it is cut back at most to the line breaks that turn added), and the
// story is always its last part, so a length finds both again without a copy of either.
struct PlayState {
    struct Object {
        qint32 location = 0;
        qint32 startloc = 0;
        bool worn = false;
        bool carried = false;
    };
    std::array<qint32, EngineLimits::Flags> flags{};
    std::array<Object, EngineLimits::Records> objects{};
    qint32 location = 0;
    bool gameOver = false;
    bool quitting = false;
    bool actionReplied = false;
    qint16 anyEntryDone = 0;
    qint16 parsePos = 0;
    QString objectsHere;
    qsizetype sessionSize = 0;
    qsizetype storySize = 0;
};

class TurnHistory {
public:
    // How many turns back an undo reaches.
    static constexpr int Depth = 100;

    // 0 keeps nothing (the headless runner and the replay keep no history).
    explicit TurnHistory(int depth = 0) : m_depth(qMax(0, depth)) {}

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
