#pragma once
// Everything the story printed in one story window's session, which a "cls" or a restart
// does not clear: the story so far and the transcript both read it. Line breaks are the
// engine's CR LF. It grows at its end; the engine's tidying of a turn's end cuts trailing
// line breaks only, and an undone turn rolls it back to where that turn began.

#include <QList>
#include <QString>

class SessionText {
public:
    // Told of every change as it happens.
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void sessionAppended(QStringView added) = 0;
        // The text's last characters, `removed`, are about to go; they are line breaks.
        virtual void sessionChopped(QStringView removed) = 0;
        // An undone turn took the text back to `whole`.
        virtual void sessionRolledBack(const QString& whole) = 0;
    };

    // The engine's text with plain line breaks (LF), as the windows and transcripts show it.
    static QString plainLines(QStringView text);

    const QString& text() const { return m_text; }
    qsizetype size() const { return m_text.size(); }

    void append(const QString& added);
    void chop(qsizetype removed);
    void rollBack(qsizetype size);

    void addListener(Listener* listener);
    void removeListener(Listener* listener);

private:
    QString m_text;
    QList<Listener*> m_listeners;
};
