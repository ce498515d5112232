#include "frame/frmMain.h"

#include "platform/Clipboard.h"
#include "documents/RichTextBox.h"
#include "documents/frmDocument.h"
#include "platform/Guarded.h"
#include "platform/MessageBox.h"

namespace plinder {

// Cut, Copy and Paste pass over a failing step and go on with the next one.
// Only the clipboard's plain-text format is used: it carries the selection's
// RTF markup as text.

void frmMain::mnuEditUndo_Click()
{
    MsgBox(QStringLiteral("Add 'mnuEditUndo_Click' code."));
}

void frmMain::mnuEditCut_Click()
{
    QString markup;
    bool onClipboard = false;
    RunGuarded([&] {
        frmDocument *document = ActiveForm();
        if (!document)
            return;
        markup = document->rtfText->SelRTF();
        Clipboard().setText(markup);
        // A clipboard that refused the text must not cost the user the text.
        onClipboard = Clipboard().text() == markup;
    });
    if (!onClipboard)
        return;
    RunGuarded([&] {
        if (frmDocument *document = ActiveForm())
            document->rtfText->setSelText(QString());
    });
}

void frmMain::mnuEditCopy_Click()
{
    RunGuarded([&] {
        if (frmDocument *document = ActiveForm())
            Clipboard().setText(document->rtfText->SelRTF());
    });
}

void frmMain::mnuEditPaste_Click()
{
    QString text;
    RunGuarded([&] { text = Clipboard().text(); });
    RunGuarded([&] {
        if (frmDocument *document = ActiveForm())
            document->rtfText->setSelRTF(text);
    });
}

} // namespace plinder
