#include "documents/rtf/RtfDocument.h"

#include "documents/rtf/RtfReader.h"
#include "documents/rtf/RtfWriter.h"
#include "platform/AppError.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cerrno>
#include <cstring>

namespace plinder::rtf {

// Why a file could not be read or written, in the user's language.
class FileError {
    Q_DECLARE_TR_FUNCTIONS(plinder::rtf::FileError)
};

namespace {

// Files larger than this are refused before reading: the document would not
// fit in memory beside its source.
constexpr qint64 MaxFileSize = qint64(256) * 1024 * 1024;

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
        {ENOSPC, ErrorNumber::DiskFull, QT_TRANSLATE_NOOP("plinder::rtf::FileError", "no space left")},
        {EDQUOT, ErrorNumber::DiskFull, QT_TRANSLATE_NOOP("plinder::rtf::FileError", "no space left")},
        {EFBIG, ErrorNumber::DiskFull, QT_TRANSLATE_NOOP("plinder::rtf::FileError", "file too large")},
        {EACCES, ErrorNumber::PermissionDenied, QT_TRANSLATE_NOOP("plinder::rtf::FileError", "access denied")},
        {EPERM, ErrorNumber::PermissionDenied, QT_TRANSLATE_NOOP("plinder::rtf::FileError", "access denied")},
        {EROFS, ErrorNumber::PermissionDenied, QT_TRANSLATE_NOOP("plinder::rtf::FileError", "access denied (read-only file system)")},
        {EISDIR, ErrorNumber::PathFileAccess, QT_TRANSLATE_NOOP("plinder::rtf::FileError", "is a folder")},
        {ENOTDIR, ErrorNumber::PathNotFound, QT_TRANSLATE_NOOP("plinder::rtf::FileError", "folder not found")},
        {ENOENT, ErrorNumber::FileNotFound, QT_TRANSLATE_NOOP("plinder::rtf::FileError", "not found")},
        {EIO, ErrorNumber::PathFileAccess, QT_TRANSLATE_NOOP("plinder::rtf::FileError", "input/output error")},
        {ENOMEM, ErrorNumber::OutOfMemory, QT_TRANSLATE_NOOP("plinder::rtf::FileError", "out of memory")},
    };
    for (const auto &k : known) {
        const QString text = QString::fromLocal8Bit(std::strerror(k.code));
        if (systemError.contains(text, Qt::CaseInsensitive))
            fail(path, k.number, FileError::tr(k.reason));
    }
    fail(path, ErrorNumber::PathFileAccess, systemError.isEmpty() ? FileError::tr("cannot be accessed") : systemError);
}

QByteArray readWholeFile(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        fail(path, ErrorNumber::FileNotFound, FileError::tr("not found"));
    if (info.isDir())
        fail(path, ErrorNumber::PathFileAccess, FileError::tr("is a folder"));
    if (!info.isFile())
        fail(path, ErrorNumber::PathFileAccess, FileError::tr("is not a file"));
    if (info.size() > MaxFileSize)
        fail(path, ErrorNumber::OutOfMemory, FileError::tr("file too large"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        failWith(path, file.errorString());
    // Read up to the limit and one byte more: a file that grows while we
    // read it is still refused rather than read without end.
    QByteArray data;
    try {
        data = file.read(MaxFileSize + 1);
    } catch (const std::bad_alloc &) {
        fail(path, ErrorNumber::OutOfMemory, FileError::tr("out of memory"));
    }
    if (file.error() != QFileDevice::NoError)
        failWith(path, file.errorString());
    if (data.size() > MaxFileSize)
        fail(path, ErrorNumber::OutOfMemory, FileError::tr("file too large"));
    return data;
}

// Clipboard text is Unicode; RTF is bytes. Characters beyond Latin-1 go in
// as \u escapes in a group of their own, so they are read whatever the
// text's \uc says.
QByteArray rtfBytes(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x100) {
            bytes.append(char(u));
        } else {
            bytes.append("{\\uc0\\u").append(QByteArray::number(int(std::int16_t(u)))).append('}');
        }
    }
    return bytes;
}

} // namespace

std::unique_ptr<QTextDocument> LoadDocument(const QString &path)
{
    const QByteArray data = readWholeFile(path);
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    QString error;
    // The reader's reasons are worded as ours, so they translate alike.
    if (!ReadRtf(data, *document, &error))
        fail(path, ErrorNumber::OutOfMemory, FileError::tr(error.toUtf8().constData()));
    return document;
}

void SaveDocument(const QTextDocument &document, const QString &path)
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

    QByteArray rtf;
    try {
        rtf = WriteRtf(document);
    } catch (const std::bad_alloc &) {
        fail(path, ErrorNumber::OutOfMemory, FileError::tr("out of memory"));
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
    const char *data = rtf.constData();
    qint64 left = rtf.size();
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

QByteArray SelectionToRtf(const QTextCursor &cursor)
{
    if (!cursor.document())
        return WriteRtf(QTextDocument());
    return WriteRtfRange(*cursor.document(), cursor.selectionStart(), cursor.selectionEnd());
}

void InsertRtf(QTextCursor &cursor, const QString &text)
{
    if (text.isEmpty())
        return;
    const QByteArray bytes = rtfBytes(text);
    if (!LooksLikeRtf(bytes)) {
        cursor.insertText(text);
        return;
    }
    QTextDocument pasted;
    QString error;
    if (!ReadRtfFragment(bytes, pasted, &error))
        throw AppError(ErrorNumber::OutOfMemory, error);

    cursor.beginEditBlock();
    cursor.removeSelectedText();
    if (!pasted.isEmpty()) {
        const QTextBlockFormat original = cursor.blockFormat();
        const int count = pasted.blockCount();
        int index = 0;
        for (QTextBlock block = pasted.begin(); block.isValid(); block = block.next(), ++index) {
            for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                cursor.insertText(fragment.text(), fragment.charFormat());
            }
            const bool last = index == count - 1;
            // A pasted paragraph mark brings its paragraph's alignment; so
            // does a last paragraph that fills its paragraph alone.
            if (!last || cursor.block().length() == block.length()) {
                QTextBlockFormat format = cursor.blockFormat();
                format.setAlignment(block.blockFormat().alignment());
                cursor.setBlockFormat(format);
            }
            if (!last)
                cursor.insertBlock(original);
        }
    }
    cursor.endEditBlock();
}

} // namespace plinder::rtf
