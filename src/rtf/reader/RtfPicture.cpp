#include "rtf/reader/RtfPicture.h"

#include "rtf/RtfLexer.h"

#include <algorithm>
#include <climits>

namespace plinder::rtf {
namespace {

// The parameter of the first `word` in a picture that has one, or `fallback`.
int pictureValue(const QByteArray &rtf, std::string_view word, int fallback)
{
    Lexer lexer(rtf);
    Token token;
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
    while (lexer.nextWord(token)) {
        if (token.word == "pngblip" || token.word == "jpegblip")
            return true;
    }
    return false;
}

} // namespace

QImage PictureImage(const QByteArray &rtf)
{
    Lexer lexer(rtf);
    Token token;
    if (!lexer.nextWord(token, "pict") || !readable(lexer))
        return QImage();
    // The data is the picture group's own hex digits.
    QByteArray hex;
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
