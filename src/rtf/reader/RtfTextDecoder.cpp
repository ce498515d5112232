#include "rtf/reader/RtfTextDecoder.h"

#include "rtf/CodePage.h"

#include <QChar>

namespace plinder::rtf {

void TextDecoder::byte(unsigned char b, int codePage, SymbolFont symbol)
{
    if (m_high)
        flushHigh();
    if (symbol != SymbolFont::None) {
        symbolByte(b, codePage, symbol);
        return;
    }
    if (codePage == CodePage::Utf8) {
        utf8Byte(b);
        return;
    }
    // Leaving UTF-8 in the middle of a sequence: the unfinished sequence counts as one bad
    // character.
    if (m_utf8Need) {
        m_utf8Need = 0;
        m_sink.put(ReplacementCharacter);
    }
    const CodePage &cp = CodePage::get(codePage);
    if (m_lead >= 0) {
        const int lead = m_lead;
        m_lead = -1;
        // The lead is checked again against the current code page, which may have changed before
        // the trail byte came; a lead that no longer qualifies becomes U+FFFD, and b is then
        // decoded afresh below.
        if (cp.isDoubleByte() && cp.isLead((unsigned char)lead)) {
            const char16_t u = cp.pair((unsigned char)lead, b);
            if (u) {
                m_sink.put(u);
                return;
            }
            m_sink.put(ReplacementCharacter);
            // A byte below 0x40 is not taken as part of the unknown pair, so after the U+FFFD it
            // is decoded on its own below.
            if (b >= 0x40)
                return; // the pair was one unknown character
        } else {
            m_sink.put(ReplacementCharacter);
        }
    }
    if (cp.isDoubleByte() && cp.isLead(b)) {
        m_lead = b;
        return;
    }
    m_sink.put(cp.single(b));
}

// A symbol font's bytes are its own glyphs, one byte each, whatever the
// document's code page: a byte there never starts a pair or a sequence.
void TextDecoder::symbolByte(unsigned char b, int codePage, SymbolFont symbol)
{
    if (m_utf8Need || m_lead >= 0) {
        m_utf8Need = 0;
        m_lead = -1;
        m_sink.put(ReplacementCharacter);
    }
    if (const char16_t u = SymbolCharacter(symbol, b)) {
        m_sink.put(u);
        return;
    }
    // With no glyph for the byte, it is read in the document's code page when that page is
    // single-byte; UTF-8 and double-byte pages fall back to 1252, because here the byte must stand
    // alone.
    const bool singleByte = codePage != CodePage::Utf8 && !CodePage::get(codePage).isDoubleByte();
    m_sink.put(CodePage::get(singleByte ? codePage : 1252).single(b));
}

void TextDecoder::utf8Byte(unsigned char b)
{
    if (m_lead >= 0) {
        m_lead = -1;
        m_sink.put(ReplacementCharacter);
    }
    if (m_utf8Need > 0) {
        if ((b & 0xC0) == 0x80) {
            m_utf8Code = (m_utf8Code << 6) | (b & 0x3F);
            if (--m_utf8Need == 0) {
                const char32_t c = m_utf8Code;
                // Overlong forms, values past U+10FFFF and surrogate code points are rejected.
                // Example: E0 80 80 assembles 0 with length 3, which is below 0x800, so the result
                // is U+FFFD.
                const bool bad = (m_utf8Length == 2 && c < 0x80) || (m_utf8Length == 3 && c < 0x800)
                    || (m_utf8Length == 4 && (c < 0x10000 || c > 0x10FFFF)) || (c >= 0xD800 && c <= 0xDFFF);
                if (bad) {
                    m_sink.put(ReplacementCharacter);
                } else if (c > 0xFFFF) {
                    m_sink.put(QChar::highSurrogate(c));
                    m_sink.put(QChar::lowSurrogate(c));
                } else {
                    m_sink.put(char16_t(c));
                }
            }
            return;
        }
        // A byte that is not a continuation ends the sequence with one U+FFFD, then is tried below
        // as a new start.
        m_utf8Need = 0;
        m_sink.put(ReplacementCharacter);
    }
    if (b < 0x80) {
        m_sink.put(b);
    } else if (b >= 0xC2 && b <= 0xDF) {
        m_utf8Need = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
        m_utf8Need = 2;
    } else if (b >= 0xF0 && b <= 0xF4) {
        m_utf8Need = 3;
    } else {
        m_sink.put(ReplacementCharacter);
        return;
    }
    if (b >= 0x80) {
        m_utf8Length = m_utf8Need + 1;
        // Keeps the lead's payload bits. Example: E2 gives need 2, so the mask is 0x3F >> 2 = 0x0F
        // and the code starts as 0x02.
        m_utf8Code = b & (0x3F >> m_utf8Need);
    }
}

void TextDecoder::unicode(std::int64_t value, int fallbacks)
{
    // Negative values are how writers put characters above U+7FFF in a
    // signed 16-bit number.
    if (value < 0)
        value += 65536;
    const char16_t u = value >= 0 && value <= 0xFFFF ? char16_t(value) : ReplacementCharacter;
    if (m_lead >= 0 || m_utf8Need)
        flushBytes();
    if (QChar::isHighSurrogate(u)) {
        flushHigh(); // one U+FFFD for an unpaired one before it
        m_high = u;
    } else if (QChar::isLowSurrogate(u)) {
        if (m_high) {
            const char16_t high = m_high;
            m_high = 0;
            m_sink.put(high);
            m_sink.put(u);
        } else {
            m_sink.put(ReplacementCharacter);
        }
    } else {
        flushHigh();
        m_sink.put(u);
    }
    // Set after the character is put, so skipFallback() then passes over the next `fallbacks`
    // characters.
    m_skip = fallbacks;
}

void TextDecoder::character(char16_t ch)
{
    if (m_high && !QChar::isSurrogate(ch))
        flushHigh();
    m_sink.put(ch);
}

void TextDecoder::flush()
{
    if (m_lead >= 0 || m_utf8Need)
        flushBytes();
    flushHigh();
}

TextDecoder::Pending TextDecoder::suspend()
{
    // Only lead, need and high are reset: length and code are read only while a UTF-8 sequence is
    // open, and m_skip is left alone.
    const Pending pending{m_lead, m_utf8Need, m_utf8Length, m_utf8Code, m_high};
    m_lead = -1;
    m_utf8Need = 0;
    m_high = 0;
    return pending;
}

void TextDecoder::resume(const Pending &pending)
{
    m_lead = pending.lead;
    m_utf8Need = pending.utf8Need;
    m_utf8Length = pending.utf8Length;
    m_utf8Code = pending.utf8Code;
    m_high = pending.high;
}

void TextDecoder::flushHigh()
{
    if (m_high) {
        m_high = 0;
        m_sink.put(ReplacementCharacter);
    }
}

void TextDecoder::flushBytes()
{
    if (m_lead >= 0) {
        m_lead = -1;
        m_sink.put(ReplacementCharacter);
    }
    if (m_utf8Need) {
        m_utf8Need = 0;
        m_sink.put(ReplacementCharacter);
    }
}

} // namespace plinder::rtf
