#include "shell/frmMain.h"

namespace plinder {

void frmMain::mnuFileNew_Click()
{
    CreateDocumentWindow();
}

void frmMain::mnuFileOpen_Click()
{
}

void frmMain::mnuFileSave_Click()
{
}

void frmMain::mnuFileSaveAs_Click()
{
}

} // namespace plinder
