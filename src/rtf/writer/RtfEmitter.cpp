#include "rtf/writer/RtfEmitter.h"

#include "rtf/CodePage.h"
#include "rtf/RtfLexer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace plinder::rtf {
namespace {

// The Windows-1252 byte for a character, or -1.
int cp1252Byte(char16_t c)
{
    if (c >= 0xA0 && c <= 0xFF)
        return c;
    // All of its letters above U+00FF lie in U+0152..U+02DC or U+2013..U+2122:
    // a byte for each character there, 0 for none.
    static constexpr char16_t LowFirst = 0x152, LowLast = 0x2DC, HighFirst = 0x2013, HighLast = 0x2122;
    struct Bytes {
        std::array<unsigned char, LowLast - LowFirst + 1> low{};
        std::array<unsigned char, HighLast - HighFirst + 1> high{};
    };
    static const Bytes bytes = [] {
        Bytes t;
        const CodePage &cp = CodePage::get(1252);
        for (int b = 0x80; b < 0xA0; ++b) {
            const char16_t u = cp.single((unsigned char)b);
            if (u >= LowFirst && u <= LowLast)
                t.low[u - LowFirst] = (unsigned char)b;
            else if (u >= HighFirst && u <= HighLast)
                t.high[u - HighFirst] = (unsigned char)b;
        }
        return t;
    }();
    int b = 0;
    if (c >= LowFirst && c <= LowLast)
        b = bytes.low[c - LowFirst];
    else if (c >= HighFirst && c <= HighLast)
        b = bytes.high[c - HighFirst];
    return b ? b : -1;
}

// Printable ASCII but the three characters that RTF escapes: these go out
// as they are.
bool isPlain(char16_t c)
{
    return c >= 0x20 && c < 0x7F && c != u'\\' && c != u'{' && c != u'}';
}

// Copies the plain characters of chars from i on as bytes to out, up to
// limit, and returns where they end; with UpToSpace a space ends them too.
// Characters up to available may be read and up to 7 bytes past the copied
// ones written, to work 8 at a time.
template <bool UpToSpace = false>
int copyPlain(const char16_t *chars, int i, int limit, int available, char *out)
{
#ifdef __SSE2__
    const __m128i below = _mm_set1_epi16(0x1F);
    const __m128i above = _mm_set1_epi16(0x7F);
    const __m128i backslash = _mm_set1_epi16('\\');
    const __m128i open = _mm_set1_epi16('{');
    const __m128i close = _mm_set1_epi16('}');
    const __m128i space = _mm_set1_epi16(' ');
    while (i < limit && available - i >= 8) {
        // Signed compares: everything from U+8000 on counts as below.
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(chars + i));
        const __m128i printable = _mm_and_si128(_mm_cmpgt_epi16(v, below), _mm_cmplt_epi16(v, above));
        __m128i escaped =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, backslash), _mm_cmpeq_epi16(v, open)),
                         _mm_cmpeq_epi16(v, close));
        if constexpr (UpToSpace)
            escaped = _mm_or_si128(escaped, _mm_cmpeq_epi16(v, space));
        const int mask = _mm_movemask_epi8(_mm_andnot_si128(escaped, printable));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out), _mm_packus_epi16(v, v));
        if (mask != 0xFFFF)
            return std::min(i + std::countr_one(unsigned(mask)) / 2, limit);
        i += 8;
        out += 8;
    }
    if (i >= limit)
        return limit;
#endif
    for (; i < limit && isPlain(chars[i]) && !(UpToSpace && chars[i] == u' '); ++i)
        *out++ = char(chars[i]);
    return i;
}

} // namespace

QByteArray Emitter::ByteSink::take()
{
    m_bytes.truncate(size());
    m_begin = m_cursor = m_limit = m_line = nullptr;
    return std::exchange(m_bytes, QByteArray());
}

void Emitter::ByteSink::grow(qsizetype n)
{
    const qsizetype used = size();
    const qsizetype line = m_line - m_begin;
    const qsizetype wanted = std::max(used + n, used + used / 2);
    // Reserved first, as resize rounds the capacity up to a power of two:
    // a larger block than the allocator keeps for reuse, so each save
    // would touch new pages.
    m_bytes.truncate(used);
    m_bytes.reserve(wanted);
    m_bytes.resize(wanted); // the new bytes stay uninitialised
    m_begin = m_bytes.data();
    m_cursor = m_begin + used;
    m_limit = m_begin + m_bytes.size();
    m_line = m_begin + line;
}

Emitter::Emitter(Lines lines, qsizetype front, qsizetype expected)
    : m_front(front), m_wrap(lines == Lines::Wrapped)
{
    if (front + expected > 0) {
        m_sink.room(front + expected);
        m_sink.extend(front);
        m_sink.startLine(front);
    }
}

void Emitter::openGroup()
{
    m_sink.put('{');
    m_needDelimiter = false;
}

void Emitter::closeGroup()
{
    m_sink.put('}');
    m_needDelimiter = false;
}

