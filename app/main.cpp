#include "ReadyReport.h"
#include "frame/Application.h"
#include "frame/Module1.h"
#include "frame/frmMain.h"

int main(int argc, char *argv[])
{
    plinder::Application app(argc, argv);
    plinder::Module1::StartApplication();
    plinder::ReportReadyWhenShown(plinder::Module1::mainWindow);
    return app.exec();
}
