#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QTextCursor;
class QTextDocument;

namespace plinder::rtf {

// What the editor needs of the RTF codec. Every failure throws AppError with
// a message that names the file (where there is one) and the reason.

// Reads a whole file into a new detached document (RTF, or plain text when
// the file does not begin with "{\rtf"). Undo is off in the result.
std::unique_ptr<QTextDocument> LoadDocument(const QString &path);

// Writes the document as RTF, atomically: the old file stays on any failure.
void SaveDocument(const QTextDocument &document, const QString &path);

// A complete RTF document holding just the cursor's selection.
QByteArray SelectionToRtf(const QTextCursor &cursor);

// Replaces the cursor's selection: RTF text is inserted with its formatting,
// any other text as plain text; empty text changes nothing.
void InsertRtf(QTextCursor &cursor, const QString &text);

} // namespace plinder::rtf