void Emitter::raw(QByteArrayView rtf)
{
    if (rtf.isEmpty())
        return;
    const qsizetype at = m_sink.size();
    m_sink.put(rtf.data(), rtf.size());
    const qsizetype lastLine = rtf.lastIndexOf('\n');
    if (lastLine >= 0)
        m_sink.startLine(at + lastLine + 1);
    m_needDelimiter = false;
}

void Emitter::rawInText(QByteArrayView rtf)
{
    if (lineFull())
        newline();
    raw(rtf);
}

void Emitter::newline()
{
    if (m_needDelimiter)
        m_sink.put(' ');
    m_sink.put('\n');
    m_sink.startLine(m_sink.size());
    m_needDelimiter = false;
}

void Emitter::text(const char16_t *chars, int from, int to, int available, TextEncoding encoding)
{
    // In Symbol and Wingdings a plain letter is read as a symbol.
    const bool lettersAreSymbols = encoding.symbol == SymbolFont::Symbol || encoding.symbol == SymbolFont::Wingdings;
    int i = from;
    while (i < to) {
        if (!isPlain(chars[i]) || lettersAreSymbols) {
            character(chars[i], true, encoding);
            ++i;
            continue;
        }
        // Plain ASCII goes out in one piece, up to where the line breaks:
        // before a space once the line is long, anywhere once too long.
        delimit();
        const int line = lineLength();
        if (line >= HardLineLength || (line >= SoftLineLength && chars[i] == u' ')) {
            newline();
            continue;
        }
        const int limit = std::min(to, i + (HardLineLength - line));
        const int soft = std::min(limit, i + std::max(0, SoftLineLength - line));
        char *out = m_sink.room(limit - i + 8);
        int j = copyPlain(chars, i, soft, available, out);
        if (j == soft) // past the soft end the line runs on to the next space
            j = copyPlain<true>(chars, j, limit, available, out + (j - i));
        m_sink.advance(j - i);
        i = j;
    }
}

void Emitter::unbrokenText(QStringView text, TextEncoding encoding)
{
    for (QChar c : text)
        character(c.unicode(), false, encoding);
}

void Emitter::character(char16_t c, bool breakLines, TextEncoding encoding)
{
    if (breakLines) {
        const int line = lineLength();
        if (line >= HardLineLength || (line >= SoftLineLength && c == u' '))
            newline();
    }
    if (c >= 0x20 && c < 0x7F && encoding.symbol != SymbolFont::None) {
        const char16_t shown = SymbolCharacter(encoding.symbol, (unsigned char)c);
        if (shown && shown != c) {
            unicodeEscape(c); // the letter itself, not the symbol its byte draws
            return;
        }
    }
    if (c >= 0x20 && c < 0x7F) {
        switch (c) {
        case u'\\': escape("\\\\"); break;
        case u'{': escape("\\{"); break;
        case u'}': escape("\\}"); break;
        default: literal(char(c)); break;
        }
        return;
    }
    switch (c) {
    case u'\t': word("\\tab"); return;
    case 0x2028: word("\\line"); return;
    case 0x00A0: escape("\\~"); return;
    case 0x00AD: escape("\\-"); return;
    case 0x2011: escape("\\_"); return;
    case 0xFDD0:
    case 0xFDD1:
    case u'\r':
    case u'\n': return;
    default: break;
    }
    if (c < 0x20 || c == 0x7F) {
        hexByte(c);
        return;
    }
    if (encoding.symbol != SymbolFont::None) {
        const int b = SymbolByte(encoding.symbol, c);
        if (b >= 0x20 && b < 0x7F && isPlain(char16_t(b))) {
            literal(char(b));
            return;
        }
        if (b >= 0x20) {
            hexByte(b);
            return;
        }
        // A byte of the code page would read back as the symbol it draws.
        unicodeEscape(c);
        return;
    }
    const int b = encoding.unicodeOnly ? -1 : cp1252Byte(c);
    if (b >= 0) {
        hexByte(b);
        return;
    }
    unicodeEscape(c);
}

void Emitter::literal(char c)
{
    delimit();
    m_sink.put(c);
}

void Emitter::escape(std::string_view escaped)
{
    m_sink.put(escaped.data(), qsizetype(escaped.size()));
    m_needDelimiter = false;
}

void Emitter::hexByte(int b)
{
    const char s[4] = {'\\', '\'', HexDigits[b >> 4], HexDigits[b & 15]};
    escape(std::string_view(s, sizeof s));
}

void Emitter::unicodeEscape(char16_t c)
{
    char *at = m_sink.room(9); // \u-32768?
    at[0] = '\\';
    at[1] = 'u';
    char *end = std::to_chars(at + 2, at + 8, std::int16_t(c)).ptr;
    *end++ = '?';
    m_sink.advance(end - at);
    m_needDelimiter = false;
}

QByteArray Emitter::take()
{
    return m_sink.take();
}

QByteArray Emitter::takeWithFront(QByteArrayView front)
{
    QByteArray result = m_sink.take();
    if (front.size() > m_front)
        return result.replace(0, m_front, front);
    const qsizetype gap = m_front - front.size();
    std::memcpy(result.data() + gap, front.data(), std::size_t(front.size()));
    // Dropping bytes at the front only moves the start: nothing is copied.
    result.remove(0, gap);
    return result;
}

} // namespace plinder::rtf
