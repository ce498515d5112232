#pragma once

#include "documents/rtf/RtfReader.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QTextCursor;
class QTextDocument;

namespace plinder::rtf {

// What the editor needs of the RTF codec. Every failure throws AppError with
// a message that names the file (where there is one) and the reason.

// What a file may hold to be opened. Saving keeps to the same limits, so
// that whatever is saved opens again.
struct FileLimits {
    qint64 bytes = MaxInputSize;
    qsizetype text = MaxTextLength; // as ReadRtf counts it
};

// Reads a whole file into a new detached document (RTF, or plain text when
// the file does not begin with "{\rtf"). Undo is off in the result.
std::unique_ptr<QTextDocument> LoadDocument(const QString &path, const FileLimits &limits = {});

// Writes the document as RTF, atomically: the old file stays on any failure,
// and its mode is kept. A document whose file would break the limits is not
// saved.
void SaveDocument(const QTextDocument &document, const QString &path, const FileLimits &limits = {});

// A complete RTF document holding just the cursor's selection.
QByteArray SelectionToRtf(const QTextCursor &cursor);

// Replaces the cursor's selection: RTF text is inserted with its formatting,
// any other text as plain text; empty text changes nothing.
void InsertRtf(QTextCursor &cursor, const QString &text);

} // namespace plinder::rtf
