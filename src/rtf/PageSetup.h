#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>
#include <QTextFormat>

#include <optional>

class QTextDocument;

namespace plinder::rtf {

// The page a document is laid out on, as its RTF file names it.
//
// The reader keeps the document's page words (\paperw \paperh \margl \margr
// \margt \margb \landscape \gutter) as read, in DocumentPageFormat on the root
// frame's format, and the writer writes them back; the first section's own
// (\pgwsxn ... \guttersxn, \lndscpsxn) are kept with its other words
// (SectionFormat). Printing reads both: the section's win.
constexpr int DocumentPageFormat = QTextFormat::UserProperty + 0x5A00; // QByteArray: the page words, as read

// Page size and margins in twips.
struct PageTwips {
    int width = 0, height = 0, left = 0, right = 0, top = 0, bottom = 0;
    friend bool operator==(const PageTwips &, const PageTwips &) = default;
};

// The page LibreOffice gives an RTF file that names none: US Letter with
// 1-inch margins, each value on its own.
constexpr PageTwips DefaultPage{12240, 15840, 1440, 1440, 1440, 1440};

// Pages outside these bounds are not taken from a file: each such value
// falls back to its default.
constexpr int MinPageTwips = 144;     // 0.1 inch
constexpr int MaxPageTwips = 172800;  // 120 inches
constexpr int MinBodyTwips = 144;     // what margins leave at least of the page, each way

// What a file says about the page; each value unset that it does not name
// (or names out of bounds).
struct PageWords {
    std::optional<int> width, height, left, right, top, bottom;
    int gutter = 0;
    bool landscape = false; // kept and written back; the size says the rest

    bool any() const { return width || height || left || right || top || bottom || gutter || landscape; }
};

// The page words of RTF as the reader keeps them: document ones from
// `document`, section ones from `section`, the latter winning.
PageWords ParsePageWords(QByteArrayView document, QByteArrayView section);

// The page words the document was read with.
PageWords PageWordsOf(const QTextDocument &document);

// The page the document names, the missing values from `defaults`: the
// gutter joins the left margin, and margins that leave less than
// MinBodyTwips of the page are scaled down. \landscape turns nothing: the
// size words already say which way the page lies (LibreOffice reads them so).
PageTwips ResolvePage(const PageWords &words, const PageTwips &defaults = DefaultPage);
inline PageTwips PageOf(const QTextDocument &document, const PageTwips &defaults = DefaultPage)
{
    return ResolvePage(PageWordsOf(document), defaults);
}

// "W,H,L,R,T,B" in twips, each in bounds (margins from 0); nullopt when not so.
std::optional<PageTwips> ParsePageTwips(QStringView text);

} // namespace plinder::rtf
