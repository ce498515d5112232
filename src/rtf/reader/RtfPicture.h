#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QTextFormat>

class QTextDocument;

namespace plinder::rtf {

// Pictures (PNG and JPEG) are decoded at the size they are drawn, within
// bounds on memory and work. A picture past a bound is not decoded: it shows
// as a box of its size (PictureNotShownType). Every picture keeps the RTF it
// was read from, which is what a save writes.

// A picture is decoded from at most this many pixels (4096 x 4096)...
constexpr qint64 MaxPicturePixels = qint64(4096) * 4096;
// ...and a JPEG from at most this many scans, each a pass over all of it.
constexpr int MaxJpegScans = 64;
// One open or paste decodes at most this many pixels, all pictures together.
constexpr qint64 MaxPixelsDecodedPerRead = qint64(64) * 1024 * 1024;
// Decoded pictures kept by one document, and by the whole process.
constexpr qint64 MaxDocumentPictureBytes = qint64(64) * 1024 * 1024;
constexpr qint64 MaxProcessPictureBytes = qint64(256) * 1024 * 1024;

// A picture not shown is an object character of this type. Its format holds
// the picture's RTF (KeptRtf), the size it is drawn at in points
// (QTextFormat::ImageWidth and ImageHeight) and its own size in pixels.
constexpr int PictureNotShownType = QTextFormat::UserObject + 2;
constexpr int PicturePixels = QTextFormat::UserProperty + 0x5300; // QSize

// What the pictures of one open or paste may still use.
class PictureBudget {
public:
    // `heldByDocument`: decoded bytes of the pictures the document has.
    explicit PictureBudget(qint64 heldByDocument = 0) : m_documentBytes(MaxDocumentPictureBytes - heldByDocument) {}

    // Takes what decoding `pixels` into `bytes` costs; false, taking nothing,
    // when that is past a bound.
    bool take(qint64 pixels, qint64 bytes);

private:
    qint64 m_documentBytes;
    qint64 m_pixels = MaxPixelsDecodedPerRead;
};

struct Picture {
    QImage image; // at the size drawn; null when not shown
    QSize pixels; // its own size; invalid when Qt cannot read it
    QSizeF size;  // drawn, in points
};

// The picture of a kept {\pict} group: decoded when it is a PNG or JPEG
// within the bounds and the budget.
Picture ReadPicture(const QByteArray &rtf, PictureBudget &budget);

// The size the picture shows at, in points: its goal size, scaled.
QSizeF PictureSize(const QByteArray &rtf, QSize pixels);

// The decoded bytes of the pictures a document holds, those of deleted text
// too (undo brings them back).
qint64 PictureBytesIn(const QTextDocument &document);

// The decoded bytes of every picture read and still held in the process.
qint64 PictureBytesInUse();

// How many scans a JPEG has, counting no further than limit + 1; -1 when the
// data is not laid out as a JPEG.
int JpegScanCount(QByteArrayView jpeg, int limit);

} // namespace plinder::rtf
