#pragma once

#include <QByteArray>
#include <QColor>
#include <QTextBlockFormat>

#include <cmath>
#include <cstdint>
#include <vector>

namespace plinder::rtf {

// How a paragraph looks: indents, spacing, line height, tabs, borders,
// shading and breaks. What Qt's block format shows is set on it; the rest
// rides on it as properties and is written back as read.
enum ParagraphLookProperty {
    ParagraphWords = QTextFormat::UserProperty + 0x5400, // QByteArray on a block format: tab, border and shading words as read
    ParagraphWordsDigest, // int: tells formats apart that differ only in ParagraphWords (see SetContentDigest)
    KeepWithNext,         // bool: \keepn
    KeepTogether,         // bool: \keep
    ListItemFirstIndent,  // int on a list item: its \fi in twips; the number stands left of the text instead
    ListLevelNumber,      // int on a list format: its \ilvl where the format's indent does not say it
    ListLevelIndents,     // int on a list item: which indents are its level's, not its own (1 left, 2 first)
    DefaultTabTwips,      // int on the root frame format: \deftab
};

// bool on a list item: its own \ri0 was given. LibreOffice takes an item's
// indents for the paragraph's own, not its level's, only when a right
// indent comes with them.
constexpr int ListItemRightGiven = QTextFormat::UserProperty + 0x5480;

// Document pixels are 1/96 inch, the resolution fonts are laid out at.
constexpr double TwipsPerDocumentPixel = 15.0;
constexpr int DefaultTabStop = 720; // RTF's default tab interval, in twips

inline double PixelsFromTwips(std::int64_t twips)
{
    return double(twips) / TwipsPerDocumentPixel;
}

inline int TwipsFromPixels(double pixels)
{
    const double v = pixels * TwipsPerDocumentPixel;
    return !(v > -1e9) ? 0 : v > 1e9 ? 1'000'000'000 : int(std::lround(v));
}

// A paragraph's look as its control words set it (twips); \pard brings
// back the defaults.
struct ParagraphLook {
    enum Flags : std::uint16_t {
        LineMultiple = 1, // \slmult1: `line` is in 240ths of single spacing
        KeepNext = 2,
        Keep = 4,
        PageBefore = 8,
        HasLeft = 16,  // \li was given: it wins over the list level's
        HasFirst = 32, // \fi was given
        ListItem = 64, // the reader's: a list item placed at its indents
        LevelLeft = 128, // the reader's: `left` is the list level's
        LevelFirst = 256, // the reader's: `first` is the list level's
        HasRight = 512, // \ri was given, 0 or not
    };
    std::int32_t left = 0, right = 0, first = 0, before = 0, after = 0, line = 0;
    std::uint16_t flags = 0;
    QByteArray words; // tab, border and shading words, as read

    // The words a paragraph keeps are bounded: past this they are dropped.
    static constexpr qsizetype MaxWords = 4096;

    bool operator==(const ParagraphLook &) const = default;
};

// Sets what `look` says on `format`; `colors` is the colour table.
// `listItem`: the number stands left of the text, at the first-line
// indent, so the text itself starts at the left indent.
void ApplyParagraphLook(QTextBlockFormat &format, const ParagraphLook &look, const std::vector<QColor> &colors,
                        bool listItem);

// The RTF words that give a block `format`'s look, after its alignment;
// empty when it has none of its own.
QByteArray ParagraphLookWords(const QTextBlockFormat &format);

// The tab stops the tab words among `words` set, as Qt lays them out.
QList<QTextOption::Tab> TabsOf(QByteArrayView words);

} // namespace plinder::rtf
