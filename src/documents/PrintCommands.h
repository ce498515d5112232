#pragma once

#include <QCoreApplication>

namespace plinder {

class CommonDialog;
class Workspace;

// Page Setup and Print through the shared common dialog.
class PrintCommands {
    Q_DECLARE_TR_FUNCTIONS(plinder::PrintCommands)
public:
    PrintCommands(Workspace &workspace, CommonDialog &dialog) : m_workspace(workspace), m_dialog(dialog) {}

    void PageSetup();
    void Print();

private:
    Workspace &m_workspace;
    CommonDialog &m_dialog;
};

} // namespace plinder
