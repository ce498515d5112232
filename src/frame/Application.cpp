/*
 * Names the application and its version from AppInfo, and routes each event through a notify that
 * swallows any exception thrown during delivery.
 */
#include "frame/Application.h"

#include "platform/AppInfo.h"

#include <QIcon>

namespace plinder {

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(ApplicationTitle());
    setApplicationVersion(VersionText(ApplicationVersion()));
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // The event then counts as unhandled.
        return false;
    }
}

} // namespace plinder
