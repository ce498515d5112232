/*
 * Pulls the hex data out of a {\pict} group, decodes it with QImageReader when it is PNG or JPEG,
 * and scales it down to the size it is drawn at. Before anything is decoded, ReadPicture checks
 * the source pixel count, the JPEG scan count and a PictureBudget, whose take() also checks the
 * process-wide byte count. That count is raised by counted() for each decoded image and lowered by
 * release() once the last QImage sharing its pixels is gone. PictureSize turns goal sizes in twips
 * and scale percentages into points.
 */
#include "rtf/reader/RtfPicture.h"

#include "rtf/RtfLexer.h"

#include <QBuffer>
#include <QImageReader>
#include <QSet>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>

namespace plinder::rtf {
namespace {

// Raised in counted(), lowered in release(), and read by PictureBytesInUse and so by
// PictureBudget::take.
std::atomic<qint64> heldBytes{0};

// A decoded picture whose bytes count as held until its last copy goes.
struct Held {
    QImage image;
    qint64 bytes;
};

// The cleanup function QImage calls when the last image on the buffer goes: it gives back the
// count and frees the Held, which owns the pixels.
void release(void *info)
{
    auto *held = static_cast<Held *>(info);
    heldBytes -= held->bytes;
    delete held;
}

// The returned image borrows the Held's pixels, so the Held and its counted bytes live until that
// image and all its copies are gone. The colour table is copied because an image made over a raw
// buffer has none of its own.
QImage counted(QImage decoded)
{
    auto *held = new Held{std::move(decoded), 0};
    QImage &image = held->image;
    held->bytes = image.sizeInBytes();
    heldBytes += held->bytes;
    QImage out(image.bits(), image.width(), image.height(), image.bytesPerLine(), image.format(), release, held);
    if (image.colorCount() > 0)
        out.setColorTable(image.colorTable());
    return out;
}

// The parameter of the first `word` in a picture that has one, or `fallback`.
int pictureValue(const QByteArray &rtf, std::string_view word, int fallback)
{
    Lexer lexer(rtf);
    Token token;
    // nextWord stops only at `word`, so a use of it without a parameter is passed over and the
    // search goes on; a parameter past int is clamped, e.g. \picwgoal99999999999 gives INT_MAX.
    while (lexer.nextWord(token, word)) {
        if (token.hasParam)
            return int(std::clamp<std::int64_t>(token.param, INT_MIN, INT_MAX));
    }
    return fallback;
}

// Whether what follows says the picture is one that Qt reads: PNG or JPEG.
bool readable(Lexer lexer)
{
    Token token;
    // The lexer is a copy, so scanning ahead here leaves pictureData's lexer just after \pict.
    while (lexer.nextWord(token)) {
        if (token.word == "pngblip" || token.word == "jpegblip")
            return true;
    }
    return false;
}

// The picture's data: the group's own hex digits. Empty for a picture Qt
// does not read.
QByteArray pictureData(const QByteArray &rtf)
{
    Lexer lexer(rtf);
    Token token;
    if (!lexer.nextWord(token, "pict") || !readable(lexer))
        return QByteArray();
    QByteArray hex;
    // Counts groups opened inside the picture: the close that takes it below zero is the picture
    // group's own end, and hex digits in nested groups are not data. E.g. "89 50}" gives hex
    // "8950", the bytes 0x89 0x50.
    int depth = 0;
    while (lexer.next(token)) {
        if (token.type == Token::Type::GroupOpen) {
            ++depth;
        } else if (token.type == Token::Type::GroupClose) {
            if (--depth < 0)
                break;
        } else if (depth == 0 && token.type == Token::Type::PlainText) {
            for (const unsigned char *p = token.begin; p < token.end; ++p) {
                if (HexDigitValue(*p) >= 0)
                    hex.append(char(*p));
            }
        }
    }
    return QByteArray::fromHex(hex);
}

bool isRestart(unsigned char marker)
{
    // Restart markers stand alone in a JPEG, with no length field.
    return marker >= 0xD0 && marker <= 0xD7;
}

} // namespace

bool PictureBudget::take(qint64 pixels, qint64 bytes)
{
    // Nothing is taken on refusal, so a smaller picture later in the same read may still fit.
    if (pixels > m_pixels || bytes > m_documentBytes || PictureBytesInUse() + bytes > MaxProcessPictureBytes)
        return false;
    m_pixels -= pixels;
    m_documentBytes -= bytes;
    return true;
}

Picture ReadPicture(const QByteArray &rtf, PictureBudget &budget)
{
    Picture picture;
    QByteArray data = pictureData(rtf);
    if (data.isEmpty())
        return picture;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // format() and size() come from the header, so the bounds below are checked before any pixels
    // are decoded.
    const QByteArray format = reader.format();
    const QSize pixels = reader.size();
    if ((format != "png" && format != "jpeg") || pixels.isEmpty())
        return picture;
    picture.size = PictureSize(rtf, pixels);
    // Never more pixels than drawn, nor than the picture has.
    const QSize drawn(std::clamp(int(std::ceil(picture.size.width())), 1, pixels.width()),
                      std::clamp(int(std::ceil(picture.size.height())), 1, pixels.height()));
    // E.g. a 1000x800 PNG drawn at 36x24 points: drawn is 36x24, sourcePixels is 800000, and the
    // budget is charged 36*24*4 = 3456 bytes.
    const qint64 sourcePixels = qint64(pixels.width()) * pixels.height();
    const bool fits = sourcePixels <= MaxPicturePixels
                      && (format != "jpeg" || JpegScanCount(data, MaxJpegScans) <= MaxJpegScans)
                      && budget.take(sourcePixels, qint64(drawn.width()) * drawn.height() * 4);
    // When it does not fit, the picture keeps its size and pixels but a null image, and shows as a
    // box.
    if (fits) {
        if (drawn != pixels)
            reader.setScaledSize(drawn);
        QImage image = reader.read();
        if (image.isNull())
            return Picture(); // kept, as any picture Qt cannot read
        picture.image = counted(std::move(image));
    }
    picture.pixels = pixels;
    return picture;
}

QSizeF PictureSize(const QByteArray &rtf, QSize pixels)
{
    // Without a goal the picture is 15 twips per pixel: a 200-pixel width gives 3000 twips, which
    // is 150 points at 100%.
    const int w = pictureValue(rtf, "picwgoal", pixels.width() * 15);
    const int h = pictureValue(rtf, "pichgoal", pixels.height() * 15);
    const int sx = pictureValue(rtf, "picscalex", 100);
    const int sy = pictureValue(rtf, "picscaley", 100);
    const auto points = [](int twips, int scale) {
        const double v = twips / 20.0 * scale / 100.0;
        // A zero or negative result, or one of 10000 points or more, falls back to 72 points.
        return v > 0 && v < 10000 ? v : 72.0;
    };
    return QSizeF(points(w, sx), points(h, sy));
}

qint64 PictureBytesIn(const QTextDocument &document)
{
    // Several formats can name one image; each name counts once.
    QSet<QString> names;
    qint64 bytes = 0;
    for (const QTextFormat &format : document.allFormats()) {
        if (!format.isImageFormat())
            continue;
        const QString name = format.toImageFormat().name();
        if (names.contains(name))
            continue;
        names.insert(name);
        bytes += document.resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>().sizeInBytes();
    }
    return bytes;
}

qint64 PictureBytesInUse()
{
    return heldBytes.load();
}

int JpegScanCount(QByteArrayView jpeg, int limit)
{
    // Walks the segments from the start-of-image marker: each segment's big-endian length includes
    // its own two bytes, so adding it lands on the next marker. Only start-of-scan segments (0xDA)
    // count, each followed by coded data skipped below; an end-of-image marker (0xD9) or the end
    // of the data ends the walk.
    const auto *p = reinterpret_cast<const unsigned char *>(jpeg.data());
    const qsizetype n = jpeg.size();
    if (n < 4 || p[0] != 0xFF || p[1] != 0xD8)
        return -1;
    int scans = 0;
    qsizetype i = 2;
    while (i + 1 < n) {
        if (p[i] != 0xFF)
            return -1;
        const unsigned char marker = p[i + 1];
        i += 2;
        if (marker == 0xFF) { // fill before a marker
            --i;
            continue;
        }
        if (marker == 0xD9)
            break;
        if (marker == 0x01 || isRestart(marker))
            continue;
        if (i + 2 > n)
            return -1;
        const qsizetype length = (p[i] << 8) | p[i + 1];
        if (length < 2 || i + length > n)
            return -1;
        i += length;
        if (marker != 0xDA)
            continue;
        // Stops once past the limit, so limit + 1 means too many.
        if (++scans > limit)
            return scans;
        // The scan's coded data runs to the next marker but a restart; a
        // 0xFF in it is followed by a zero.
        while (i + 1 < n && !(p[i] == 0xFF && p[i + 1] != 0 && !isRestart(p[i + 1])))
            ++i;
    }
    return scans;
}

} // namespace plinder::rtf
