#pragma once
// Everything the story printed in one story window's session, which a "cls" or a restart
// does not clear: the story so far and the transcript both read it. Line breaks are the
// engine's CR LF. It grows at its end; the engine's tidying of a turn's end cuts trailing
// line breaks only, and an undone turn rolls it back to where that turn began.

#include "Core/Text.h"

#include <vector>

class SessionText {
public:
    // Told of every change as it happens.
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void sessionAppended(Core::TextView added) = 0;
        // The text's last characters, `removed`, are about to go; they are line breaks.
        virtual void sessionChopped(Core::TextView removed) = 0;
        // An undone turn took the text back to `whole`.
        virtual void sessionRolledBack(const Core::Text& whole) = 0;
    };

    // The engine's text with plain line breaks (LF), as the windows and transcripts show it.
    static Core::Text plainLines(Core::TextView text);

    const Core::Text& text() const { return m_text; }
    Core::Size size() const { return m_text.size(); }

    void append(const Core::Text& added);
    void chop(Core::Size removed);
    void rollBack(Core::Size size);

    void addListener(Listener* listener);
    void removeListener(Listener* listener);

private:
    Core::Text m_text;
    std::vector<Listener*> m_listeners;
};
