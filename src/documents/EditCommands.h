#pragma once

#include <QCoreApplication>

namespace plinder {

class ClipboardService;
class MessageBoxService;
class Workspace;

// Undo, Cut, Copy and Paste on the active document. Only the clipboard's
// plain-text format is used: it carries the selection's RTF markup as text.
// Cut, Copy and Paste pass over a failing step and go on with the next one.
class EditCommands {
    Q_DECLARE_TR_FUNCTIONS(plinder::EditCommands)
public:
    EditCommands(Workspace &workspace, ClipboardService &clipboard, MessageBoxService &messages)
        : m_workspace(workspace), m_clipboard(clipboard), m_messages(messages)
    {
    }

    void Undo();
    void Cut();
    void Copy();
    void Paste();

private:
    Workspace &m_workspace;
    ClipboardService &m_clipboard;
    MessageBoxService &m_messages;
};

} // namespace plinder
