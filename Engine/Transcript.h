#pragma once
// A transcript: the session's text from the moment it starts, written to a text file turn by
// turn. The file is UTF-8 with plain LF line breaks. Line breaks at the end of what has come
// are held back until more text follows, because the engine's tidying of a turn's end may
// still cut them; so the file holds exactly the text played, never breaks taken back.

#include "Core/SessionText.h"

#include <QFile>
#include <QString>

class Transcript final : public SessionText::Listener {
public:
    Transcript() = default;
    ~Transcript() override;
    Transcript(const Transcript&) = delete;
    Transcript& operator=(const Transcript&) = delete;

    // Creates or empties the file and follows `session` from now on. False, with the
    // reason in errorString(), when the file cannot be opened.
    bool start(const QString& path, SessionText& session);
    bool isActive() const { return m_session != nullptr; }
    QString fileName() const { return m_file.fileName(); }
    QString errorString() const { return m_error; }

    // Writes what has come since the last write, and flushes it to the disk. False, with the
    // reason, when the file could not take it: the transcript has then stopped.
    bool writeTurn();
    // Writes the rest and closes the file. False when that last write failed.
    bool stop();

    // SessionText::Listener
    void sessionAppended(Core::TextView added) override;
    void sessionChopped(Core::TextView removed) override;
    void sessionRolledBack(const Core::Text& whole) override;

private:
    bool write(const QString& text);
    void detach();

    SessionText* m_session = nullptr;
    QFile m_file;
    QString m_error;
    QString m_ready;  // text to write at the next turn's end
    QString m_breaks; // the line breaks at the end of what has come, held back
    bool m_wroteAny = false;
};
