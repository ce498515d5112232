#pragma once

#include <QByteArray>
#include <QColor>
#include <QSize>
#include <QString>

#include <memory>

class QTextDocument;
class QTextListFormat;

namespace plinder::test {

// The document in a compact, readable form: paragraphs joined by "\n", each
// starting with "<r>", "<c>" or "<j>" unless left-aligned; "[biu]" marks
// where bold, italic and underline change ("[]" for none). A character that
// carries kept RTF shows as its group's first control word: "{footnote}".
QString describe(const QTextDocument &document);

// As describe, with font family, point size and colours in every marker:
// "[b|Arial|12|#ff0000|#00ff00]". Unset values are left empty.
QString describeFull(const QTextDocument &document);

// The tables of the document, one a line, by their structure only:
// "[a|b/c|d]" for two rows of two cells; paragraphs in a cell joined by "¶",
// a table in a cell in brackets where it stands, a merged cell's span before
// its text: "(2x1)a" for two rows and one column.
QString describeTables(const QTextDocument &document);

// Only the text: paragraphs joined by "\n", line breaks and the rest as they
// are; kept groups (headers, notes, pictures...) are not text.
QString describeText(const QTextDocument &document);

// The document's structure, a paragraph a line: "|r,c|" before a paragraph
// of a table cell ("|r,c|span2|" for a merged one), "<L1 decimal 1>" before
// a list item (L1, L2... tell the lists apart), then the alignment as in
// describe; in the text "{kind}" for a kept group, "{picture #rrggbb}" for a
// picture with the colour its resource draws, and "[href|text]" for a link.
QString describeStructure(const QTextDocument &document);

// A list's level counted from 1: its indent steps, or for a list whose
// items stand at their level's indents (no steps), that level.
int listDepth(const QTextListFormat &format);

// How many tables are around the paragraph most deeply nested.
int deepestTables(const QTextDocument &document);

// Reads a file with the RTF reader; fails the test when it cannot.
std::unique_ptr<QTextDocument> readRtfFile(const QString &path);
// Reads `rtf` with the RTF reader; fails the test when it cannot.
std::unique_ptr<QTextDocument> readRtf(const QByteArray &rtf);

// A PNG file of a picture of one colour.
QByteArray pngOf(const QColor &color, QSize size = QSize(2, 2));

// Reads `rtf` with the RTF reader and describes the result.
QString readAndDescribe(const QByteArray &rtf);

} // namespace plinder::test
