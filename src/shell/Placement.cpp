#include "shell/frmMain.h"

namespace plinder {

void frmMain::RestorePlacement()
{
}

void frmMain::SavePlacement()
{
}

} // namespace plinder
