#pragma once

#include "rtf/SymbolFonts.h"

#include <cstdint>

namespace plinder::rtf {

constexpr char16_t ReplacementCharacter = 0xFFFD;

// Where decoded text goes, one UTF-16 unit at a time.
class TextSink {
public:
    virtual void put(char16_t ch) = 0;

protected:
    ~TextSink() = default;
};

// Turns the bytes and escapes of RTF text into UTF-16: code pages (double-byte
// pairs and UTF-8 sequences may span escapes), \uN with the \ucN fallback
// characters after it, and surrogate pairs written as two \uN. Whatever
// cannot be decoded becomes U+FFFD.
class TextDecoder {
public:
    explicit TextDecoder(TextSink &sink) : m_sink(sink) {}

    // Nothing half-decoded and no fallback character left to pass over:
    // plain ASCII can bypass the decoder.
    bool idle() const { return m_lead < 0 && m_utf8Need == 0 && m_high == 0 && m_skip == 0; }

    // One byte of text in code page `codePage`; `symbol` is the symbol font
    // the text is in, whose bytes are the characters it draws.
    void byte(unsigned char b, int codePage, SymbolFont symbol);
    // \uN; `fallbacks` is the \uc count of characters after it that stand
    // in for it.
    void unicode(std::int64_t value, int fallbacks);
    // A character that markup gives, such as \tab: it ends a surrogate pair
    // left open.
    void character(char16_t ch);
    // Unfinished byte sequences and surrogates become U+FFFD.
    void flush();

    // True (and counts it) when the next character is a \uN fallback.
    bool skipFallback()
    {
        if (m_skip == 0)
            return false;
        --m_skip;
        return true;
    }
    // A group boundary ends the fallback characters.
    void endFallbacks() { m_skip = 0; }

    // What is half-decoded: it belongs to the text of one destination.
    struct Pending {
        int lead = -1;
        int utf8Need = 0;
        int utf8Length = 0;
        char32_t utf8Code = 0;
        char16_t high = 0;
    };
    // Nothing is half-decoded.
    bool nothingPending() const { return m_lead < 0 && m_utf8Need == 0 && m_high == 0; }
    // Sets aside what is half-decoded while a group of another destination
    // is read, and takes it up again after it.
    Pending suspend();
    void resume(const Pending &pending);

private:
    void utf8Byte(unsigned char b);
    void symbolByte(unsigned char b, int codePage, SymbolFont symbol);
    void flushHigh();
    void flushBytes();

    TextSink &m_sink;
    int m_lead = -1; // a double-byte lead byte waiting for its trail byte
    int m_utf8Need = 0;
    int m_utf8Length = 0;
    char32_t m_utf8Code = 0;
    char16_t m_high = 0; // a high surrogate waiting for its low one
    int m_skip = 0;
};

} // namespace plinder::rtf
