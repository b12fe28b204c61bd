/*
 * Keeps everything the engine printed in a session and tells each registered listener of every
 * change as it happens. Appended text grows the end, chop tells listeners which trailing
 * characters are about to go and then cuts them, and rollBack truncates first and then hands
 * listeners the whole remaining text.
 */
#include "Core/SessionText.h"

#include <algorithm>

Core::Text SessionText::plainLines(Core::TextView text)
{
    // CR LF, then any other CR, become LF.
    Core::Text out;
    out.reserve(text.size());
    for (Core::Size i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r') {
            out += u'\n';
            // The LF after a CR is skipped, so "a\r\nb" gives "a\nb" and "a\rb" gives "a\nb" too.
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

void SessionText::append(const Core::Text& added)
{
    if (added.isEmpty())
        return;
    m_text += added;
    for (Listener* l : m_listeners)
        l->sessionAppended(added);
}

void SessionText::chop(Core::Size removed)
{
    // A count beyond the text removes it all: chop(10) on four characters removes four.
    removed = std::clamp(removed, Core::Size(0), m_text.size());
    if (removed == 0)
        return;
    // Listeners hear before the cut, while the view still reaches the characters that go.
    for (Listener* l : m_listeners)
        l->sessionChopped(Core::TextView(m_text).mid(m_text.size() - removed));
    m_text.chop(removed);
}

void SessionText::rollBack(Core::Size size)
{
    // Only a shorter size changes anything; an equal, longer or negative size tells no listener.
    if (size < 0 || size >= m_text.size())
        return;
    m_text.truncate(size);
    for (Listener* l : m_listeners)
        l->sessionRolledBack(m_text);
}

void SessionText::addListener(Listener* listener)
{
    // A null or already listed listener is ignored, so each is told once per change.
    if (listener && std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void SessionText::removeListener(Listener* listener)
{
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}
