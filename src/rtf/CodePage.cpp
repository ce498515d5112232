#include "rtf/CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <map>
#include <memory>
#include <mutex>

namespace plinder::rtf {
namespace {

// glibc converter names; Mac pages without a converter of their own use the
// nearest Windows page.
const char *converterName(int number)
{
    switch (number) {
    case 437: return "CP437";
    case 850: return "CP850";
    case 852: return "CP852";
    case 866: return "CP866";
    case 874: return "CP874";
    case 932: return "CP932";
    case 936: return "GBK";
    case 949: return "CP949";
    case 950: return "CP950";
    case 1250: return "CP1250";
    case 1251: return "CP1251";
    case 1252: return "CP1252";
    case 1253: return "CP1253";
    case 1254: return "CP1254";
    case 1255: return "CP1255";
    case 1256: return "CP1256";
    case 1257: return "CP1257";
    case 1258: return "CP1258";
    case 1361: return "JOHAB";
    case 10000: return "MACINTOSH";
    case 10001: return "CP932";   // Mac Japanese
    case 10002: return "CP950";   // Mac traditional Chinese
    case 10003: return "CP949";   // Mac Korean
    case 10007: return "MAC-CYRILLIC";
    case 10008: return "GBK";     // Mac simplified Chinese
    case 10029: return "CP1250";  // Mac Central European, nearest
    default: return nullptr;
    }
}

// Converts `len` bytes; returns the one UTF-16 unit they make, 0 when they
// make none or more than one, and -1 when the bytes are an incomplete start.
int convert(iconv_t cd, const unsigned char *bytes, size_t len)
{
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char in[4];
    for (size_t i = 0; i < len; ++i)
        in[i] = char(bytes[i]);
    char out[16];
    char *inp = in;
    char *outp = out;
    size_t inLeft = len;
    size_t outLeft = sizeof out;
    const size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    if (r == size_t(-1) && errno == EINVAL)
        return -1;
    if (r == size_t(-1))
        return 0;
    // Stateful pages (1258) hold a base letter back until flushed.
    iconv(cd, nullptr, nullptr, &outp, &outLeft);
    if (outp - out != 2)
        return 0;
    return (unsigned char)out[0] | ((unsigned char)out[1] << 8);
}

} // namespace

CodePage::CodePage(int number) : m_number(number)
{
    for (int b = 0; b < 256; ++b)
        m_single[b] = b < 0x80 ? char16_t(b) : char16_t(0xFFFD);
    const char *name = converterName(number);
    iconv_t cd = name ? iconv_open("UTF-16LE", name) : iconv_t(-1);
    if (cd == iconv_t(-1)) {
        // Windows-1252 is the fallback for every unknown page.
        m_number = 1252;
        cd = iconv_open("UTF-16LE", "CP1252");
        if (cd == iconv_t(-1))
            return;
    }
    for (int b = 0x80; b < 256; ++b) {
        const unsigned char byte = (unsigned char)b;
        const int u = convert(cd, &byte, 1);
        if (u == -1)
            m_lead[b] = true;
        else if (u > 0)
            m_single[b] = char16_t(u);
        else if (m_number == 1252)
            m_single[b] = char16_t(b); // Windows shows the five gaps as C1 controls
    }
    bool anyLead = false;
    for (bool l : m_lead)
        anyLead |= l;
    if (anyLead) {
        m_pairs.assign(65536, 0);
        for (int lead = 0x80; lead < 256; ++lead) {
            if (!m_lead[lead])
                continue;
            for (int trail = 0x30; trail < 256; ++trail) {
                const unsigned char pair[2] = {(unsigned char)lead, (unsigned char)trail};
                const int u = convert(cd, pair, 2);
                if (u > 0)
                    m_pairs[(lead << 8) | trail] = char16_t(u);
            }
        }
    }
    iconv_close(cd);
}

bool CodePage::isKnown(int number)
{
    return number == Utf8 || converterName(number) != nullptr;
}

int CodePage::forCharset(int charset)
{
    switch (charset) {
    case 0: return 1252;
    case 2: return 1252; // symbol fonts: the reader maps the few bytes that matter
    case 77: return 10000;
    case 78: return 10001;
    case 79: return 10003;
    case 80: return 10008;
    case 81: return 10002;
    case 89: return 10007;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 255: return 850;
    default: return 0; // 1 (default) and unknown: the document's page
    }
}

const CodePage &CodePage::get(int number)
{
    static std::mutex mutex;
    static std::map<int, std::unique_ptr<CodePage>> pages;
    if (!converterName(number))
        number = 1252;
    std::lock_guard lock(mutex);
    std::unique_ptr<CodePage> &page = pages[number];
    if (!page)
        page.reset(new CodePage(number));
    return *page;
}

} // namespace plinder::rtf
