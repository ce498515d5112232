#include "documents/FileCommands.h"

#include "documents/RichTextBox.h"
#include "documents/UnsavedChanges.h"
#include "documents/Workspace.h"
#include "documents/frmDocument.h"
#include "platform/AppError.h"
#include "platform/CommonDialog.h"
#include "platform/MessageBox.h"

#include <QPointer>

#include <new>

namespace plinder {
namespace {

enum class FileDialog { Open, Save };

// The chosen path, or an empty string when the user cancelled.
QString AskForFile(CommonDialog &dialog, FileDialog kind, const QString &title)
{
    dialog.DialogTitle = title;
    dialog.CancelError = false;
    dialog.Filter = FileCommands::tr("Configuration (*.cfg)") + QStringLiteral("|*.cfg");
    if (kind == FileDialog::Open) {
        // Configuration files first; any other file at the user's choice.
        dialog.Filter += QLatin1Char('|') + FileCommands::tr("All files (*)") + QStringLiteral("|*");
        dialog.ShowOpen();
    } else {
        // A name typed without an extension is saved as a configuration file,
        // which Open then lists.
        dialog.DefaultExt = QStringLiteral("cfg");
        dialog.ShowSave();
    }
    return dialog.FileName;
}

} // namespace

// A load or save that fails is never silent, from the menu or the toolbar:
// the message names the file and the reason.
template <typename F>
bool FileCommands::reportingFailure(const char *verb, const QString &path, F &&fileStep)
{
    QString reason;
    try {
        fileStep();
        return true;
    } catch (const AppError &e) {
        reason = e.description();
    } catch (const std::bad_alloc &) {
        reason = tr("not enough memory");
    }
    if (!reason.contains(path))
        reason = path + QStringLiteral(": ") + reason;
    // "Cannot save /home/me/app.cfg: access denied"
    m_messages.show((qstrcmp(verb, "open") == 0 ? tr("Cannot open %1") : tr("Cannot save %1")).arg(reason));
    return false;
}

void FileCommands::New()
{
    m_workspace.CreateDocumentWindow();
}

void FileCommands::Open()
{
    if (!m_workspace.ActiveForm())
        m_workspace.CreateDocumentWindow();
    const QString path = AskForFile(m_dialog, FileDialog::Open, tr("Open"));
    if (!path.isEmpty())
        OpenFile(path);
}

bool FileCommands::OpenFile(const QString &path)
{
    if (!m_workspace.ActiveForm())
        m_workspace.CreateDocumentWindow();
    QPointer<frmDocument> document = m_workspace.ActiveForm();
    if (!document || !MayClose({document}) || !document)
        return false;
    // The caption names the file only once its content is in the document.
    if (!reportingFailure("open", path, [&] { document->rtfText->LoadFile(path, m_limits); }))
        return false;
    document->setCaption(path);
    used(path);
    // Plain text grows on its way to RTF (CJK about threefold): a file may
    // open and still be too large to save. Better said now than after the
    // edits.
    const QString refusal = SaveSizeRefusal(*document->rtfText->document(), m_limits);
    if (!refusal.isEmpty())
        m_messages.show(tr("%1 can be read but not saved as it is: %2. Shorten it, or copy what you need into a "
                           "new document, before saving.")
                            .arg(path, refusal));
    return true;
}

void FileCommands::Save()
{
    if (frmDocument *document = m_workspace.ActiveForm())
        Save(*document);
}

bool FileCommands::Save(frmDocument &target)
{
    QPointer<frmDocument> document = &target;
    QString path;
    if (IsUntitledCaption(document->Caption())) {
        // The document stays untitled: the next Save asks again.
        path = AskForFile(m_dialog, FileDialog::Save, tr("Save"));
        if (path.isEmpty() || !document)
            return false;
    } else {
        path = document->Caption();
        if (!mayWriteOver(*document, path) || !document)
            return false;
    }
    if (!reportingFailure("save", path, [&] { document->rtfText->SaveFile(path, m_limits); }))
        return false;
    used(path);
    return true;
}

bool FileCommands::mayWriteOver(frmDocument &document, const QString &path)
{
    // Another program's version of the file, or its removal, is not undone
    // unasked.
    switch (document.rtfText->ChangeOnDisk(path)) {
    case DiskChange::None: break;
    case DiskChange::Changed:
        return m_messages.confirm(
            tr("%1 has changed on disk since it was opened or last saved.\n\nOverwrite it with this document?")
                .arg(path));
    case DiskChange::Removed:
        return m_messages.confirm(
            tr("%1 has been deleted or moved since it was opened or last saved.\n\nSave it there again?").arg(path));
    }
    return true;
}

bool FileCommands::MayClose(const QList<frmDocument *> &documents)
{
    QList<PendingDocument> pending;
    for (frmDocument *document : documents) {
        QPointer<frmDocument> guard = document;
        pending << PendingDocument{document->Caption(), document->rtfText->IsModified(),
                                   [this, guard] { return guard && Save(*guard); },
                                   [this, guard] {
                                       if (guard)
                                           m_workspace.Activate(guard);
                                   }};
    }
    return ConfirmUnsavedChanges(pending, m_messages);
}

void FileCommands::SaveAs()
{
    if (!m_workspace.ActiveForm())
        return;
    const QString path = AskForFile(m_dialog, FileDialog::Save, tr("Save As"));
    frmDocument *document = m_workspace.ActiveForm();
    if (path.isEmpty() || !document)
        return;
    document->setCaption(path);
    if (reportingFailure("save", path, [&] { document->rtfText->SaveFile(path, m_limits); }))
        used(path);
}

} // namespace plinder
