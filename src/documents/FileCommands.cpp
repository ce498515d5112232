#include "frame/frmMain.h"

#include "documents/RichTextBox.h"
#include "documents/frmDocument.h"
#include "platform/AppError.h"
#include "platform/MessageBox.h"

#include <new>

namespace plinder {
namespace {

const QString kConfigurationFilter = QStringLiteral("Configuration (*.cfg)|*.cfg");

// A load or save that fails is never silent, from the menu or the toolbar:
// the message names the file and the reason.
template <typename F>
bool ReportingFileFailure(const QString &verb, const QString &path, F &&fileStep)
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
    if (!reason.contains(path))
        reason = path + QStringLiteral(": ") + reason;
    // "Cannot save /home/me/app.cfg: access denied"
    MsgBox(QStringLiteral("Cannot %1 %2").arg(verb, reason));
    return false;
}

enum class FileDialog { Open, Save };

// The chosen path, or an empty string when the user cancelled.
QString AskForFile(CommonDialog &dialog, FileDialog kind, const QString &title)
{
    dialog.DialogTitle = title;
    dialog.CancelError = false;
    dialog.Filter = kConfigurationFilter;
    kind == FileDialog::Open ? dialog.ShowOpen() : dialog.ShowSave();
    return dialog.FileName;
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
    const QString path = AskForFile(dlgCommonDialog, FileDialog::Open, QStringLiteral("Open"));
    frmDocument *document = ActiveForm();
    if (path.isEmpty() || !document)
        return;
    // The caption names the file only once its content is in the document.
    if (ReportingFileFailure(QStringLiteral("open"), path, [&] { document->rtfText->LoadFile(path); }))
        document->setCaption(path);
}

void frmMain::mnuFileSave_Click()
{
    frmDocument *document = ActiveForm();
    if (!document)
        return;
    QString path;
    if (IsUntitledCaption(document->Caption())) {
        // The document stays untitled: the next Save asks again.
        path = AskForFile(dlgCommonDialog, FileDialog::Save, QStringLiteral("Save"));
        document = ActiveForm();
        if (path.isEmpty() || !document)
            return;
    } else {
        path = document->Caption();
    }
    ReportingFileFailure(QStringLiteral("save"), path, [&] { document->rtfText->SaveFile(path); });
}

void frmMain::mnuFileSaveAs_Click()
{
    if (!ActiveForm())
        return;
    const QString path = AskForFile(dlgCommonDialog, FileDialog::Save, QStringLiteral("Save As"));
    frmDocument *document = ActiveForm();
    if (path.isEmpty() || !document)
        return;
    document->setCaption(path);
    ReportingFileFailure(QStringLiteral("save"), path, [&] { document->rtfText->SaveFile(path); });
}

} // namespace plinder
