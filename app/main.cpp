#include "ReadyReport.h"
#include "platform/StartupTrace.h"
#include "frame/Application.h"
#include "frame/ProgramArguments.h"
#include "frame/Module1.h"
#include "frame/Translations.h"
#include "frame/frmMain.h"
#include "documents/RecoveryCopies.h"
#include "platform/SystemServices.h"

namespace {

// The arguments are read before a window system is asked for, so --help,
// --version and a mistyped option are answered without a display. An ordinary
// start needs no application object for that; only what is printed, in the
// user's language and naming the program, does.
plinder::ProgramArguments ReadProgramArguments(int &argc, char **argv)
{
    QStringList words;
    for (int i = 0; i < argc; ++i)
        words << QString::fromLocal8Bit(argv[i]);
    const plinder::ProgramArguments arguments = plinder::ParseProgramArguments(words);
    if (arguments.action == plinder::ProgramArguments::Action::Run)
        return arguments;
    const QCoreApplication probe(argc, argv);
    plinder::InstallTranslations(*QCoreApplication::instance());
    return plinder::ParseProgramArguments(QCoreApplication::arguments());
}

} // namespace

int main(int argc, char *argv[])
{
    const plinder::ProgramArguments arguments = ReadProgramArguments(argc, argv);
    if (arguments.action != plinder::ProgramArguments::Action::Run)
        return plinder::FinishWithoutWindow(arguments);

    plinder::Application app(argc, argv);
    plinder::InstallTranslations(app);
    plinder::TraceStartupPhase("application");
    // The composition root: the real platform seams, built once here and
    // handed down to every window that needs one.
    const plinder::SystemServices system;
    plinder::RecoveryFolder recoveryFolder(plinder::RecoveryFolder::DefaultPath());
    plinder::RecoveryCopies recovery(recoveryFolder);
    plinder::Module1::StartApplication(system.services(), arguments.files, &recovery);
    plinder::ReportReadyWhenShown(plinder::Module1::mainWindow);
    const int status = app.exec();
    // Every document was saved or its changes let go: no copy stays.
    recovery.finish();
    return status;
}
