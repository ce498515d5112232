/*
 * Builds picture bytes for tests: a progressive JPEG split into many small scans, plain-colour
 * PNGs, and RTF picture groups. The file also describes each picture a document holds. The JPEG is
 * assembled from segments written by segment(), and the scan data is bit-packed by BitWriter.
 * describePictures reads the image formats, the resources and the reader's not-shown pictures of a
 * document.
 */
#include "TestPictures.h"

#include "rtf/reader/RtfPicture.h"

#include <QBuffer>
#include <QImage>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

#include <algorithm>
#include <bit>

namespace plinder::test {
namespace {

// Entropy-coded bits, most significant first, with a zero after each 0xFF.
class BitWriter {
public:
    explicit BitWriter(QByteArray &out) : m_out(out) {}

    // Writes the low `count` bits of `value`, highest first; every eighth bit completes a byte and
    // flushes it.
    void put(unsigned value, int count)
    {
        for (int i = count - 1; i >= 0; --i) {
            m_byte = (m_byte << 1) | ((value >> i) & 1U);
            if (++m_bits == 8)
                flushByte();
        }
    }

    // The last byte is filled up with ones.
    void finish()
    {
        // Does nothing when no bits are pending, so an exact byte boundary adds no padding byte.
        while (m_bits != 0)
            put(1, 1);
    }

private:
    void flushByte()
    {
        m_out.append(char(m_byte));
        // The byte 0xFF is followed by an added zero byte.
        if (m_byte == 0xFF)
            m_out.append('\0');
        m_byte = 0;
        m_bits = 0;
    }

    QByteArray &m_out;
    unsigned m_byte = 0;
    int m_bits = 0;
};

void segment(QByteArray &out, unsigned char marker, const QByteArray &body)
{
    out.append(char(0xFF)).append(char(marker));
    // The length counts its own two bytes and is written high byte first: a 3-byte body gives 5,
    // written as 0x00 0x05.
    const int length = int(body.size()) + 2;
    out.append(char(length >> 8)).append(char(length & 0xFF));
    out.append(body);
}

QByteArray scanHeader(int ss, int se, int ah, int al)
{
    QByteArray body;
    body.append('\1').append('\1').append('\0'); // one component, tables 0 and 0
    // The last byte holds ah in the high four bits and al in the low four.
    body.append(char(ss)).append(char(se)).append(char((ah << 4) | al));
    return body;
}

// `blocks` blocks with nothing in a band, as end-of-band runs: symbol n << 4
// with its code n (four bits), then n bits of the run beyond 2^n.
void emptyBand(QByteArray &out, int blocks)
{
    BitWriter bits(out);
    while (blocks > 0) {
        // Runs are capped at 32767. For 40000 blocks the code writes a run of 32767 with n 14,
        // then a run of 7233 with n 12.
        const int run = std::min(blocks, 32767);
        // n is the position of the highest set bit. For run 4, n is 2 and the code writes "0010"
        // then "00"; finish pads the result with "11", giving one byte 0x23.
        const int n = std::bit_width(unsigned(run)) - 1;
        bits.put(unsigned(n), 4);
        bits.put(unsigned(run - (1 << n)), n);
        blocks -= run;
    }
    bits.finish();
}

} // namespace

QByteArray ManyScanJpeg(int width, int height, int acBits)
{
    // Blocks are 8x8, rounded up: a 20x10 picture has 3x2 = 6 blocks.
    const int blocks = ((width + 7) / 8) * ((height + 7) / 8);
    QByteArray out("\xFF\xD8", 2);
    segment(out, 0xDB, QByteArray(1, '\0') + QByteArray(64, '\1'));
    QByteArray frame;
    frame.append('\x08').append(char(height >> 8)).append(char(height & 0xFF));
    frame.append(char(width >> 8)).append(char(width & 0xFF));
    frame.append('\1').append('\1').append('\x11').append('\0');
    segment(out, 0xC2, frame); // progressive
    // DC: one symbol (no difference), code 0. AC: the fifteen end-of-band
    // runs, codes of four bits.
    QByteArray tables("\x00\x01", 2);
    tables.append(QByteArray(15, '\0')).append('\0');
    tables.append('\x10').append(QByteArray(3, '\0')).append('\x0F').append(QByteArray(12, '\0'));
    for (int n = 0; n < 15; ++n)
        tables.append(char(n << 4));
    segment(out, 0xC4, tables);

    segment(out, 0xDA, scanHeader(0, 0, 0, 0));
    {
        BitWriter bits(out);
        // The first scan writes one zero bit per block, padded with ones to a whole byte.
        for (int i = 0; i < blocks; ++i)
            bits.put(0, 1);
        bits.finish();
    }
    // Every coefficient 1 to 63 gets acBits scans. The first has ah 0 and al acBits-1, and each
    // later one has ah one above its al. With acBits 2 that gives (0,1) then (1,0), so the file
    // holds 1 + 63*2 = 127 scans.
    for (int k = 1; k < 64; ++k) {
        for (int al = acBits - 1; al >= 0; --al) {
            segment(out, 0xDA, scanHeader(k, k, al == acBits - 1 ? 0 : al + 1, al));
            emptyBand(out, blocks);
        }
    }
    out.append("\xFF\xD9", 2);
    return out;
}

QByteArray PngOf(int width, int height, int format)
{
    QImage image(width, height, QImage::Format(format));
    image.fill(Qt::red);
    // For a mono image, pixel index 1 is filled instead of the red fill.
    if (image.format() == QImage::Format_Mono)
        image.fill(1);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

QString describePictures(const QTextDocument &document)
{
    QStringList found;
    const auto add = [&](const QString &item, int times) {
        for (int i = 0; i < times; ++i)
            found.append(item);
    };
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            // Characters of one format make one fragment.
            const int n = it.fragment().length();
            const QTextCharFormat f = it.fragment().charFormat();
            const QString drawn = QStringLiteral("%1x%2 pt")
                                      .arg(f.doubleProperty(QTextFormat::ImageWidth))
                                      .arg(f.doubleProperty(QTextFormat::ImageHeight));
            // Image formats are tested first, then the reader's not-shown pictures, then any other
            // object, which shows as "kept"; plain text adds nothing.
            if (f.isImageFormat()) {
                const QImage pixels = document.resource(QTextDocument::ImageResource,
                                                        QUrl(f.toImageFormat().name())).value<QImage>();
                add(QStringLiteral("%1x%2 px, ").arg(pixels.width()).arg(pixels.height()) + drawn, n);
            } else if (f.objectType() == rtf::PictureNotShownType) {
                const QSize pixels = f.property(rtf::PicturePixels).toSize();
                add(QStringLiteral("not shown %1x%2, ").arg(pixels.width()).arg(pixels.height()) + drawn, n);
            } else if (f.objectType() != QTextFormat::NoObject) {
                add(QStringLiteral("kept"), n);
            }
        }
    }
    return found.join(u"; ");
}

QByteArray PictGroup(const char *blip, const QByteArray &bytes, const QByteArray &words)
{
    // `words` follows the picture type directly and the hex digits come after a space: blip
    // "pngblip", words "\\picw2" and the byte 0xAB give "{\pict\pngblip\picw2 ab}".
    return "{\\pict\\" + QByteArray(blip) + words + ' ' + bytes.toHex() + '}';
}

} // namespace plinder::test
