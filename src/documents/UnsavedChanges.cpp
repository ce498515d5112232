/*
 * Asks about each modified pending document in list order through the message service, bringing it
 * forward first when it can, and returns false at the first cancel or failed save.
 */
#include "documents/UnsavedChanges.h"

#include "platform/MessageBox.h"

#include <QCoreApplication>

namespace plinder {

bool ConfirmUnsavedChanges(const QList<PendingDocument> &documents, MessageBoxService &messages)
{
    for (const PendingDocument &document : documents) {
        if (!document.modified)
            continue;
        if (document.bringToFront)
            document.bringToFront();
        const QString prompt = QCoreApplication::translate("UnsavedChanges", "Save changes to %1?").arg(document.caption);
        switch (messages.question(prompt)) {
        case SaveAnswer::Save:
            if (!document.save())
                return false;
            break;
        case SaveAnswer::Discard: break;
        case SaveAnswer::Cancel: return false;
        }
    }
    // Also true for an empty list or one with no modified document.
    return true;
}

} // namespace plinder
