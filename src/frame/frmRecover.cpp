/*
 * Shows the recovery copies an earlier run left and lets the user restore, discard or postpone
 * them. StartRecovery opens the copies folder, makes it watch the main window's documents, and
 * creates the dialog only when the scan found entries or dropped some. The dialog keeps its own
 * list of entries in m_entries, and fillList redraws the tree from that list. Restore trims the
 * list to the copies that failed; Discard empties it after a confirmation; Later only closes.
 */
#include "frame/frmRecover.h"

#include "documents/RecoveryCopies.h"
#include "documents/frmDocument.h"
#include "frame/frmMain.h"
#include "platform/AppInfo.h"
#include "platform/Guarded.h"
#include "platform/MessageBox.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace plinder {

frmRecover::frmRecover(const RecoveryScan &found, RecoveryCopies &copies, Workspace &workspace,
                       MessageBoxService &messages, QWidget *parent)
    : QDialog(parent),
      lblMessage(new QLabel(this)),
      lstDocuments(new QTreeWidget(this)),
      lblDropped(new QLabel(this)),
      cmdRestore(new QPushButton(tr("&Restore"), this)),
      cmdDiscard(new QPushButton(tr("&Discard"), this)),
      cmdLater(new QPushButton(tr("&Later"), this)),
      m_entries(found.entries),
      m_copies(copies),
      m_workspace(workspace),
      m_messages(messages)
{
    setObjectName(QStringLiteral("frmRecover"));
    // StartRecovery creates the dialog with new and keeps no pointer to it, so deleting on close
    // is what frees it; every button path ends in close().
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Recover Documents"));
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setWordWrap(true);
    lblMessage->setText(tr("When %1 last ended, these documents had changes that were not saved. Restore opens "
                           "them again, unsaved; Discard throws the changes away; Later keeps them for the next "
                           "start.")
                            .arg(ApplicationTitle()));
    lstDocuments->setObjectName(QStringLiteral("lstDocuments"));
    lstDocuments->setRootIsDecorated(false);
    lstDocuments->setSelectionMode(QAbstractItemView::NoSelection);
    lstDocuments->setHeaderLabels({tr("Document"), tr("Written"), tr("State")});
    lblDropped->setObjectName(QStringLiteral("lblDropped"));
    lblDropped->setWordWrap(true);
    // Built every time but shown only when the scan dropped copies; %1 is the folder's byte bound
    // with no decimals, and %2 is the number dropped.
    lblDropped->setText(tr("Older copies were removed to keep the recovery folder within %1: %2.")
                            .arg(QLocale().formattedDataSize(copies.folder().bounds().totalBytes, 0,
                                                             QLocale::DataSizeTraditionalFormat))
                            .arg(found.dropped));
    lblDropped->setVisible(found.dropped > 0);
    cmdRestore->setObjectName(QStringLiteral("cmdRestore"));
    cmdDiscard->setObjectName(QStringLiteral("cmdDiscard"));
    cmdLater->setObjectName(QStringLiteral("cmdLater"));
    cmdRestore->setDefault(true);
    connect(cmdRestore, &QPushButton::clicked, this, [this] { RunGuarded([this] { cmdRestore_Click(); }); });
    connect(cmdDiscard, &QPushButton::clicked, this, [this] { RunGuarded([this] { cmdDiscard_Click(); }); });
    connect(cmdLater, &QPushButton::clicked, this, [this] { RunGuarded([this] { cmdLater_Click(); }); });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdRestore);
    buttons->addWidget(cmdDiscard);
    buttons->addWidget(cmdLater);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblMessage);
    layout->addWidget(lstDocuments, 1);
    layout->addWidget(lblDropped);
    layout->addLayout(buttons);
    fillList();
    resize(760, 320);
}

