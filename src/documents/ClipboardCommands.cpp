#include "shell/frmMain.h"

namespace plinder {

void frmMain::mnuEditUndo_Click()
{
}

void frmMain::mnuEditCut_Click()
{
}

void frmMain::mnuEditCopy_Click()
{
}

void frmMain::mnuEditPaste_Click()
{
}

} // namespace plinder
