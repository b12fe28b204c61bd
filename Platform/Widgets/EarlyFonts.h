#pragma once
// Fontconfig reads its configuration and font caches the first time a font is asked for:
// about a quarter of the IDE's work before its first paint. Begun on a thread of its own as a
// program starts, it runs while the main thread sets up the application, connects to the
// display and makes what of its first window needs no font. Make one at the start of main(),
// before the QApplication, and call EarlyFonts::await() before the first widget is measured:
// Qt's own first call then finds fontconfig ready instead of loading it a second time.
// What runs beside the thread must leave alone what fontconfig reads: the locale, which is
// set before the thread starts, and the environment.

#include <thread>

class EarlyFonts {
public:
    EarlyFonts();
    ~EarlyFonts();
    EarlyFonts(const EarlyFonts&) = delete;
    EarlyFonts& operator=(const EarlyFonts&) = delete;

    // Waits for the program's set-up to end; returns at once when it has, or when the program
    // began none (as in the tests, which make the windows themselves).
    static void await();

private:
    std::thread m_loading;
};
