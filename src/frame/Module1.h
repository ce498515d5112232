#pragma once

#include <QStringList>

namespace plinder {
class RecoveryCopies;
class frmMain;
struct Services;

namespace Module1 {

// The one main window, set once by StartApplication and never cleared.
extern frmMain *mainWindow;

// Splash, main window, then the Tip of the Day: the program's start-up, with
// the platform seams the composition root built. The files named on the
// command line open after that, the first into "Document 1". With
// `recovery`, copies of unsaved documents are kept from then on, and those
// an earlier run left are offered last, in front of the others.
void StartApplication(const Services &services, const QStringList &files = {}, RecoveryCopies *recovery = nullptr);

} // namespace Module1
} // namespace plinder
