// Placeholder until the RTF reader and writer land: plain text only.
#include "documents/rtf/RtfDocument.h"

#include "shell/AppError.h"

#include <QFile>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace plinder::rtf {

// Any failure to open is reported as not found, whatever the reason; the bytes are taken as UTF-8
// and shown as plain text, so RTF markup appears as it stands.
std::unique_ptr<QTextDocument> LoadDocument(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(ErrorNumber::FileNotFound, path + QStringLiteral(": ") + file.errorString());
    auto doc = std::make_unique<QTextDocument>();
    doc->setUndoRedoEnabled(false);
    doc->setPlainText(QString::fromUtf8(file.readAll()));
    return doc;
}

void SaveDocument(const QTextDocument &document, const QString &path)
{
    QSaveFile file(path);
    // Each step runs only when the one before succeeded, and QSaveFile replaces the target only on
    // commit, so a failed write leaves the old file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(document.toPlainText().toUtf8()) < 0 || !file.commit())
        throw AppError(ErrorNumber::PathFileAccess, path + QStringLiteral(": ") + file.errorString());
}

QByteArray SelectionToRtf(const QTextCursor &cursor)
{
    // selectedText gives paragraph breaks as U+2029, which go out as UTF-8 bytes.
    return cursor.selectedText().toUtf8();
}

void InsertRtf(QTextCursor &cursor, const QString &text)
{
    if (!text.isEmpty())
        cursor.insertText(text);
}

} // namespace plinder::rtf
