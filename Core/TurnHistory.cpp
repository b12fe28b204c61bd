/*
 * Keeps at most depth play states, newest at the back; pop returns the newest.
 */
#include "Core/TurnHistory.h"

void TurnHistory::setDepth(int depth)
{
    // A negative depth counts as 0, which keeps nothing.
    m_depth = std::max(0, depth);
    while (int(m_states.size()) > m_depth)
        m_states.pop_front();
}

void TurnHistory::push(PlayState state)
{
    if (m_depth == 0)
        return;
    if (int(m_states.size()) >= m_depth)
        m_states.pop_front();
    m_states.push_back(std::move(state));
}

PlayState TurnHistory::pop()
{
    PlayState last = std::move(m_states.back());
    m_states.pop_back();
    return last;
}
