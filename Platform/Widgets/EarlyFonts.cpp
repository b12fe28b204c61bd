#include "Platform/Widgets/EarlyFonts.h"

#include <fontconfig/fontconfig.h>

#include <clocale>
#include <future>

namespace {
EarlyFonts* program = nullptr; // the program's one, while it lives
}

// FcInit loads the configuration once for the process; fontconfig's set-up is safe on any
// thread, and a later FcInit (Qt's) only finds it there.
EarlyFonts::EarlyFonts()
{
    // The thread runs beside QApplication's construction, which sets the locale that
    // fontconfig reads numbers in: set here first, Qt's own call changes nothing under it.
    std::setlocale(LC_ALL, "");
    // The main thread goes on only once the new one runs: left to the scheduler, the new thread
    // could wait a whole time slice (3 ms here) behind the main thread on the same processor.
    std::promise<void> running;
    std::future<void> started = running.get_future();
    m_loading = std::thread([running = std::move(running)]() mutable {
        running.set_value();
        FcInit();
    });
    started.wait();
    program = this;
}

EarlyFonts::~EarlyFonts()
{
    await();
    program = nullptr;
}

void EarlyFonts::await()
{
    if (program && program->m_loading.joinable())
        program->m_loading.join();
}
