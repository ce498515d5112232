#include "frame/Module1.h"

#include "platform/Guarded.h"
#include "platform/Pictures.h"
#include "platform/StartupTrace.h"
#include "frame/frmMain.h"
#include "frame/frmRecover.h"
#include "frame/frmSplash.h"
#include "tips/frmTip.h"

#include <QApplication>

namespace plinder::Module1 {

frmMain *mainWindow = nullptr;

void StartApplication(const Services &services, const QStringList &files, RecoveryCopies *recovery)
{
    // Steps 1 and 2: the splash window, painted completely before the
    // (slower) main window is built.
    frmSplash *splash = frmSplash::instance();
    TraceStartupPhase("splash built");
    splash->showAndPaint();
    TraceStartupPhase("splash painted");
    // Every later window shows the program's icon; the splash, which has no
    // frame, does without and is on screen sooner.
    QApplication::setWindowIcon(ApplicationIcon());

    // Steps 3 and 4. A failure here must not end the program: the main window
    // is shown with whatever loading achieved.
    mainWindow = new frmMain(services);
    RunGuarded([] { mainWindow->Load(); });
    TraceStartupPhase("main built");

    // Step 5.
    frmSplash::Unload();

    // Step 6.
    mainWindow->showMaximized();
    TraceStartupPhase("main shown");

    // Step 7: the Tip of the Day, modeless and without owner; with tips
    // switched off it closes itself while loading and never shows.
    RunGuarded([&] { frmTip::ShowModeless(services); });
    TraceStartupPhase("tip shown");

    RunGuarded([&] { mainWindow->OpenFiles(files); });

    // After the tip: what an earlier run left unsaved is the first thing
    // to decide on, so its window comes last and in front.
    if (recovery) {
        RunGuarded([&] { StartRecovery(*recovery, *mainWindow, services.messages); });
        TraceStartupPhase("recovery checked");
    }
}

} // namespace plinder::Module1
