#include "shell/frmMain.h"

namespace plinder {

void frmMain::mnuFilePageSetup_Click()
{
}

void frmMain::mnuFilePrint_Click()
{
}

} // namespace plinder
