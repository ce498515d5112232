#pragma once

#include <cstdint>
#include <vector>

namespace plinder::rtf {

// Decoding tables for one Windows or Mac code page, built once on first use
// from the C library's converters and then shared. Single-byte pages are a
// 256-entry table; double-byte pages add a lead-byte map and a 64K table, so
// decoding never calls the converter again.
class CodePage {
public:
    static constexpr int Utf8 = 65001;

    // The page for an RTF code page number; the Windows-1252 page when the
    // number is unknown or the system has no converter for it.
    static const CodePage &get(int number);
    // True when `number` names a page we can decode (65001 included).
    static bool isKnown(int number);
    // The code page that an RTF \fcharset value stands for, or 0 when the
    // charset means "the document's code page".
    static int forCharset(int charset);

    int number() const { return m_number; }
    bool isDoubleByte() const { return !m_pairs.empty(); }
    bool isLead(unsigned char b) const { return m_lead[b]; }
    char16_t single(unsigned char b) const { return m_single[b]; }
    // 0 when the pair is not defined.
    char16_t pair(unsigned char lead, unsigned char trail) const { return m_pairs[(lead << 8) | trail]; }

private:
    explicit CodePage(int number);

    int m_number;
    char16_t m_single[256];
    bool m_lead[256] = {};
    std::vector<char16_t> m_pairs;
};

} // namespace plinder::rtf
