#pragma once

// Start-up measurement hook. With PLINDER_REPORT_READY set, the program
// writes "ready <ms since process start>" to stderr once its main window has
// been exposed and the event loop has run idle; set to "quit", it then also
// quits, so that a profiler sees a whole start. Costs one getenv otherwise.

#include "platform/StartupTrace.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>

namespace plinder {

namespace detail {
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
            if (qgetenv("PLINDER_REPORT_READY") == "quit")
                QCoreApplication::quit();
        });
    }
};
} // namespace detail

// Call after the main window has been shown, before the event loop starts.
inline void ReportReadyWhenShown(QWidget *mainWindow)
{
    if (!mainWindow || !StartupTraceEnabled())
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
