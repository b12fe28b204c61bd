#include "Platform/ProgramEnd.h"

#include <QApplication>
#include <QWidget>

#include <utility>

namespace ProgramEnd {

namespace {

std::function<void()>& installedHandler()
{
    static std::function<void()> handler;
    return handler;
}

void closeEveryWindow()
{
    // hide() rather than close(): a window's close handler must not be able to refuse.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (!window->isVisible())
            continue;
        window->hide();
        if (window->testAttribute(Qt::WA_DeleteOnClose))
            window->deleteLater();
    }
}

} // namespace

void endProgram()
{
    // A copy, so a handler that replaces itself keeps running to its end.
    const std::function<void()> handler = installedHandler();
    if (handler) {
        handler();
        return;
    }
    closeEveryWindow();
    // exit() tells every event loop of the thread to return, nested ones included.
    QCoreApplication::exit(0);
}

std::function<void()> setHandler(std::function<void()> handler)
{
    return std::exchange(installedHandler(), std::move(handler));
}

} // namespace ProgramEnd
