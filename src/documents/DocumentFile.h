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

// Writes the document as RTF, atomically: the old file stays on any failure,
// and its mode is kept. A document whose file would break the limits is not
// saved.
void SaveDocument(const QTextDocument &document, const QString &path, const FileLimits &limits = {});

// Why the codec refused to read or paste, in the user's language.
QString CodecFailureText(const QString &reason);

} // namespace plinder
