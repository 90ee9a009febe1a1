#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>

// Start-up to the first paint: bench.sh puts the wall clock of the moment it starts the process
// into KESTROVA_T0 (ns); once the watched window's first paint has been drawn and flushed this
// prints the milliseconds since then, runs `then` (not timed: what the program does when it is
// closed, so that the next start begins as after a normal end) and ends the process.
// KESTROVA_SHOT names a PNG file to save the window into first, to see that both paint the same.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget* window, std::function<void()> then = {})
        : QObject(window), m_window(window), m_then(std::move(then))
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            // After the paint: the rest of this paint pass and its flush run before the timer.
            QTimer::singleShot(0, [this] {
                const QString shot = qEnvironmentVariable("KESTROVA_SHOT");
                if (shot.isEmpty())
                    report();
                else
                    m_window->grab().save(shot);
                // May delete the window, and this with it.
                if (const std::function<void()> then = m_then)
                    then();
                std::_Exit(0);
            });
        }
        return false;
    }

    static void report()
    {
        const qint64 t0 = qEnvironmentVariable("KESTROVA_T0").toLongLong();
        const qint64 now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
        std::printf("%.2f\n", t0 > 0 ? double(now - t0) / 1e6 : -1.0);
        std::fflush(stdout);
    }

private:
    QWidget* m_window;
    std::function<void()> m_then;
    bool m_seen = false;
};
