#include "shell/frmMain.h"

namespace plinder {

void frmMain::mnuHelpAbout_Click()
{
}

} // namespace plinder
