#pragma once

#include <QByteArray>

class QTextDocument;

namespace plinder::rtf {

// The whole document as RTF (7-bit, deterministic).
QByteArray WriteRtf(const QTextDocument &document);

// The characters from `start` to `end` (document positions) as a complete
// RTF document. A paragraph mark is written for each paragraph end inside
// the range, so a partial last paragraph pastes without one.
QByteArray WriteRtfRange(const QTextDocument &document, int start, int end);

} // namespace plinder::rtf
