#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace plinder::test {

// The document in a compact, readable form: paragraphs joined by "\n", each
// starting with "<r>", "<c>" or "<j>" unless left-aligned; "[biu]" marks
// where bold, italic and underline change ("[]" for none). A character that
// carries kept RTF shows as its group's first control word: "{footnote}".
QString describe(const QTextDocument &document);

// As describe, with font family, point size and colours in every marker:
// "[b|Arial|12|#ff0000|#00ff00]". Unset values are left empty.
QString describeFull(const QTextDocument &document);

// Reads `rtf` with the RTF reader and describes the result.
QString readAndDescribe(const QByteArray &rtf);

} // namespace plinder::test
