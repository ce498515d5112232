#pragma once

namespace plinder {
class frmMain;
struct Services;

namespace Module1 {

// The one main window, set once by StartApplication and never cleared.
extern frmMain *mainWindow;

// Splash, main window, then the Tip of the Day: the program's start-up, with
// the platform seams the composition root built.
void StartApplication(const Services &services);

} // namespace Module1
} // namespace plinder
