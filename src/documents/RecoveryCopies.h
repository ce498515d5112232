#pragma once

#include "documents/RecoveryFolder.h"
#include "documents/RecoverySchedule.h"

#include <QCoreApplication>
#include <QObject>
#include <QSet>
#include <QThreadPool>

#include <chrono>
#include <optional>

namespace plinder {

class DocumentCopy;
class Workspace;
class frmDocument;

// Keeps a recovery copy of every document with unsaved changes, so that
// what was typed survives the program's death. The copy is written a few
// seconds after the typing pauses (see RecoverySchedule) and goes when the
// document is saved, its changes are undone or discarded, or it closes.
// The RTF is made on the interface thread, in steps between its events, and
// its files are written on a thread of their own, one copy after the other.
class RecoveryCopies : public QObject {
    Q_OBJECT
public:
    explicit RecoveryCopies(RecoveryFolder &folder, RecoverySchedule::Delays delays = {},
                            RecoverySchedule::Clock clock = {}, QObject *parent = nullptr);
    ~RecoveryCopies() override;

    // Readies the folder and finds what earlier runs left; nothing (and no
    // copies are written this run) when the folder is refused (*reason).
    std::optional<RecoveryScan> start(QString *reason);

    // Keeps copies of this document from now on; once per document.
    void watch(frmDocument *document);

    // Brings a copy back into a document window: the pristine first
    // document, or a new one. Its caption and file are the copy's, and it is
    // modified. The old copy goes once this run's copy of it is written.
    // False, changing nothing, when the copy cannot be read (*problem).
    bool restore(const RecoveryEntry &entry, Workspace &workspace, QString *problem);
    // Removes a copy an earlier run left.
    void discard(const RecoveryEntry &entry);

    // Waits until every copy asked for is written or removed.
    void waitForWrites();
    // A normal end: every document has been saved or its changes let go,
    // so no copy of this run stays.
    void finish();

    RecoveryFolder &folder() { return m_folder; }

Q_SIGNALS:
    // A copy could not be written; in the user's language.
    void Problem(const QString &text);

private:
    friend class DocumentCopy;
    void copyNow(DocumentCopy &copy, const QStringList &thenRemove = {});
    // Makes more of the copy's RTF; once made, hands it to the copying
    // thread.
    void step(DocumentCopy &copy, std::chrono::milliseconds budget);
    void removeCopy(DocumentCopy &copy);
    void written(DocumentCopy *copy);

    RecoveryFolder &m_folder;
    RecoverySchedule::Delays m_delays;
    RecoverySchedule::Clock m_clock;
    bool m_enabled = false;
    QSet<QString> m_ids; // every copy this run named
    QSet<DocumentCopy *> m_making; // whose RTF is being made
    QThreadPool m_pool;  // one thread: writes and removals in the order asked
};

} // namespace plinder
