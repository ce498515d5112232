#pragma once

#include <QByteArray>
#include <QString>

class QTextCursor;

namespace plinder::rtf {

// A complete RTF document holding just the cursor's selection.
QByteArray SelectionToRtf(const QTextCursor &cursor);

// Replaces the cursor's selection: RTF text is inserted with its formatting,
// any other text as plain text; empty text changes nothing. Throws Error
// when the RTF cannot be built.
void InsertRtf(QTextCursor &cursor, const QString &text);

} // namespace plinder::rtf
