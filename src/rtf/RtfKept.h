#pragma once

#include <QByteArray>
#include <QString>
#include <QTextFormat>

class QTextCharFormat;
class QTextDocument;

namespace plinder::rtf {

// What the document cannot show is kept as RTF and written back where it was.
//
// A group tied to a place in the text (header, footnote, comment, picture,
// bookmark, hidden text...) rides on one object character whose format
// carries the group: deleting the character deletes the group, and copying it
// carries the group along. Groups of the whole document (stylesheet, list
// definitions, document info...) and the tables they refer to by number
// (fonts, colours) are kept in the root frame's format.

// Object type of a character that only carries kept RTF (pictures that show
// are images, but carry their RTF all the same).
constexpr int KeptObjectType = QTextFormat::UserObject + 1;

enum KeptProperty {
    KeptRtf = QTextFormat::UserProperty + 0x5200, // QByteArray: the group, braces included
    FieldInstruction,  // QByteArray: the {\*\fldinst ...} group of the field a run is the result of
    DocumentGroups,    // QByteArray: groups of the whole document, in their order
    DocumentFonts,     // QStringList: "number charset name" of the original font table
    DocumentColors,    // QStringList: "#rrggbb" or "" (automatic) by original index
    DocumentCodePage,  // int: the \ansicpg of the original
    ListNumber,        // int on a list format: the \ls the paragraphs used
    CellRight,         // int on a table cell format: the \cellx of its right edge, in twips
    SectionFormat,     // QByteArray: the section formatting words of the first section
    NestedCells,       // QString on a block format: the cells around it of tables too deep to show (see below)
    ContentDigest,     // int on a character format: see SetContentDigest
    OuterFields,       // QByteArrayList: the instruction groups of the fields around FieldInstruction's, the outermost first
    // Control words the reader does not know, as read ("\foo\bar2"): on a
    // character format those of the run, on a block format those read
    // before the paragraph's text. Written back where they were.
    KeptWords = KeptRtf + 0x40,
    KeptParagraphWords,    // QByteArray on a block format: see KeptWords
    ParagraphGroups,   // QByteArray on a block format: groups of the paragraph, not of its text ({\*\listtag0})
};

// Unknown words kept per run state (and per paragraph, and the groups of a
// paragraph): more are dropped and counted in the document's
// DroppedWordsProperty.
constexpr qsizetype MaxKeptWords = 4096;
// Kept words written out into formats across one document.
constexpr qsizetype MaxKeptWordsTotal = qsizetype(16) * 1024 * 1024;
constexpr char DroppedWordsProperty[] = "plinderDroppedWords";

// Tables in cells deeper than this are shown as paragraphs of the deepest
// cell shown: Qt lays out a table's cells several times over to size its
// columns, so each level shown multiplies the layout work of all inside it.
// Each of those paragraphs keeps, in NestedCells, the cells it is in, one
// level after the other, the outermost first, joined by '/': "row.cell" with
// numbers that tell rows and cells apart, and on the paragraph that ends a
// row's last cell ":" and the row's \cellx, ','-separated (a cell merged
// with the one above adds MergedUpFlag).
constexpr int ShownNesting = 2;
constexpr int MergedUpFlag = 1 << 16;

// Qt's format collection hashes every byte array and string list alike, so
// a new format that differs from the others only in them (kept RTF, field
// instructions and the fields around them, bookmark names, font families)
// would be compared with each of those: a digest of them, as an int, tells
// such formats apart. Call it once those properties are set.
void SetContentDigest(QTextFormat &format);

// The RTF a character carries, or an empty array.
QByteArray KeptRtfOf(const QTextCharFormat &format);

// The first control word of a kept group ("header", "pict", "v"...).
QString KeptKind(const QByteArray &rtf);

// The link target a field instruction names (HYPERLINK "x" or HYPERLINK \l "y"
// as "#y"); empty for other fields.
QString HyperlinkTarget(QByteArrayView instruction);

} // namespace plinder::rtf
