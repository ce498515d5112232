#pragma once

namespace plinder {

class ClipboardService;
class Workspace;

// Undo, Cut, Copy and Paste on the active document; Undo is the editor's own. Only the clipboard's
// plain-text format is used: it carries the selection's RTF markup as text.
// Cut, Copy and Paste pass over a failing step and go on with the next one.
class EditCommands {
public:
    EditCommands(Workspace &workspace, ClipboardService &clipboard) : m_workspace(workspace), m_clipboard(clipboard)
    {
    }

    void Undo();
    void Cut();
    void Copy();
    void Paste();

private:
    Workspace &m_workspace;
    ClipboardService &m_clipboard;
};

} // namespace plinder
