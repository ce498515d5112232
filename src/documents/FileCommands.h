#pragma once

#include "documents/DocumentFile.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

#include <functional>

namespace plinder {

class CommonDialog;
class MessageBoxService;
class Workspace;
class frmDocument;

// New, Open, Save and Save As on the active document. A load or save that
// fails is reported, naming the file and the reason. Open asks before it
// replaces unsaved changes, and says at once when the file it opened is too
// large to be saved again; Save asks before it writes over a file that
// changed on disk meanwhile.
class FileCommands {
    Q_DECLARE_TR_FUNCTIONS(plinder::FileCommands)
public:
    // `limits` bound what opens and what is saved (tests make them small).
    FileCommands(Workspace &workspace, CommonDialog &dialog, MessageBoxService &messages, FileLimits limits = {})
        : m_workspace(workspace), m_dialog(dialog), m_messages(messages), m_limits(limits)
    {
    }

    void New();
    void Open();
    // Opens a file chosen elsewhere (the command line) as Open does, without
    // asking for it: into the active document, or a new one when none is open.
    // True once the file is in the document.
    bool OpenFile(const QString &path);
    void Save();
    void SaveAs();

    // Save on one document; true once its file is written.
    bool Save(frmDocument &document);
    // Asks about each modified one of `documents` in turn; true when all of
    // them may be closed (see ConfirmUnsavedChanges).
    bool MayClose(const QList<frmDocument *> &documents);

    // Runs with the path of each file that Open, Save or Save As has read
    // or written in full.
    void setFileUsed(std::function<void(const QString &)> fileUsed) { m_fileUsed = std::move(fileUsed); }

private:
    // Asks before Save writes over a file that changed on disk since the
    // document read or wrote it, or brings back one removed meanwhile.
    bool mayWriteOver(frmDocument &document, const QString &path);
    void used(const QString &path)
    {
        if (m_fileUsed)
            m_fileUsed(path);
    }
    template <typename F>
    bool reportingFailure(const char *verb, const QString &path, F &&fileStep);

    Workspace &m_workspace;
    CommonDialog &m_dialog;
    MessageBoxService &m_messages;
    FileLimits m_limits;
    std::function<void(const QString &)> m_fileUsed;
};

} // namespace plinder
