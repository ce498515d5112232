#include "about/frmAbout.h"
#include "shell/AppInfo.h"
#include "shell/MessageBox.h"
#include "shell/frmMain.h"

namespace plinder {

void frmMain::mnuHelpAbout_Click()
{
    // The box is modal: the About window appears only once it is closed.
    MsgBox(QStringLiteral("Version ") + VersionText(ApplicationVersion()));
    frmAbout::showShared();
}

} // namespace plinder
