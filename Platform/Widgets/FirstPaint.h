#pragma once
// What a program does once its window has been painted for the first time: work that can
// wait (opening the file named on the command line) runs then, so that the window is there
// at once. A window that is not painted soon (shown where nothing of it can be seen) gets the
// work after a short while all the same. For the start-up benchmark, with
// TALEWEAVE_REPORT_FIRST_PAINT set in the environment the program also writes the line
// "first-paint" to its standard output then.

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

namespace FirstPaint {

class Watcher : public QObject {
public:
    explicit Watcher(QWidget& window) : QObject(&window), m_report(qEnvironmentVariableIsSet("TALEWEAVE_REPORT_FIRST_PAINT"))
    {
        window.installEventFilter(this);
        QTimer::singleShot(Latest, this, [this] { painted(); });
    }
    // Runs `work` once the window has been painted (at once when it has been already).
    void whenPainted(std::function<void()> work)
    {
        if (m_painted)
            work();
        else
            m_work.push_back(std::move(work));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            watched->removeEventFilter(this);
            // After this paint has ended and reached the screen.
            QTimer::singleShot(0, this, [this] {
                if (m_report) {
                    std::fputs("first-paint\n", stdout);
                    std::fflush(stdout);
                }
                painted();
            });
        }
        return false;
    }

private:
    static constexpr int Latest = 1000; // ms after the window was made

    void painted()
    {
        if (m_painted)
            return;
        m_painted = true;
        for (auto& work : std::exchange(m_work, {}))
            work();
    }

    const bool m_report;
    bool m_seen = false, m_painted = false;
    std::vector<std::function<void()>> m_work;
};

// Watches `window` (before it is shown); the watcher goes with the window.
inline Watcher* watch(QWidget& window)
{
    return new Watcher(window);
}

} // namespace FirstPaint
