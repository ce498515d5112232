#include "documents/PrintCommands.h"

#include "documents/PagePrinter.h"
#include "documents/RichTextBox.h"
#include "documents/Workspace.h"
#include "documents/frmDocument.h"
#include "platform/AppError.h"
#include "platform/CommonDialog.h"
#include "platform/Guarded.h"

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

void PrintCommands::PageSetup()
{
    const frmDocument *document = m_workspace.ActiveForm();
    m_dialog.DocumentPage = document ? DocumentPageLayout(*document->rtfText->document()) : std::nullopt;
    m_dialog.DialogTitle = tr("Page Setup");
    m_dialog.CancelError = true;
    // A cancel keeps the page the next Print starts from.
    RunGuarded([this] { m_dialog.ShowPageSetup(); });
}

void PrintCommands::Print()
{
    if (!m_workspace.ActiveForm())
        return;
    int lastError = 0;
    m_dialog.DocumentPage = DocumentPageLayout(*m_workspace.ActiveForm()->rtfText->document());
    m_dialog.DialogTitle = tr("Print");
    m_dialog.CancelError = true;
    m_dialog.Flags = PrintFlags::ReturnDC;
    Step(lastError, [&] {
        if (m_workspace.ActiveForm()->rtfText->SelLength() != 0)
            m_dialog.Flags += PrintFlags::Selection;
    });
    Step(lastError, [&] { m_dialog.ShowPrinter(); });
    if (lastError == ErrorNumber::Cancel)
        return;
    // What is printed follows the dialog: all, the selection or some pages.
    Step(lastError, [&] {
        if (frmDocument *document = m_workspace.ActiveForm())
            document->rtfText->PrintTo(m_dialog.hDC);
    });
}

} // namespace plinder
