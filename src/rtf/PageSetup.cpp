/*
 * Turns the page words kept from an RTF file into a page size and margins in twips. ParsePageWords
 * scans the document's and the first section's kept words with one scanner and lets each section
 * value that was named in bounds replace the document's; PageWordsOf reads both byte arrays from
 * the root frame's format. ResolvePage fills the unset values from the defaults, adds the gutter
 * to the left margin and shrinks margin pairs that would leave less than MinBodyTwips of the page.
 * ParsePageTwips reads the same six values from a comma-separated string and shrinks them the same
 * way.
 */
#include "rtf/PageSetup.h"

#include "rtf/RtfKept.h"

#include <QList>
#include <QTextDocument>
#include <QTextFrame>

#include <algorithm>
#include <cstdint>

namespace plinder::rtf {
namespace {

bool sizeInBounds(std::int64_t twips)
{
    return twips >= MinPageTwips && twips <= MaxPageTwips;
}

// Word writes a negative top or bottom margin for "exactly": the distance is the same.
std::optional<int> margin(std::int64_t twips)
{
    // -1440 becomes 1440; a value of ten digits at most cannot overflow when negated in 64 bits.
    twips = twips < 0 ? -twips : twips;
    // Checked before the narrowing, so the int conversion never truncates.
    if (twips > MaxPageTwips)
        return std::nullopt;
    return int(twips);
}

// Calls `take(word, hasParam, param)` for each control word of `rtf`.
template <typename F>
void forEachWord(QByteArrayView rtf, F &&take)
{
    qsizetype i = 0;
    while (i < rtf.size()) {
        if (rtf[i] != '\\') {
            ++i;
            continue;
        }
        // A control symbol such as \{ gives an empty word, which matches none of the names
        // takeWords looks for.
        const qsizetype start = ++i;
        while (i < rtf.size() && ((rtf[i] >= 'a' && rtf[i] <= 'z') || (rtf[i] >= 'A' && rtf[i] <= 'Z')))
            ++i;
        const QByteArrayView word = rtf.sliced(start, i - start);
        const bool negative = i < rtf.size() && rtf[i] == '-';
        if (negative)
            ++i;
        std::int64_t value = 0;
        bool hasParam = false;
        // The lexer bounds a parameter to ten digits; so does this.
        for (int digits = 0; i < rtf.size() && rtf[i] >= '0' && rtf[i] <= '9'; ++digits, ++i) {
            // Digits past the tenth are consumed but not added: "\paperw123456789012" reads
            // 1234567890.
            if (digits < 10)
                value = value * 10 + (rtf[i] - '0');
            hasParam = true;
        }
        take(word, hasParam, negative ? -value : value);
    }
}

void takeWords(PageWords &page, QByteArrayView rtf, bool section)
{
    forEachWord(rtf, [&](QByteArrayView word, bool hasParam, std::int64_t value) {
        const auto is = [&](const char *documentWord, const char *sectionWord) {
            // Only the spelling for the kind of text being read counts: \paperw inside the section
            // words is ignored.
            return word == QByteArrayView(section ? sectionWord : documentWord);
        };
        if (is("landscape", "lndscpsxn")) {
            // "\landscape" and "\landscape1" set it, "\landscape0" clears it.
            page.landscape = !hasParam || value != 0;
            return;
        }
        // A size or margin word without digits says nothing and leaves the earlier value.
        if (!hasParam)
            return;
        // A later word overwrites an earlier one, and an out-of-bounds later one clears it back to
        // unset.
        if (is("paperw", "pgwsxn"))
            page.width = sizeInBounds(value) ? std::optional<int>(int(value)) : std::nullopt;
        else if (is("paperh", "pghsxn"))
            page.height = sizeInBounds(value) ? std::optional<int>(int(value)) : std::nullopt;
        else if (is("margl", "marglsxn"))
            page.left = margin(value);
        else if (is("margr", "margrsxn"))
            page.right = margin(value);
        else if (is("margt", "margtsxn"))
            page.top = margin(value);
        else if (is("margb", "margbsxn"))
            page.bottom = margin(value);
        else if (is("gutter", "guttersxn"))
            page.gutter = margin(value).value_or(0);
    });
}

// Margins that leave less than MinBodyTwips between them shrink in proportion.
void fit(int &before, int &after, int length)
{
    // room is never negative. fit(1440, 1440, 2000): room 1856 and both 2880, so before =
    // 1440*1856/2880 = 928; the 64-bit product avoids overflow.
    const std::int64_t room = std::max(0, length - MinBodyTwips);
    const std::int64_t both = std::int64_t(before) + after;
    if (both <= room)
        return;
    before = int(std::int64_t(before) * room / both);
    // after takes the remainder, so the two add up to room exactly despite the truncating
    // division.
    after = int(room - before);
}

} // namespace

PageWords ParsePageWords(QByteArrayView document, QByteArrayView section)
{
    PageWords page;
    takeWords(page, document, false);
    // The section's words are a page of their own: a named one wins, an
    // out-of-bounds one leaves the document's.
    PageWords own;
    takeWords(own, section, true);
    for (auto member : {&PageWords::width, &PageWords::height, &PageWords::left, &PageWords::right,
                        &PageWords::top, &PageWords::bottom}) {
        // A section value is set only when it was named in bounds, so an out-of-bounds one leaves
        // the document's in place.
        if (own.*member)
            page.*member = own.*member;
    }
    // A section gutter of 0 cannot override a document gutter.
    if (own.gutter)
        page.gutter = own.gutter;
    // The section can add landscape but never turn it off.
    page.landscape = page.landscape || own.landscape;
    return page;
}

PageWords PageWordsOf(const QTextDocument &document)
{
    const QTextFrameFormat root = document.rootFrame()->frameFormat();
    // A missing property gives an empty array, which parses to a PageWords with nothing set.
    return ParsePageWords(root.property(DocumentPageFormat).toByteArray(), root.property(SectionFormat).toByteArray());
}

PageTwips ResolvePage(const PageWords &words, const PageTwips &defaults)
{
    PageTwips page{words.width.value_or(defaults.width),  words.height.value_or(defaults.height),
                   words.left.value_or(defaults.left),    words.right.value_or(defaults.right),
                   words.top.value_or(defaults.top),      words.bottom.value_or(defaults.bottom)};
    // left 1440 with gutter 720 gives 2160, capped at MaxPageTwips.
    page.left = int(std::min<std::int64_t>(MaxPageTwips, std::int64_t(page.left) + words.gutter));
    // Runs after the gutter is added, so the gutter is shrunk along with the left margin.
    fit(page.left, page.right, page.width);
    fit(page.top, page.bottom, page.height);
    return page;
}

std::optional<PageTwips> ParsePageTwips(QStringView text)
{
    const QList<QStringView> parts = text.split(u',');
    // "1,2,3" and a trailing comma both fail here.
    if (parts.size() != 6)
        return std::nullopt;
    int values[6];
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        values[i] = parts[i].trimmed().toInt(&ok);
        // The first two are sizes (MinPageTwips up); the four margins may be 0.
        const bool inBounds = i < 2 ? sizeInBounds(values[i]) : values[i] >= 0 && values[i] <= MaxPageTwips;
        if (!ok || !inBounds)
            return std::nullopt;
    }
    PageTwips page{values[0], values[1], values[2], values[3], values[4], values[5]};
    fit(page.left, page.right, page.width);
    fit(page.top, page.bottom, page.height);
    return page;
}

} // namespace plinder::rtf
