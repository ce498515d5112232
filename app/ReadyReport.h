#pragma once

// Start-up measurement hook. With PLINDER_REPORT_READY set, the program
// writes "ready <ms since process start>" to stderr once its main window has
// been exposed and the event loop has run idle. Costs one getenv otherwise.

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <unistd.h>

namespace plinder {

namespace detail {
// Milliseconds since this process started: /proc/self/stat's start time (in
// clock ticks since boot) against the boot-time clock; -1 when unavailable.
inline double MsSinceProcessStart()
{
    std::ifstream in("/proc/self/stat");
    std::string stat;
    std::getline(in, stat);
    // Fields after the command name, which may itself hold spaces or ')'.
    const auto close = stat.rfind(')');
    if (close == std::string::npos)
        return -1;
    unsigned long long start = 0;
    // starttime is field 22; field 3 is the first after ") ".
    if (std::sscanf(stat.c_str() + close + 2,
                    "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu",
                    &start) != 1)
        return -1;
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowMs = double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    return nowMs - double(start) * 1e3 / double(sysconf(_SC_CLK_TCK));
}

class ReadyReporter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = qobject_cast<QWindow *>(watched);
        if (event->type() == QEvent::Expose && window && window->isExposed()) {
            window->removeEventFilter(this);
            deleteLater();
            ReportWhenIdle();
        }
        return false;
    }

    // The zero timer runs once the exposure's paint and the events queued
    // behind it are done.
    static void ReportWhenIdle()
    {
        QTimer::singleShot(0, [] {
            std::fprintf(stderr, "ready %.1f\n", MsSinceProcessStart());
            std::fflush(stderr);
        });
    }
};
} // namespace detail

// Call after the main window has been shown, before the event loop starts.
inline void ReportReadyWhenShown(QWidget *mainWindow)
{
    if (!mainWindow || qEnvironmentVariableIsEmpty("PLINDER_REPORT_READY"))
        return;
    QWindow *window = mainWindow->windowHandle();
    if (!window)
        return;
    if (window->isExposed())
        detail::ReadyReporter::ReportWhenIdle();
    else
        window->installEventFilter(new detail::ReadyReporter(window));
}

} // namespace plinder
