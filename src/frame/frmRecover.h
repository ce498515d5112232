#pragma once

#include "documents/RecoveryFolder.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace plinder {

class MessageBoxService;
class RecoveryCopies;
class Workspace;
class frmMain;

// The documents an earlier run left unsaved when it ended: Restore brings
// them back into document windows, Discard removes them, and closing the
// window keeps them for the next start. A copy that cannot be restored is
// listed with the reason and can only be discarded.
class frmRecover : public QDialog {
    Q_OBJECT
public:
    frmRecover(const RecoveryScan &found, RecoveryCopies &copies, Workspace &workspace, MessageBoxService &messages,
               QWidget *parent = nullptr);

    QLabel *lblMessage;
    QTreeWidget *lstDocuments;
    QLabel *lblDropped;
    QPushButton *cmdRestore, *cmdDiscard, *cmdLater;

    const QList<RecoveryEntry> &entries() const { return m_entries; }

    void cmdRestore_Click();
    void cmdDiscard_Click();
    void cmdLater_Click();

private:
    void fillList();

    QList<RecoveryEntry> m_entries;
    RecoveryCopies &m_copies;
    Workspace &m_workspace;
    MessageBoxService &m_messages;
};

// After start-up: keeps copies of the main window's documents from now on,
// and shows frmRecover when an earlier run left copies. A refused folder is
// said in the status bar, and no copies are kept.
void StartRecovery(RecoveryCopies &copies, frmMain &main, MessageBoxService &messages);

} // namespace plinder