void frmRecover::fillList()
{
    // Called again after a partial restore, so old rows must go first.
    lstDocuments->clear();
    // Restore is enabled only if some entry is still Ready; once only Damaged or TooLarge rows
    // remain, Discard and Later are the only choices.
    bool anyReady = false;
    for (const RecoveryEntry &e : std::as_const(m_entries)) {
        QString state;
        switch (e.state) {
        case RecoveryEntry::State::Ready:
            anyReady = true;
            // The checks run in order, so a later save outranks any disk change; an unchanged copy
            // with an empty path reads "never saved".
            if (e.savedAfterCopy)
                state = tr("file saved after this copy was made");
            else if (e.fileChange == DiskChange::Changed)
                state = tr("file changed since it was opened");
            else if (e.fileChange == DiskChange::Removed)
                state = tr("file gone");
            else
                state = e.record.path.isEmpty() ? tr("never saved") : tr("unsaved changes");
            break;
        case RecoveryEntry::State::Damaged:
        // These states carry their own reason text, shown as the state.
        case RecoveryEntry::State::TooLarge: state = e.problem; break;
        }
        // A copy whose record is lost has no name but its files'.
        const QString name = e.record.caption.isEmpty() ? tr("(unknown document)") : e.record.caption;
        auto *item = new QTreeWidgetItem(
            lstDocuments, {name, QLocale().toString(e.written.toLocalTime(), QLocale::ShortFormat), state});
        // Without a caption, the copy's file path is the only way to tell the rows apart.
        item->setToolTip(0, e.record.caption.isEmpty() ? e.rtfPath : name);
        item->setToolTip(2, state);
    }
    // The first two columns fit their text; the state column gets the remaining width.
    lstDocuments->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    lstDocuments->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    cmdRestore->setEnabled(anyReady);
}

void frmRecover::cmdRestore_Click()
{
    QList<RecoveryEntry> left;
    // Each entry is taken by value so a failed one can be marked before it is kept, without
    // changing m_entries during the loop.
    for (RecoveryEntry e : std::as_const(m_entries)) {
        QString problem;
        // A restored copy leaves the list; only failures are kept.
        if (m_copies.restore(e, m_workspace, &problem))
            continue;
        // A Ready copy that fails becomes Damaged with restore's reason, so the redrawn row
        // explains it and the copy cannot be offered again; Damaged and TooLarge keep their own
        // reason.
        if (e.state == RecoveryEntry::State::Ready) {
            e.state = RecoveryEntry::State::Damaged;
            e.problem = problem;
        }
        left << e;
    }
    m_entries = left;
    // Everything was restored, so nothing is left to decide.
    if (m_entries.isEmpty()) {
        close();
        return;
    }
    lblMessage->setText(tr("These copies cannot be restored. Discard removes them; Later keeps them."));
    fillList();
    // The restored documents came to the front; what is left to decide
    // stays in view.
    raise();
    activateWindow();
}

void frmRecover::cmdDiscard_Click()
{
    // Declining leaves the dialog open with all its entries.
    if (!m_messages.confirm(tr("Discard the documents listed? The changes in them are lost.")))
        return;
    for (const RecoveryEntry &e : std::as_const(m_entries))
        m_copies.discard(e);
    // Cleared so entries() reports nothing left once the dialog closes.
    m_entries.clear();
    close();
}

void frmRecover::cmdLater_Click()
{
    // Closes without calling into the copies, which stay as they are.
    close();
}

void StartRecovery(RecoveryCopies &copies, frmMain &main, MessageBoxService &messages)
{
    QString reason;
    // Empty when the folder is refused, with the reason written to `reason`; nothing is then
    // connected or watched.
    const std::optional<RecoveryScan> found = copies.start(&reason);
    if (!found) {
        main.ShowStatus(frmRecover::tr("No recovery copies are kept: %1").arg(reason));
        return;
    }
    // The signal covers only documents created from now on, so the loop below adds the windows
    // that already exist.
    QObject::connect(&copies, &RecoveryCopies::Problem, &main, &frmMain::ShowStatus);
    QObject::connect(&main, &frmMain::DocumentCreated, &copies, &RecoveryCopies::watch);
    for (frmDocument *document : main.documents())
        copies.watch(document);
    // Watching is already set up, so returning here still keeps copies; it only skips a dialog
    // with nothing to show.
    if (found->entries.isEmpty() && found->dropped == 0)
        return;
    // Modeless and without owner, like every window of the program; shown
    // last, so it is the one in front.
    auto *window = new frmRecover(*found, copies, main, messages);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace plinder
