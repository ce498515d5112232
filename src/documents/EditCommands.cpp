/*
 * Sends the edit menu's commands to the rich text box of the form the workspace reports active,
 * and does nothing when none is. Cut and Copy put the selection's RTF, as Latin-1 bytes, on the
 * clipboard through ClipboardMimeData; Cut then removes the selection in a second guarded step
 * only when the clipboard's text reads back as that markup.
 */
#include "documents/EditCommands.h"

#include "documents/RichTextBox.h"
#include "documents/TransferData.h"
#include "documents/Workspace.h"
#include "documents/frmDocument.h"
#include "platform/Clipboard.h"
#include "platform/Guarded.h"

#include <QMimeData>

namespace plinder {

void EditCommands::Undo()
{
    // The editor's own undo, as its Ctrl+Z runs it; with nothing to undo it
    // does nothing.
    if (frmDocument *document = m_workspace.ActiveForm())
        document->rtfText->undo();
}

void EditCommands::Redo()
{
    if (frmDocument *document = m_workspace.ActiveForm())
        document->rtfText->redo();
}

void EditCommands::SelectAll()
{
    if (frmDocument *document = m_workspace.ActiveForm())
        document->rtfText->selectAll();
}

void EditCommands::Cut()
{
    QString markup;
    bool onClipboard = false;
    RunGuarded([&] {
        frmDocument *document = m_workspace.ActiveForm();
        if (!document)
            return;
        markup = document->rtfText->SelRTF();
        m_clipboard.setMimeData(ClipboardMimeData(markup.toLatin1()).release());
        // A clipboard that refused the text must not cost the user the text.
        onClipboard = m_clipboard.text() == markup;
    });
    if (!onClipboard)
        return;
    // Removal runs in its own guard, and the form is looked up again, so a failure here leaves the
    // clipboard as set.
    RunGuarded([&] {
        if (frmDocument *document = m_workspace.ActiveForm())
            document->rtfText->setSelText(QString());
    });
}

void EditCommands::Copy()
{
    RunGuarded([&] {
        if (frmDocument *document = m_workspace.ActiveForm())
            m_clipboard.setMimeData(ClipboardMimeData(document->rtfText->SelRTF().toLatin1()).release());
    });
}

void EditCommands::Paste()
{
    RunGuarded([&] {
        frmDocument *document = m_workspace.ActiveForm();
        // PasteMimeData is false when the clipboard holds no format it can take.
        if (document && !document->rtfText->PasteMimeData(m_clipboard.mimeData()))
            m_workspace.ShowStatus(tr("The clipboard holds nothing that can be pasted."));
    });
}

} // namespace plinder
