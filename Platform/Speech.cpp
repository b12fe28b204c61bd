#include "Platform/Speech.h"

#ifdef TW_HAVE_SPEECHD
#include <speech-dispatcher/libspeechd.h>
#endif

#include <QTimer>

#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include <pthread.h>

namespace Speech {
namespace {

class TimerLimit final : public TimeLimit {
public:
    TimerLimit() { m_timer.setSingleShot(true); }
    void start(std::chrono::milliseconds limit, std::function<void()> expired) override
    {
        m_timer.disconnect();
        QObject::connect(&m_timer, &QTimer::timeout, std::move(expired));
        m_timer.start(limit);
    }
    void stop() override { m_timer.stop(); }

private:
    QTimer m_timer;
};

#ifdef TW_HAVE_SPEECHD

// One thread that talks to the service, and what it is asked. The thread may be held up in
// the service's client library for good: the speaker then gives it up and starts another,
// so it shares this with the speaker rather than belonging to it.
struct Line {
    std::mutex mutex;
    std::condition_variable wake;
    // Requests in order: a text to speak, or none for "reach the service".
    std::deque<std::optional<std::string>> requests;
    bool abandoned = false;
    QObject* speaker = nullptr; // told of the answers while the line is not abandoned
    std::function<void(int settled, bool ok, QString why)> answer;
    quint64 serial = 0; // which of the speaker's lines this is
};

SPDConnection* connectToService(QString& why)
{
    char* error = nullptr;
    SPDConnection* connection = spd_open2("taleweave", "story", nullptr, SPD_MODE_THREADED, nullptr, 1, &error);
    if (!connection)
        why = error && *error ? QString::fromLocal8Bit(error).trimmed()
                              : QStringLiteral("the speech service did not answer");
    std::free(error);
    return connection;
}

void runLine(const std::shared_ptr<Line>& line)
{
    // The client library writes to the service's socket: a service that goes away meanwhile
    // (restarted, or given up on here) would raise SIGPIPE and end the program. Held on this
    // thread, and on the client's own that it starts, the write fails with EPIPE instead.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    SPDConnection* connection = nullptr;
    std::unique_lock lock(line->mutex);
    for (;;) {
        line->wake.wait(lock, [&] { return line->abandoned || !line->requests.empty(); });
        if (line->abandoned)
            break;
        const std::optional<std::string> text = std::move(line->requests.front());
        line->requests.pop_front();
        lock.unlock();

        QString why;
        bool ok = false;
        // A service that went away is reached again once before the text is given up.
        for (int attempt = 0; attempt < 2 && !ok; ++attempt) {
            if (!connection)
                connection = connectToService(why);
            if (!connection)
                break;
            if (!text || spd_say(connection, SPD_TEXT, text->c_str()) >= 0) {
                ok = true;
            } else {
                spd_close(connection);
                connection = nullptr;
                why = QStringLiteral("the speech service did not take the text");
            }
        }

        lock.lock();
        int settled = 1;
        if (!ok) {
            // What waited behind a failure is dropped with it.
            settled += int(line->requests.size());
            line->requests.clear();
        }
        if (!line->abandoned && line->speaker)
            QMetaObject::invokeMethod(
                line->speaker, [answer = line->answer, settled, ok, why] { answer(settled, ok, why); },
                Qt::QueuedConnection);
    }
    // A line given up keeps its connection: closing it can hang as well, and the program's
    // end closes it.
}

// speech-dispatcher through its client library, on a thread of its own.
class DispatcherSpeaker final : public Speaker {
public:
    explicit DispatcherSpeaker(std::unique_ptr<TimeLimit> limit) : m_limit(std::move(limit)) {}
    ~DispatcherSpeaker() override
    {
        m_limit->stop();
        abandonLine();
    }

    bool available() const override { return true; }

    void open() override
    {
        if (!m_reached && m_pending == 0)
            request(std::nullopt);
    }

    void say(const QString& text) override { request(text.toStdString()); }

private:
    void request(std::optional<std::string> text)
    {
        if (!m_line && !startLine())
            return;
        {
            const std::lock_guard lock(m_line->mutex);
            m_line->requests.push_back(std::move(text));
        }
        m_line->wake.notify_one();
        if (m_pending++ == 0)
            startLimit();
    }

    bool startLine()
    {
        auto line = std::make_shared<Line>();
        line->speaker = this;
        line->serial = ++m_lines;
        // An answer posted before its line was given up is not the new line's.
        line->answer = [this, serial = line->serial](int settled, bool ok, const QString& why) {
            if (m_line && m_line->serial == serial)
                answered(settled, ok, why);
        };
        try {
            std::thread(runLine, line).detach();
        } catch (const std::system_error&) {
            emit failed(QStringLiteral("no thread could be started to reach it"));
            return false;
        }
        m_line = std::move(line);
        return true;
    }

    void abandonLine()
    {
        if (!m_line)
            return;
        {
            const std::lock_guard lock(m_line->mutex);
            m_line->abandoned = true;
            m_line->speaker = nullptr;
        }
        m_line->wake.notify_one();
        m_line.reset();
    }

    void startLimit()
    {
        m_limit->start(AnswerLimit, [this] { timedOut(); });
    }

    void answered(int settled, bool ok, const QString& why)
    {
        m_pending = qMax(0, m_pending - settled);
        m_reached = ok;
        // Each answer gives the next request a time limit of its own.
        if (m_pending > 0)
            startLimit();
        else
            m_limit->stop();
        if (!ok)
            emit failed(why);
    }

    void timedOut()
    {
        // The thread is held up in the service: it is left behind, and a later request
        // starts afresh on a new one.
        abandonLine();
        m_pending = 0;
        m_reached = false;
        emit failed(QStringLiteral("the speech service did not answer within %1 seconds")
                        .arg(std::chrono::duration_cast<std::chrono::seconds>(AnswerLimit).count()));
    }

    std::unique_ptr<TimeLimit> m_limit;
    std::shared_ptr<Line> m_line;
    quint64 m_lines = 0;
    int m_pending = 0;     // requests given to the line and not yet answered
    bool m_reached = false; // the last answer came from a reached service
};

#else

class NoSpeaker final : public Speaker {
public:
    bool available() const override { return false; }
    void open() override { emit failed(QStringLiteral("this copy of Taleweave was built without speech-dispatcher")); }
    void say(const QString&) override { open(); }
};

#endif

Speaker& systemSpeaker()
{
    // Never destroyed: a thread held up in the service may outlive everything else.
    static Speaker* const speaker = makeSystemSpeaker().release();
    return *speaker;
}

Speaker* installed = nullptr;

} // namespace

Speaker& speaker()
{
    return installed ? *installed : systemSpeaker();
}

Speaker* setSpeaker(Speaker* replacement)
{
    return std::exchange(installed, replacement);
}

std::unique_ptr<Speaker> makeSystemSpeaker(std::unique_ptr<TimeLimit> limit)
{
#ifdef TW_HAVE_SPEECHD
    return std::make_unique<DispatcherSpeaker>(limit ? std::move(limit) : std::make_unique<TimerLimit>());
#else
    (void)limit;
    return std::make_unique<NoSpeaker>();
#endif
}

} // namespace Speech
