#pragma once
// Fontconfig reads its configuration and font caches the first time a font is asked for:
// about a quarter of the IDE's work before its first paint. Begun on a thread of its own as a
// program starts, it is done while the main thread sets up the application and connects to
// the display. Make one before the QApplication and wait() for it once that is made, before the
// first window: Qt's own first call then finds fontconfig ready instead of loading it twice.

#include <thread>

class EarlyFonts {
public:
    EarlyFonts();
    ~EarlyFonts() { wait(); }
    EarlyFonts(const EarlyFonts&) = delete;
    EarlyFonts& operator=(const EarlyFonts&) = delete;

    void wait()
    {
        if (m_loading.joinable())
            m_loading.join();
    }

private:
    std::thread m_loading;
};
