#include "about/frmAbout.h"
#include "platform/AppInfo.h"
#include "platform/MessageBox.h"
#include "frame/frmMain.h"

namespace plinder {

void frmMain::mnuHelpAbout_Click()
{
    // The box is modal: the About window appears only once it is closed.
    MsgBox(QStringLiteral("Version ") + VersionText(ApplicationVersion()));
    frmAbout::showShared();
}

} // namespace plinder
