#pragma once

#include "documents/DocumentFile.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <map>
#include <memory>
#include <optional>

class QLockFile;

namespace plinder {

// What a recovery copy tells of the document it keeps.
struct RecoveryRecord {
    QString caption;
    QString path;        // the document's file; empty while untitled
    qint32 untitled = 0; // its number while untitled
    QDateTime written;   // when the copy was made (UTC)
    DiskStamp stamp;     // the file as the document last read or wrote it
};

// The record as a small JSON text, and back; nothing when the text is not a
// whole record (damaged, cut short, or too large).
QByteArray EncodeRecord(const RecoveryRecord &record);
std::optional<RecoveryRecord> DecodeRecord(const QByteArray &text);

// One copy left by a Plinder that is no longer running.
struct RecoveryEntry {
    enum class State { Ready, Damaged, TooLarge };
    QString id; // names its files: "<instance>-<serial>"
    QString rtfPath;
    RecoveryRecord record; // empty fields when damaged
    State state = State::Ready;
    QString problem;       // why it cannot be restored, in the user's language
    qint64 bytes = 0;      // its files together
    QDateTime written;     // the record's time, or the files' when damaged
    DiskChange fileChange = DiskChange::None; // its file since the document read it
    bool savedAfterCopy = false;               // ... changed after the copy was made
};

// What a scan of the folder found: copies no running Plinder owns, newest
// first, and how many older ones were dropped to keep within the bound.
struct RecoveryScan {
    QList<RecoveryEntry> entries;
    int dropped = 0;
};

// The folder of recovery copies (0700, the user's own) and this instance's
// share of it. Each running Plinder holds a lock file named by its instance
// id and names its copies with it; a copy whose instance no longer holds
// its lock is offered at start, and the instance that finds it takes that
// lock over so that no other instance offers it too.
struct RecoveryBounds {
    qint64 copyBytes = FileLimits{}.bytes; // a larger copy cannot be read back
    qint64 totalBytes = qint64(1) << 30;   // the folder's copies together
};

class RecoveryFolder {
public:
    using Bounds = RecoveryBounds;

    explicit RecoveryFolder(QString path, Bounds bounds);
    explicit RecoveryFolder(QString path) : RecoveryFolder(std::move(path), Bounds{}) {}
    ~RecoveryFolder();
    RecoveryFolder(const RecoveryFolder &) = delete;
    RecoveryFolder &operator=(const RecoveryFolder &) = delete;

    // <app local data>/recovery
    static QString DefaultPath();

    // Makes the folder (0700) or checks the one there: a symbolic link, a
    // file or a folder of another user is refused (false, *reason says why);
    // a looser mode is tightened.
    bool prepare(QString *reason);
    const QString &path() const { return m_path; }
    const QString &instanceId() const { return m_instance; }
    const Bounds &bounds() const { return m_bounds; }

    // A new name for the copies of one document of this instance.
    QString newCopyId();
    // Takes this instance's lock, once; false when it cannot (*reason).
    bool lockInstance(QString *reason);

    // Writes both files of a copy, each whole or not at all (0600). Throws
    // AppError. Safe on any thread: it touches no member but the path.
    void write(const QString &id, const QByteArray &rtf, const RecoveryRecord &record) const;
    void remove(const QString &id) const;

    // The copies whose instance is gone, taking their locks over; the oldest
    // of them are removed while all copies in the folder together pass the
    // total bound. Symbolic links are skipped, never followed.
    RecoveryScan scan();

    QString rtfPathOf(const QString &id) const;
    QString recordPathOf(const QString &id) const;

private:
    QString m_path;
    Bounds m_bounds;
    QString m_instance;
    int m_serial = 0;
    std::unique_ptr<QLockFile> m_lock;
    std::map<QString, std::unique_ptr<QLockFile>> m_adopted; // locks of gone instances, by id
};

} // namespace plinder
