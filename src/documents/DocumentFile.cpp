#include "documents/DocumentFile.h"

#include "platform/AppError.h"
#include "rtf/reader/RtfReader.h"
#include "rtf/writer/RtfWriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>

#include <cerrno>
#include <cstring>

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

// Turns the system's wording of a failure into ours, with a number.
[[noreturn]] void failWith(const QString &path, const QString &systemError)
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
        if (systemError.contains(text, Qt::CaseInsensitive))
            fail(path, k.number, FileError::tr(k.reason));
    }
    fail(path, ErrorNumber::PathFileAccess, systemError.isEmpty() ? FileError::tr("cannot be accessed") : systemError);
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
    const auto tooLarge = [&](const QString &size, const QString &limit) {
        fail(path, ErrorNumber::OutOfMemory,
             FileError::tr("file too large to open again (%1; Plinder opens up to %2)").arg(size, limit));
    };
    const QLocale c = QLocale::c();
    const qsizetype textLength = document.characterCount() - 1; // the last paragraph has no mark
    if (textLength > limits.text)
        tooLarge(FileError::tr("%1 characters").arg(textLength), FileError::tr("%1 characters").arg(limits.text));
    QByteArray bytes;
    try {
        bytes = rtf::WriteRtf(document);
    } catch (const std::bad_alloc &) {
        fail(path, ErrorNumber::OutOfMemory, FileError::tr("out of memory"));
    }
    if (bytes.size() > limits.bytes) {
        const auto size = [&](qint64 bytes) { return c.formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat); };
        tooLarge(FileError::tr("%1 as RTF").arg(size(bytes.size())), size(limits.bytes));
    }
    // The new file is written beside the target and renamed over it only
    // when complete, so the old one survives any failure. The folder must
    // take the new file, which replacing in place would not need.
    if (!folder.isWritable() || (info.exists() && !info.isWritable()))
        fail(path, ErrorNumber::PermissionDenied, FileError::tr("access denied"));
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    // Unbuffered: a failing write reports its own reason at once, instead of
    // a later flush losing it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        failWith(path, file.errorString());
    // The new file takes the old one's mode. QSaveFile copies it with the
    // "user" bits, which say what this process may do: for root, a
    // read-only file would come back writable. Only the owner, group and
    // other bits are the mode.
    if (info.exists()) {
        constexpr QFileDevice::Permissions mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner
            | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        if (!file.setPermissions(QFile::permissions(path) & mode)) {
            const QString error = file.errorString();
            file.cancelWriting();
            failWith(path, error);
        }
    }
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const qint64 written = file.write(data, left);
        if (written <= 0) {
            const QString error = file.errorString();
            file.cancelWriting();
            failWith(path, error);
        }
        data += written;
        left -= written;
    }
    if (!file.commit())
        failWith(path, file.errorString());
}

QString CodecFailureText(const QString &reason)
{
    // The codec's reasons are worded as ours, so they translate alike. Those
    // that only the codec gives:
    (void)QT_TRANSLATE_NOOP("plinder::FileError", "too many paragraphs and table cells");
    return FileError::tr(reason.toUtf8().constData());
}

} // namespace plinder
