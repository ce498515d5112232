/*
 * Out-of-line parts of Lexer: controlWord reads what follows a backslash, parameter reads a word's
 * number and its delimiting space, skipBinary passes \bin data, and nextWord and skipGroup step
 * over tokens. next consumes the backslash and checks that a byte follows before calling
 * controlWord, so m_p is in range there.
 */
#include "rtf/RtfLexer.h"

#include <cstring>

namespace plinder::rtf {

void Lexer::controlWord(Token &token)
{
    const unsigned char c = *m_p;
    if (!IsRtfLetter(c)) {
        ++m_p;
        if (c != '\'') {
            token.type = Token::Type::ControlSymbol;
            token.symbol = c;
            return;
        }
        // Two characters, valid hex or not, make the escape; braces and
        // backslashes never belong to it.
        int value = 0;
        int digits = 0;
        bool valid = true;
        // Stops after two characters or at a brace or backslash: "\'4}" gives one digit and value
        // -1, leaving the brace to close its group.
        while (digits < 2 && m_p < m_end && *m_p != '\\' && *m_p != '{' && *m_p != '}') {
            const int h = HexDigitValue(*m_p);
            valid &= h >= 0;
            value = value * 16 + (h < 0 ? 0 : h);
            ++digits;
            ++m_p;
        }
        token.type = Token::Type::HexByte;
        // "\'zz" consumes both characters yet gives -1.
        token.value = digits == 2 && valid ? value : -1;
        return;
    }
    const unsigned char *name = m_p;
    while (m_p < m_end && IsRtfLetter(*m_p))
        ++m_p;
    token.word = std::string_view(reinterpret_cast<const char *>(name), std::size_t(m_p - name));
    token.param = parameter(token.hasParam);
    // \bin without digits stays an ordinary control word and skips no data.
    if (token.word == "bin" && token.hasParam) {
        // value is what was actually skipped, fewer than param when the input ends first;
        // token.end then lies after the data.
        token.value = int(skipBinary(token.param));
        token.type = Token::Type::Binary;
        return;
    }
    token.type = Token::Type::ControlWord;
}

inline std::int64_t Lexer::parameter(bool &hasParam)
{
    bool negative = false;
    // A minus counts only when a digit follows; "\foo-" leaves the '-' as text.
    if (m_p + 1 < m_end && *m_p == '-' && IsRtfDigit(m_p[1])) {
        negative = true;
        ++m_p;
    }
    std::int64_t value = 0;
    hasParam = false;
    while (m_p < m_end && IsRtfDigit(*m_p)) {
        // Digits past the bound are consumed but not added, so value cannot overflow.
        if (value < 100'000'000'000LL)
            value = value * 10 + (*m_p - '0');
        hasParam = true;
        ++m_p;
    }
    // One space delimits the word and belongs to it; a second space is text.
    if (m_p < m_end && *m_p == ' ')
        ++m_p;
    return negative ? -value : value;
}

// How many bytes it passed over.
std::int64_t Lexer::skipBinary(std::int64_t count)
{
    // A negative count skips nothing; the count is clamped to the bytes left.
    if (count < 0)
        count = 0;
    const std::int64_t left = m_end - m_p;
    const std::int64_t skipped = count < left ? count : left;
    m_p += skipped;
    return skipped;
}

bool Lexer::nextWord(Token &token, std::string_view word)
{
    while (next(token)) {
        if ((token.type == Token::Type::ControlWord || token.type == Token::Type::Binary)
            && (word.empty() || token.word == word))
            return true;
    }
    return false;
}

void Lexer::skipGroup()
{
    // depth counts groups opened inside; the closing brace at depth 0 is not consumed, so the next
    // token is that GroupClose.
    std::size_t depth = 0;
    while (m_p < m_end) {
        const unsigned char c = *m_p;
        if (c == '{') {
            ++depth;
            ++m_p;
        } else if (c == '}') {
            if (depth == 0)
                return;
            --depth;
            ++m_p;
        } else if (c == '\\') {
            ++m_p;
            if (m_p >= m_end)
                return;
            // Escaped braces and backslashes are skipped whole so they cannot change depth; hex
            // digits after \' are ordinary bytes.
            if (!IsRtfLetter(*m_p)) {
                ++m_p;
                continue;
            }
            const unsigned char *name = m_p;
            while (m_p < m_end && IsRtfLetter(*m_p))
                ++m_p;
            const std::size_t length = std::size_t(m_p - name);
            bool hasParam = false;
            const std::int64_t param = parameter(hasParam);
            // Binary data is skipped so braces inside it do not count.
            if (length == 3 && std::memcmp(name, "bin", 3) == 0 && hasParam)
                skipBinary(param);
        } else {
            ++m_p;
        }
    }
}

} // namespace plinder::rtf
