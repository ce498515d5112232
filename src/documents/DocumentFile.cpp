#include "documents/DocumentFile.h"

#include "platform/AppError.h"
#include "rtf/reader/RtfReader.h"
#include "rtf/writer/RtfWriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QTextCursor>
#include <QTextDocument>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace plinder {

// Why a file could not be read or written, in the user's language.
class FileError {
    Q_DECLARE_TR_FUNCTIONS(plinder::FileError)
};

namespace {

[[noreturn]] void fail(const QString &path, int number, const QString &reason)
{
    throw AppError(number, path + QStringLiteral(": ") + reason);
}

// Our wording of the system's reason for a failure, with its number.
QString reasonFor(const QString &systemError, int *number)
{
    static const struct {
        int code;
        int number;
        const char *reason;
    } known[] = {
        {ENOSPC, ErrorNumber::DiskFull, QT_TRANSLATE_NOOP("plinder::FileError", "no space left")},
        {EDQUOT, ErrorNumber::DiskFull, QT_TRANSLATE_NOOP("plinder::FileError", "no space left")},
        {EFBIG, ErrorNumber::DiskFull, QT_TRANSLATE_NOOP("plinder::FileError", "file too large")},
        {EACCES, ErrorNumber::PermissionDenied, QT_TRANSLATE_NOOP("plinder::FileError", "access denied")},
        {EPERM, ErrorNumber::PermissionDenied, QT_TRANSLATE_NOOP("plinder::FileError", "access denied")},
        {EROFS, ErrorNumber::PermissionDenied, QT_TRANSLATE_NOOP("plinder::FileError", "access denied (read-only file system)")},
        {EISDIR, ErrorNumber::PathFileAccess, QT_TRANSLATE_NOOP("plinder::FileError", "is a folder")},
        {ENOTDIR, ErrorNumber::PathNotFound, QT_TRANSLATE_NOOP("plinder::FileError", "folder not found")},
        {ENOENT, ErrorNumber::FileNotFound, QT_TRANSLATE_NOOP("plinder::FileError", "not found")},
        {EIO, ErrorNumber::PathFileAccess, QT_TRANSLATE_NOOP("plinder::FileError", "input/output error")},
        {ENOMEM, ErrorNumber::OutOfMemory, QT_TRANSLATE_NOOP("plinder::FileError", "out of memory")},
    };
    for (const auto &k : known) {
        const QString text = QString::fromLocal8Bit(std::strerror(k.code));
        if (systemError.contains(text, Qt::CaseInsensitive)) {
            *number = k.number;
            return FileError::tr(k.reason);
        }
    }
    *number = ErrorNumber::PathFileAccess;
    return systemError.isEmpty() ? FileError::tr("cannot be accessed") : systemError;
}

// Turns the system's wording of a failure into ours, with a number.
[[noreturn]] void failWith(const QString &path, const QString &systemError)
{
    int number = 0;
    const QString reason = reasonFor(systemError, &number);
    fail(path, number, reason);
}

// Writes all of `data`; false on the first failing write.
bool writeAll(QFileDevice &file, const char *data, qint64 size)
{
    while (size > 0) {
        const qint64 written = file.write(data, size);
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

// Copies what is left of `from` into `to`; on failure the reason is in
// *error.
bool copyRest(QFileDevice &from, QFileDevice &to, QString *error)
{
    QByteArray chunk(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 read = from.read(chunk.data(), chunk.size());
        if (read < 0) {
            *error = from.errorString();
            return false;
        }
        if (read == 0)
            return true;
        if (!writeAll(to, chunk.constData(), read)) {
            *error = to.errorString();
            return false;
        }
    }
}

bool syncToDisk(QFileDevice &file)
{
#ifdef Q_OS_UNIX
    return ::fsync(file.handle()) == 0;
#else
    return file.flush();
#endif
}

// Writes over the file where it stands, keeping its other names, owner,
// group and mode. Its old content goes first to a private copy beside it;
// if the writing fails part way, the copy is written back.
void writeInPlace(const QString &path, const QByteArray &bytes)
{
    QFile target(path);
    // ReadWrite: WriteOnly would empty the file before the copy is made.
    if (!target.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        failWith(path, target.errorString());
    QTemporaryFile backup(path + QStringLiteral(".XXXXXX"));
    if (!backup.open())
        failWith(path, backup.errorString());
    QString error;
    if (!copyRest(target, backup, &error) || !backup.flush() || !syncToDisk(backup))
        failWith(path, error.isEmpty() ? backup.errorString() : error);
    const qint64 oldSize = backup.size();
    if (target.seek(0) && writeAll(target, bytes.constData(), bytes.size()) && target.resize(bytes.size())
        && syncToDisk(target))
        return; // the copy goes with `backup`
    error = target.errorString();
    int number = 0;
    const QString reason = reasonFor(error, &number);
    QString ignored;
    if (target.seek(0) && backup.seek(0) && copyRest(backup, target, &ignored) && target.resize(oldSize)
        && syncToDisk(target))
        fail(path, number, reason);
    // The old content could not be put back: the copy stays for the user.
    backup.setAutoRemove(false);
    fail(path, number, FileError::tr("%1; the old content is kept in %2").arg(reason, backup.fileName()));
}

#ifdef Q_OS_UNIX
// Gives the file behind `fd` the owner and group in `old`; true when it has
// them (root may give any; others only a group of their own).
bool takeOwnerAndGroup(int fd, const struct stat &old)
{
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        return false;
    if (now.st_uid == old.st_uid && now.st_gid == old.st_gid)
        return true;
    return ::fchown(fd, old.st_uid, old.st_gid) == 0;
}
#endif

// The document as the RTF a save writes; a refusal instead when the file
// would break the limits or memory ran out (*refusal says why, the bytes
// are empty).
QByteArray encodeWithinLimits(const QTextDocument &document, const FileLimits &limits, QString *refusal)
{
    const auto tooLarge = [&](const QString &size, const QString &limit) {
        *refusal = FileError::tr("file too large to open again (%1; Plinder opens up to %2)").arg(size, limit);
        return QByteArray();
    };
    const qsizetype textLength = document.characterCount() - 1; // the last paragraph has no mark
    if (textLength > limits.text)
        return tooLarge(FileError::tr("%1 characters").arg(textLength), FileError::tr("%1 characters").arg(limits.text));
    QByteArray bytes;
    try {
        bytes = rtf::WriteRtf(document);
    } catch (const std::bad_alloc &) {
        *refusal = FileError::tr("out of memory");
        return {};
    }
    if (bytes.size() > limits.bytes) {
        const QLocale c = QLocale::c();
        const auto size = [&](qint64 bytes) { return c.formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat); };
        return tooLarge(FileError::tr("%1 as RTF").arg(size(bytes.size())), size(limits.bytes));
    }
    return bytes;
}

QByteArray readWholeFile(const QString &path, const FileLimits &limits)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        fail(path, ErrorNumber::FileNotFound, FileError::tr("not found"));
    if (info.isDir())
        fail(path, ErrorNumber::PathFileAccess, FileError::tr("is a folder"));
    if (!info.isFile())
        fail(path, ErrorNumber::PathFileAccess, FileError::tr("is not a file"));
    if (info.size() > limits.bytes)
        fail(path, ErrorNumber::OutOfMemory, FileError::tr("file too large"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        failWith(path, file.errorString());
    // Plain text is decoded whole, at up to a character a byte, where RTF
    // builds only its text: a plain file of more bytes than the text limit
    // is refused unread.
    const qint64 maxSize =
        info.size() > limits.text && !rtf::LooksLikeRtf(file.peek(4096)) ? qint64(limits.text) : limits.bytes;
    if (info.size() > maxSize)
        fail(path, ErrorNumber::OutOfMemory, FileError::tr("file too large"));
    // Read up to the limit and one byte more: a file that grows while we
    // read it is still refused rather than read without end.
    QByteArray data;
    try {
        data = file.read(maxSize + 1);
    } catch (const std::bad_alloc &) {
        fail(path, ErrorNumber::OutOfMemory, FileError::tr("out of memory"));
    }
    if (file.error() != QFileDevice::NoError)
        failWith(path, file.errorString());
    if (data.size() > maxSize)
        fail(path, ErrorNumber::OutOfMemory, FileError::tr("file too large"));
    return data;
}

} // namespace

std::unique_ptr<QTextDocument> LoadDocument(const QString &path, const FileLimits &limits)
{
    const QByteArray data = readWholeFile(path, limits);
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    QString error;
    if (!rtf::ReadRtf(data, *document, &error, limits.text))
        fail(path, ErrorNumber::OutOfMemory, CodecFailureText(error));
    return document;
}

void SaveDocument(const QTextDocument &document, const QString &path, const FileLimits &limits)
{
    const QFileInfo info(path);
    if (path.isEmpty())
        fail(path, ErrorNumber::PathNotFound, FileError::tr("no file name"));
    if (info.isDir())
        fail(path, ErrorNumber::PathFileAccess, FileError::tr("is a folder"));
    const QFileInfo folder(info.absolutePath());
    if (!folder.isDir())
        fail(path, ErrorNumber::PathNotFound, FileError::tr("folder not found"));
    if (info.exists() && !info.isFile())
        fail(path, ErrorNumber::PathFileAccess, FileError::tr("is not a file"));

    // A file that LoadDocument would refuse is not written: the old one
    // stays, and the user still has the text in the editor.
    QString refusal;
    const QByteArray bytes = encodeWithinLimits(document, limits, &refusal);
    if (!refusal.isEmpty())
        fail(path, ErrorNumber::OutOfMemory, refusal);
    // The new file is written beside the target and renamed over it only
    // when complete, so the old one survives any failure. The folder must
    // take the new file (or, in place, the copy of the old one).
    if (!folder.isWritable() || (info.exists() && !info.isWritable()))
        fail(path, ErrorNumber::PermissionDenied, FileError::tr("access denied"));
#ifdef Q_OS_UNIX
    struct stat old {};
    const bool exists = ::stat(QFile::encodeName(path).constData(), &old) == 0;
    // A new file under this name would split it from its other names.
    if (exists && old.st_nlink > 1)
        return writeInPlace(path, bytes);
#else
    const bool exists = info.exists();
#endif
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    // Unbuffered: a failing write reports its own reason at once, instead of
    // a later flush losing it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        failWith(path, file.errorString());
    if (exists) {
#ifdef Q_OS_UNIX
        // Saved by root, a file of nobody:adm would become root's; saved by
        // another user who may write it, that user's. Where the new file
        // cannot take the old owner and group, the old file is written over.
        if (!takeOwnerAndGroup(file.handle(), old)) {
            file.cancelWriting();
            return writeInPlace(path, bytes);
        }
#endif
        // The new file takes the old one's mode. QSaveFile copies it with
        // the "user" bits, which say what this process may do: for root, a
        // read-only file would come back writable. Only the owner, group
        // and other bits are the mode. After the owner: changing that
        // clears the set-id bits.
        constexpr QFileDevice::Permissions mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner
            | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        if (!file.setPermissions(QFile::permissions(path) & mode)) {
            const QString error = file.errorString();
            file.cancelWriting();
            failWith(path, error);
        }
    }
    if (!writeAll(file, bytes.constData(), bytes.size())) {
        const QString error = file.errorString();
        file.cancelWriting();
        failWith(path, error);
    }
    if (!file.commit())
        failWith(path, file.errorString());
}

QString SaveSizeRefusal(const QTextDocument &document, const FileLimits &limits)
{
    QString refusal;
    encodeWithinLimits(document, limits, &refusal);
    return refusal;
}

DiskStamp StampOf(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {true, qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
            quint64(st.st_dev), quint64(st.st_ino)};
#else
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return {};
    return {true, info.size(), info.lastModified().toMSecsSinceEpoch() * 1000000, 0, 0};
#endif
}

DiskChange ChangeSince(const DiskStamp &then, const QString &path)
{
    if (!then.exists)
        return DiskChange::None;
    const DiskStamp now = StampOf(path);
    if (!now.exists)
        return DiskChange::Removed;
    return now == then ? DiskChange::None : DiskChange::Changed;
}

QString CodecFailureText(const QString &reason)
{
    // The codec's reasons are worded as ours, so they translate alike. Those
    // that only the codec gives:
    (void)QT_TRANSLATE_NOOP("plinder::FileError", "too many paragraphs and table cells");
    return FileError::tr(reason.toUtf8().constData());
}

} // namespace plinder
