#include "frame/Module1.h"

#include "platform/Guarded.h"
#include "frame/frmMain.h"
#include "frame/frmSplash.h"
#include "tips/frmTip.h"

namespace plinder::Module1 {

frmMain *mainWindow = nullptr;

void StartApplication(const Services &services, const QStringList &files)
{
    // Steps 1 and 2: the splash window, painted completely before the
    // (slower) main window is built.
    frmSplash *splash = frmSplash::instance();
    splash->showAndPaint();

    // Steps 3 and 4. A failure here must not end the program: the main window
    // is shown with whatever loading achieved.
    mainWindow = new frmMain(services);
    RunGuarded([] { mainWindow->Load(); });

    // Step 5.
    frmSplash::unload();

    // Step 6.
    mainWindow->showMaximized();

    // Step 7: the Tip of the Day, modeless and without owner; with tips
    // switched off it closes itself while loading and never shows.
    RunGuarded([&] { frmTip::ShowModeless(services); });

    RunGuarded([&] { mainWindow->OpenFiles(files); });
}

} // namespace plinder::Module1
