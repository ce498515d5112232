#pragma once

#include "rtf/SymbolFonts.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace plinder::rtf {

// Which bytes may stand for a character: the font it is in decides.
struct TextEncoding {
    SymbolFont symbol = SymbolFont::None; // a symbol font: its characters go as its bytes
    bool unicodeOnly = false;             // a font of another character set: no code-page bytes
};

// The one writer of RTF bytes. It alone knows where the line stands, so it
// breaks lines between tokens, and whether the last control word needs a
// space to end it.
class Emitter {
public:
    enum class Lines : std::uint8_t {
        Wrapped,   // a control word starts a new line once the line is too long
        AsWritten, // control words never break the line
    };

    // `front` bytes stay free at the start, for what is written last but
    // read first; `expected` is how many are likely to follow them.
    explicit Emitter(Lines lines, qsizetype front = 0, qsizetype expected = 0);
    Emitter(const Emitter &) = delete;
    Emitter &operator=(const Emitter &) = delete;

    // A control word, its backslash included.
    void word(std::string_view word) { controlWord(word, nullptr); }
    void word(std::string_view word, int parameter) { controlWord(word, &parameter); }
    // Ends the last control word with its space, if it still needs one.
    void delimit()
    {
        if (m_needDelimiter)
            m_sink.put(' ');
        m_needDelimiter = false;
    }
    void openGroup();
    void closeGroup();
    // RTF that is whole as it is: no line break before it, and nothing after
    // it can join it.
    void raw(QByteArrayView rtf);
    // Raw RTF in the place of a character of the text: the line may break
    // before it.
    void rawInText(QByteArrayView rtf);
    void newline();
    // chars[from, to) as text, breaking the line before a space once it is
    // long, and anywhere once it is too long; characters up to `available`
    // may be read.
    void text(const char16_t *chars, int from, int to, int available, TextEncoding encoding);
    // Text that stays on its line: a name, a list's number.
    void unbrokenText(QStringView text, TextEncoding encoding);

    QByteArray take();
    // The bytes, with `front` in the room left for it at the start.
    QByteArray takeWithFront(QByteArrayView front);

private:
    // Bytes appended through a raw cursor: a few bytes go at a time, and
    // QByteArray's own append checks for sharing on every call.
    class ByteSink {
    public:
        qsizetype size() const { return m_cursor - m_begin; }
        // Room for n more bytes at the end, which advance() then takes.
        char *room(qsizetype n)
        {
            if (m_limit - m_cursor < n)
                grow(n);
            return m_cursor;
        }
        void advance(qsizetype n) { m_cursor += n; }
        char *extend(qsizetype n)
        {
            char *at = room(n);
            m_cursor += n;
            return at;
        }
        void put(char c) { *extend(1) = c; }
        void put(const char *s, qsizetype n) { std::memcpy(extend(n), s, std::size_t(n)); }
        // The line being written begins at byte `at`; column() counts from there.
        void startLine(qsizetype at) { m_line = m_begin + at; }
        int column() const { return int(m_cursor - m_line); }
        QByteArray take();

    private:
        void grow(qsizetype n);

        QByteArray m_bytes;
        char *m_begin = nullptr;
        char *m_cursor = nullptr;
        char *m_limit = nullptr;
        char *m_line = nullptr;
    };

    static constexpr int SoftLineLength = 72; // break before a space from here on
    static constexpr int HardLineLength = 120; // break anywhere between tokens

    int lineLength() const { return m_sink.column(); }
    bool lineFull() const { return m_wrap && lineLength() >= HardLineLength; }
    void controlWord(std::string_view word, const int *parameter)
    {
        if (lineFull())
            newline();
        char *at = m_sink.room(qsizetype(word.size()) + 11);
        std::memcpy(at, word.data(), word.size());
        char *end = at + word.size();
        if (parameter)
            end = std::to_chars(end, end + 11, *parameter).ptr;
        m_sink.advance(end - at);
        m_needDelimiter = true;
    }
    // `breakLines`: the line may break before it.
    void character(char16_t c, bool breakLines, TextEncoding encoding);
    void literal(char c);
    void escape(std::string_view escaped);
    void hexByte(int b);
    void unicodeEscape(char16_t c);

    ByteSink m_sink;
    const qsizetype m_front;
    const bool m_wrap;
    bool m_needDelimiter = false; // the last token was a control word
};

} // namespace plinder::rtf
