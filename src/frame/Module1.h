#pragma once

namespace plinder {
class frmMain;

namespace Module1 {

// The one main window, set once by StartApplication and never cleared.
extern frmMain *mainWindow;

// Splash, main window, then the Tip of the Day: the program's start-up.
void StartApplication();

} // namespace Module1
} // namespace plinder
