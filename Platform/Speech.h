#pragma once
// Speech for players: a story window can have each turn's new text read aloud by the
// system's speech service, for a player who listens without a screen reader. The service is
// behind a small interface so that tests install a fake one.
//
// The service is another program, and one that takes the connection and never answers (or
// never lets it close) is met in practice: nothing here waits for it. Requests are queued and
// return at once; a service that cannot be reached, or does not answer within a time limit,
// is reported afterwards through `failed`, on the thread that made the speaker.

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace Speech {

class Speaker : public QObject {
    Q_OBJECT
public:
    // Whether this copy of the program can speak at all (it was built with a speech service).
    virtual bool available() const = 0;
    // Begins to reach the speech service if it is not reached yet; does not wait for it.
    virtual void open() = 0;
    // Queues `text` to be spoken after what is still being said (the service is reached
    // first when it is not; once lost, it is tried again first). Does not wait for it.
    virtual void say(const QString& text) = 0;

signals:
    // The service could not be reached, did not answer in time, or did not take a text: the
    // reason, as a phrase. What was queued is dropped; the next request tries again.
    void failed(const QString& why);
};

// The clock of the system speaker's time limit: a single-shot timer, which tests replace by
// one that runs out when they say.
class TimeLimit {
public:
    virtual ~TimeLimit() = default;
    // (Re)starts the limit; `expired` is called on the speaker's thread when it runs out.
    virtual void start(std::chrono::milliseconds limit, std::function<void()> expired) = 0;
    virtual void stop() = 0;
};

// How long the service may take over one request before it is given up.
inline constexpr std::chrono::milliseconds AnswerLimit{5000};

// The speaker in use: the system's, until another is installed.
Speaker& speaker();
// Installs a speaker (nullptr: the system's) and returns the one it replaces, or nullptr
// for the system's. The caller keeps ownership.
Speaker* setSpeaker(Speaker* replacement);
// A new speaker of the system's kind, its time limit on `limit` (a real timer when null).
std::unique_ptr<Speaker> makeSystemSpeaker(std::unique_ptr<TimeLimit> limit = nullptr);

} // namespace Speech
