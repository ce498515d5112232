#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>

namespace plinder {

class CommonDialog;
class MessageBoxService;
class Workspace;
class frmDocument;

// New, Open, Save and Save As on the active document. A load or save that
// fails is reported, naming the file and the reason. Open asks before it
// replaces unsaved changes.
class FileCommands {
    Q_DECLARE_TR_FUNCTIONS(plinder::FileCommands)
public:
    FileCommands(Workspace &workspace, CommonDialog &dialog, MessageBoxService &messages)
        : m_workspace(workspace), m_dialog(dialog), m_messages(messages)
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

private:
    template <typename F>
    bool reportingFailure(const char *verb, const QString &path, F &&fileStep);

    Workspace &m_workspace;
    CommonDialog &m_dialog;
    MessageBoxService &m_messages;
};

} // namespace plinder
