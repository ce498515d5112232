/*
 * Receives toolbar button clicks on the main window and acts on none of them.
 */
#include "shell/frmMain.h"

namespace plinder {

void frmMain::tbToolBar_ButtonClick(ToolbarButton *button)
{
    Q_UNUSED(button);
}

} // namespace plinder
