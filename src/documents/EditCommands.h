#pragma once

#include <QCoreApplication>

namespace plinder {

class ClipboardService;
class Workspace;

// Undo, Redo, Select All, Cut, Copy and Paste on the active document; Undo,
// Redo and Select All are the editor's own.
// Cut and Copy put the selection's RTF markup on the clipboard as text, and
// as RTF; Paste takes RTF, HTML, text or a picture, in that order (see
// PastedText), and says so in the status bar when there is none of them.
// Cut, Copy and Paste pass over a failing step and go on with the next one.
class EditCommands {
    Q_DECLARE_TR_FUNCTIONS(plinder::EditCommands)
public:
    EditCommands(Workspace &workspace, ClipboardService &clipboard) : m_workspace(workspace), m_clipboard(clipboard)
    {
    }

    void Undo();
    void Redo();
    void SelectAll();
    void Cut();
    void Copy();
    void Paste();

private:
    Workspace &m_workspace;
    ClipboardService &m_clipboard;
};

} // namespace plinder
