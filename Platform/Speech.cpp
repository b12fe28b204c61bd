#include "Platform/Speech.h"

#ifdef TW_HAVE_SPEECHD
#include <speech-dispatcher/libspeechd.h>
#endif

#include <cstdlib>
#include <utility>

namespace Speech {
namespace {

#ifdef TW_HAVE_SPEECHD

// speech-dispatcher through its client library; the connection is made when first needed.
class DispatcherSpeaker final : public Speaker {
public:
    ~DispatcherSpeaker() override { close(); }

    bool available() const override { return true; }

    bool open(QString& why) override
    {
        if (m_connection)
            return true;
        char* error = nullptr;
        m_connection = spd_open2("taleweave", "story", nullptr, SPD_MODE_THREADED, nullptr, 1, &error);
        if (!m_connection) {
            why = error && *error ? QString::fromLocal8Bit(error).trimmed()
                                  : QStringLiteral("the speech service did not answer");
            std::free(error);
            return false;
        }
        std::free(error);
        return true;
    }

    bool say(const QString& text, QString& why) override
    {
        // A service that went away is reached again once before the text is given up.
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!open(why))
                return false;
            if (spd_say(m_connection, SPD_TEXT, text.toUtf8().constData()) >= 0)
                return true;
            close();
        }
        why = QStringLiteral("the speech service did not take the text");
        return false;
    }

private:
    void close()
    {
        if (m_connection)
            spd_close(m_connection);
        m_connection = nullptr;
    }

    SPDConnection* m_connection = nullptr;
};

#else

class NoSpeaker final : public Speaker {
public:
    bool available() const override { return false; }
    bool open(QString& why) override
    {
        why = QStringLiteral("this copy of Taleweave was built without speech-dispatcher");
        return false;
    }
    bool say(const QString&, QString& why) override { return open(why); }
};

#endif

Speaker& systemSpeaker()
{
#ifdef TW_HAVE_SPEECHD
    static DispatcherSpeaker speaker;
#else
    static NoSpeaker speaker;
#endif
    return speaker;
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

} // namespace Speech
