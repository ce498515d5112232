#pragma once

#include <cstdint>
#include <string_view>

namespace plinder::rtf {

inline bool IsRtfLetter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

inline bool IsRtfDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// The digits RTF writes a byte's hex with.
inline constexpr char HexDigits[] = "0123456789abcdef";

// The value of a hex digit, or -1.
inline int HexDigitValue(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Text that needs no decoding: printable ASCII but the three RTF specials.
struct PlainTextTable {
    bool is[256] = {};
    constexpr PlainTextTable()
    {
        for (int c = 0x20; c < 0x7F; ++c)
            is[c] = c != '\\' && c != '{' && c != '}';
    }
};
inline constexpr PlainTextTable PlainTextBytes{};

struct Token {
    enum class Type : std::uint8_t {
        End,
        GroupOpen,
        GroupClose,
        ControlWord,   // word, hasParam, param
        ControlSymbol, // symbol: the character after the backslash
        HexByte,       // value: the byte of \'hh, or -1 when the escape is malformed
        Binary,        // \binN, as a control word; its data, the last `value` bytes of the token, is passed over
        PlainText,     // the bytes from begin to end, all of them plain text
        Byte,          // one byte of text that is not plain: 8-bit, tab, control
    };
    Type type = Type::End;
    const unsigned char *begin = nullptr; // the token's first byte
    const unsigned char *end = nullptr;   // past its last byte
    std::string_view word;
    bool hasParam = false;
    std::int64_t param = 0;
    unsigned char symbol = 0;
    int value = -1;
};

// Splits RTF bytes into tokens. It knows nothing of what the words mean,
// except \bin, whose data is not markup.
class Lexer {
public:
    Lexer(const char *begin, const char *end)
        : m_p(reinterpret_cast<const unsigned char *>(begin)), m_end(reinterpret_cast<const unsigned char *>(end))
    {
    }
    // Any bytes held in one piece (QByteArray, QByteArrayView, std::string_view...).
    template <typename Bytes>
    explicit Lexer(const Bytes &bytes) : Lexer(bytes.data(), bytes.data() + bytes.size())
    {
    }

    // False at the end of the input. Inline: it runs once per token.
    bool next(Token &token)
    {
        while (m_p < m_end) {
            token.begin = m_p;
            const unsigned char c = *m_p++;
            switch (c) {
            case '{': token.type = Token::Type::GroupOpen; break;
            case '}': token.type = Token::Type::GroupClose; break;
            case '\\':
                if (m_p >= m_end)
                    return false; // a backslash at the very end stands for nothing
                controlWord(token);
                break;
            case '\r':
            case '\n': continue; // line ends between tokens are nothing
            default:
                if (!PlainTextBytes.is[c]) {
                    token.type = Token::Type::Byte;
                    break;
                }
                while (m_p < m_end && PlainTextBytes.is[*m_p])
                    ++m_p;
                token.type = Token::Type::PlainText;
                break;
            }
            token.end = m_p;
            return true;
        }
        token.type = Token::Type::End;
        return false;
    }

    // Steps on to the next control word, \bin included, or to the next
    // `word` when one is given; false at the end of the input.
    bool nextWord(Token &token, std::string_view word = {});

    // Passes over everything up to the brace that closes the current group,
    // touching only what could end it early: braces, escapes and \bin data.
    void skipGroup();

    const unsigned char *position() const { return m_p; }

private:
    void controlWord(Token &token);
    std::int64_t parameter(bool &hasParam);
    std::int64_t skipBinary(std::int64_t count);

    const unsigned char *m_p;
    const unsigned char *m_end;
};

} // namespace plinder::rtf
