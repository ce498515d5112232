#include "shell/frmMain.h"

#include "documents/RichTextBox.h"
#include "documents/frmDocument.h"
#include "shell/AppError.h"
#include "shell/MessageBox.h"

#include <new>

namespace plinder {
namespace {

const QString kConfigurationFilter = QStringLiteral("Configuration (*.cfg)|*.cfg");

// A load or save that fails is never silent, from the menu or the toolbar:
// the message names the file and the reason.
template <typename F>
bool ReportingFileFailure(const QString &path, F &&fileStep)
{
    QString reason;
    try {
        fileStep();
        return true;
    } catch (const AppError &e) {
        reason = e.description();
    } catch (const std::bad_alloc &) {
        reason = QStringLiteral("not enough memory");
    }
    MsgBox(reason.contains(path) ? reason : path + QStringLiteral(": ") + reason);
    return false;
}

void AskForFile(CommonDialog &dialog, const QString &title)
{
    dialog.DialogTitle = title;
    dialog.CancelError = false;
    dialog.Filter = kConfigurationFilter;
}

} // namespace

void frmMain::mnuFileNew_Click()
{
    CreateDocumentWindow();
}

void frmMain::mnuFileOpen_Click()
{
    if (!ActiveForm())
        CreateDocumentWindow();
    AskForFile(dlgCommonDialog, QStringLiteral("Open"));
    dlgCommonDialog.ShowOpen();
    if (dlgCommonDialog.FileName.isEmpty())
        return;
    const QString path = dlgCommonDialog.FileName;
    frmDocument *document = ActiveForm();
    if (!document)
        return;
    // The caption names the file only once its content is in the document.
    if (ReportingFileFailure(path, [&] { document->rtfText->LoadFile(path); }))
        document->setCaption(path);
}

void frmMain::mnuFileSave_Click()
{
    frmDocument *document = ActiveForm();
    if (!document)
        return;
    QString path;
    if (IsUntitledCaption(document->Caption())) {
        AskForFile(dlgCommonDialog, QStringLiteral("Save"));
        dlgCommonDialog.ShowSave();
        if (dlgCommonDialog.FileName.isEmpty())
            return;
        // The document stays untitled: the next Save asks again.
        path = dlgCommonDialog.FileName;
        document = ActiveForm();
        if (!document)
            return;
    } else {
        path = document->Caption();
    }
    ReportingFileFailure(path, [&] { document->rtfText->SaveFile(path); });
}

void frmMain::mnuFileSaveAs_Click()
{
    if (!ActiveForm())
        return;
    AskForFile(dlgCommonDialog, QStringLiteral("Save As"));
    dlgCommonDialog.ShowSave();
    if (dlgCommonDialog.FileName.isEmpty())
        return;
    const QString path = dlgCommonDialog.FileName;
    frmDocument *document = ActiveForm();
    if (!document)
        return;
    document->setCaption(path);
    ReportingFileFailure(path, [&] { document->rtfText->SaveFile(path); });
}

} // namespace plinder
