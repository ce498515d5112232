#pragma once

#include <QStringList>

namespace plinder {
class frmMain;
struct Services;

namespace Module1 {

// The one main window, set once by StartApplication and never cleared.
extern frmMain *mainWindow;

// Splash, main window, then the Tip of the Day: the program's start-up, with
// the platform seams the composition root built. The files named on the
// command line open after that, the first into "Document 1".
void StartApplication(const Services &services, const QStringList &files = {});

} // namespace Module1
} // namespace plinder
