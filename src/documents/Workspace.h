#pragma once

class QString;

namespace plinder {

class frmDocument;

// What the document commands need of the window that holds the documents.
class Workspace {
public:
    virtual ~Workspace() = default;
    // The active document window, or nullptr when none is open.
    virtual frmDocument *ActiveForm() const = 0;
    // Opens a new untitled document window, shown and active.
    virtual void CreateDocumentWindow() = 0;
    // Makes an open document window the active one, restoring it when it is
    // minimised.
    virtual void Activate(frmDocument *document) = 0;
    // A short note in the status bar, for what a command did not do.
    virtual void ShowStatus(const QString &text) = 0;
};

} // namespace plinder
