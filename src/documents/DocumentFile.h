#pragma once

#include "rtf/reader/RtfReader.h"

#include <QString>

#include <memory>

class QTextDocument;

namespace plinder {

// Documents as files. Every failure throws AppError with a message that
// names the file and the reason, in the user's language.

// What a file may hold to be opened. Saving keeps to the same limits, so
// that whatever is saved opens again.
struct FileLimits {
    qint64 bytes = rtf::MaxInputSize;
    qsizetype text = rtf::MaxTextLength; // as ReadRtf counts it
};

// Reads a whole file into a new detached document (RTF, or plain text when
// the file does not begin with "{\rtf"). Undo is off in the result.
std::unique_ptr<QTextDocument> LoadDocument(const QString &path, const FileLimits &limits = {});

// Writes the document as RTF: the old file stays on any failure, and its
// mode, owner and group are kept (owner and group as far as the process may
// set them). Normally a new file replaces the old name whole; a file with
// more than one name (hard links), or whose owner or group the new file
// could not take, is written in place after a backup copy beside it, which
// is put back should the writing fail. A document whose file would break
// the limits is not saved.
void SaveDocument(const QTextDocument &document, const QString &path, const FileLimits &limits = {});

// Why the document as it is could not be saved within the limits (its RTF
// would not open again), in the user's language; empty when it could.
QString SaveSizeRefusal(const QTextDocument &document, const FileLimits &limits = {});

// What a file was when a document last read or wrote it: enough to tell
// that another program changed, replaced or removed it since.
struct DiskStamp {
    bool exists = false;
    qint64 size = 0;
    qint64 modified = 0; // nanoseconds since the epoch
    quint64 device = 0;
    quint64 inode = 0;
    friend bool operator==(const DiskStamp &, const DiskStamp &) = default;
};
DiskStamp StampOf(const QString &path);

// What became of a file since `then` was taken: written over or replaced
// (another size, time or file), removed, or nothing. A stamp of a file that
// did not exist then tells of no change.
enum class DiskChange { None, Changed, Removed };
DiskChange ChangeSince(const DiskStamp &then, const QString &path);

// Why the codec refused to read or paste, in the user's language.
QString CodecFailureText(const QString &reason);

} // namespace plinder
