#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace plinder {

class MessageBoxService;

// One document about to be closed or replaced, as the question about its
// unsaved changes sees it.
struct PendingDocument {
    QString caption;
    bool modified = false;
    std::function<bool()> save;           // the Save command; true once the file is written
    std::function<void()> bringToFront{}; // shows it before the question, when set
};

// Asks "Save changes to <caption>?" about each modified document in turn,
// and about no other. Save runs its save command; Discard goes on to the
// next. Cancel, or a save that is cancelled or fails, stops at once: the
// documents not yet asked about are left alone. True when every document may
// now be closed or replaced.
bool ConfirmUnsavedChanges(const QList<PendingDocument> &documents, MessageBoxService &messages);

} // namespace plinder
