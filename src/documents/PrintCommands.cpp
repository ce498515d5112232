#include "frame/frmMain.h"

#include "documents/RichTextBox.h"
#include "documents/frmDocument.h"
#include "platform/AppError.h"

namespace plinder {
namespace {

// Runs one step of a command that passes over failures; remembers the number
// of the failure so the command can tell a cancel from the rest.
template <typename F>
void Step(int &lastError, F &&step) noexcept
{
    try {
        step();
    } catch (const AppError &e) {
        lastError = e.number();
    } catch (...) {
        lastError = -1;
    }
}

} // namespace

void frmMain::mnuFilePageSetup_Click()
{
    int lastError = 0;
    dlgCommonDialog.DialogTitle = QStringLiteral("Page Setup");
    dlgCommonDialog.CancelError = true;
    // Nothing is read back, whatever the user did.
    Step(lastError, [&] { dlgCommonDialog.ShowPrinter(); });
}

void frmMain::mnuFilePrint_Click()
{
    if (!ActiveForm())
        return;
    int lastError = 0;
    dlgCommonDialog.DialogTitle = QStringLiteral("Print");
    dlgCommonDialog.CancelError = true;
    dlgCommonDialog.Flags = PrintFlags::ReturnDC | PrintFlags::NoPageNums;
    Step(lastError, [&] {
        if (ActiveForm()->rtfText->SelLength() != 0)
            dlgCommonDialog.Flags += PrintFlags::Selection;
    });
    Step(lastError, [&] { dlgCommonDialog.ShowPrinter(); });
    if (lastError == ErrorNumber::Cancel)
        return;
    // What is printed follows the editor's selection, not the dialog's choice.
    Step(lastError, [&] {
        if (frmDocument *document = ActiveForm())
            document->rtfText->SelPrint(dlgCommonDialog.hDC);
    });
}

} // namespace plinder
