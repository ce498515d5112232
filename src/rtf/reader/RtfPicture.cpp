#include "rtf/reader/RtfPicture.h"

#include "rtf/RtfLexer.h"

namespace plinder::rtf {
namespace {

// The number after `word` in a picture, or `fallback`.
int pictureValue(const QByteArray &rtf, const char *word, int fallback)
{
    const QByteArray key = QByteArray("\\") + word;
    qsizetype at = 0;
    while ((at = rtf.indexOf(key, at)) >= 0) {
        at += key.size();
        if (at < rtf.size() && (IsRtfDigit((unsigned char)rtf[at]) || rtf[at] == '-')) {
            qsizetype end = at + 1;
            while (end < rtf.size() && IsRtfDigit((unsigned char)rtf[end]))
                ++end;
            return rtf.mid(at, end - at).toInt();
        }
    }
    return fallback;
}

} // namespace

QImage PictureImage(const QByteArray &rtf)
{
    const qsizetype pict = rtf.indexOf("\\pict");
    if (pict < 0 || (rtf.indexOf("\\pngblip", pict) < 0 && rtf.indexOf("\\jpegblip", pict) < 0))
        return QImage();
    // The data is the picture group's own hex digits.
    QByteArray hex;
    int depth = 0;
    for (qsizetype i = pict; i < rtf.size(); ++i) {
        const char c = rtf[i];
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            if (--depth < 0)
                break;
        } else if (c == '\\') {
            ++i;
            while (i < rtf.size()
                   && (IsRtfLetter((unsigned char)rtf[i]) || IsRtfDigit((unsigned char)rtf[i]) || rtf[i] == '-'))
                ++i;
            if (i < rtf.size() && rtf[i] != ' ')
                --i;
        } else if (depth == 0 && HexDigitValue((unsigned char)c) >= 0) {
            hex.append(c);
        }
    }
    return QImage::fromData(QByteArray::fromHex(hex));
}

QSizeF PictureSize(const QByteArray &rtf, QSize pixels)
{
    const int w = pictureValue(rtf, "picwgoal", pixels.width() * 15);
    const int h = pictureValue(rtf, "pichgoal", pixels.height() * 15);
    const int sx = pictureValue(rtf, "picscalex", 100);
    const int sy = pictureValue(rtf, "picscaley", 100);
    const auto points = [](int twips, int scale) {
        const double v = twips / 20.0 * scale / 100.0;
        return v > 0 && v < 10000 ? v : 72.0;
    };
    return QSizeF(points(w, sx), points(h, sy));
}

} // namespace plinder::rtf
