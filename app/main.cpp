#include "ReadyReport.h"
#include "platform/StartupTrace.h"
#include "frame/Application.h"
#include "frame/Module1.h"
#include "frame/frmMain.h"
#include "platform/SystemServices.h"

int main(int argc, char *argv[])
{
    plinder::Application app(argc, argv);
    plinder::TraceStartupPhase("application");
    // The composition root: the real platform seams, built once here and
    // handed down to every window that needs one.
    const plinder::SystemServices system;
    plinder::Module1::StartApplication(system.services());
    plinder::ReportReadyWhenShown(plinder::Module1::mainWindow);
    return app.exec();
}
