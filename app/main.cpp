#include "ReadyReport.h"
#include "shell/Application.h"
#include "shell/Module1.h"
#include "shell/frmMain.h"

int main(int argc, char *argv[])
{
    plinder::Application app(argc, argv);
    plinder::Module1::StartApplication();
    plinder::ReportReadyWhenShown(plinder::Module1::mainWindow);
    return app.exec();
}
