#pragma once

#include <QByteArrayView>
#include <QString>

class QTextDocument;

namespace plinder::rtf {

// The largest input the reader accepts.
constexpr qsizetype MaxInputSize = qsizetype(512) * 1024 * 1024;

// The most text the reader builds: the length of the document's plain text,
// in UTF-16 units with one for each paragraph mark between paragraphs.
constexpr qsizetype MaxTextLength = qsizetype(256) * 1024 * 1024;

// The most paragraphs and table cells the reader builds, counted as they are
// made: each costs the document a few hundred bytes, whatever its text. A
// table's cells are made twice (gathered, then placed), and once more for
// each table around it.
constexpr qsizetype MaxBlocks = qsizetype(4) * 1000 * 1000;

// Reads RTF, or plain text when `data` does not begin with "{\rtf", into `document`, replacing its content.
// Never crashes or hangs on any input; linear time; no recursion on nesting. Returns false with a reason in *error
// only when nothing usable could be built (e.g. out of memory / too large: more text than maxText, or more
// paragraphs and cells than maxBlocks).
bool ReadRtf(QByteArrayView data, QTextDocument &document, QString *error = nullptr,
             qsizetype maxText = MaxTextLength, qsizetype maxBlocks = MaxBlocks);

// As ReadRtf, but for pasting: a final paragraph mark in the RTF is kept as
// an empty last paragraph instead of being taken as the document's end. The
// fragment's pictures share the document's bound with the `pictureBytesHeld`
// of the document they go into (see RtfPicture.h).
bool ReadRtfFragment(QByteArrayView data, QTextDocument &document, QString *error = nullptr,
                     qint64 pictureBytesHeld = 0);

// True when `data` is RTF markup: "{\rtf" at the start, also with white
// space around the brace, or a fragment that opens with "{\" and a known
// RTF control word.
bool LooksLikeRtf(QByteArrayView data);

} // namespace plinder::rtf
