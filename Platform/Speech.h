#pragma once
// Speech for players: a story window can have each turn's new text read aloud by the
// system's speech service, for a player who listens without a screen reader. The service is
// behind a small interface so that tests install a fake one.

#include <QString>

namespace Speech {

class Speaker {
public:
    virtual ~Speaker() = default;
    // Whether this copy of the program can speak at all (it was built with a speech service).
    virtual bool available() const = 0;
    // Reaches the speech service if it is not reached yet. False, with the reason in `why`,
    // when it cannot be reached.
    virtual bool open(QString& why) = 0;
    // Queues `text` to be spoken after what is still being said. False, with the reason in
    // `why`, when the service cannot be reached (once lost, it is tried again first).
    virtual bool say(const QString& text, QString& why) = 0;
};

// The speaker in use: the system's, until another is installed.
Speaker& speaker();
// Installs a speaker (nullptr: the system's) and returns the one it replaces, or nullptr
// for the system's. The caller keeps ownership.
Speaker* setSpeaker(Speaker* replacement);

} // namespace Speech
