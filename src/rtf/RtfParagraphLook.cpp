/*
 * Turns a ParagraphLook, the paragraph state set by RTF control words, into a Qt block format, and
 * turns the format back into RTF words. ApplyParagraphLook sets the margins, indents, line height
 * and breaks that Qt can show. It keeps list-item indents and the raw tab, border and shading
 * words as custom properties, and builds tab stops and a shading colour from those words.
 * ParagraphLookWords reads the same format back, turning pixels into twips and appending the kept
 * words unchanged. TabsOf parses the kept words into Qt tab stops.
 */
#include "rtf/RtfParagraphLook.h"

#include "rtf/RtfLexer.h"

#include <QHash>
#include <QList>

#include <algorithm>

namespace plinder::rtf {
namespace {

// RTF counts tab stops per paragraph in dozens; a file with thousands is
// shown with the first of them.
constexpr qsizetype MaxShownTabs = 64;

// An index of 0 or below, an index past the table, and an invalid entry all give `automatic`.
QColor tableColor(const std::vector<QColor> &colors, std::int64_t index, QColor automatic)
{
    if (index <= 0 || std::uint64_t(index) >= colors.size() || !colors[std::size_t(index)].isValid())
        return automatic;
    return colors[std::size_t(index)];
}

// Shading mixes the pattern colour into the background by \shading
// (hundredths of a percent), as the printed page shows it.
QColor shadingColor(const std::vector<QColor> &colors, std::int64_t pattern, std::int64_t background,
                    std::int64_t shading)
{
    // A missing background counts as white and a missing pattern colour as black.
    const QColor bg = tableColor(colors, background, Qt::white);
    if (shading <= 0)
        return bg;
    const QColor fg = tableColor(colors, pattern, Qt::black);
    // For example, \shading2500 with a black pattern on white gives each channel 0*0.25 + 255*0.75
    // = 191.25, which rounds to 191. Values above 10000 count as the full pattern colour.
    const double s = std::min<std::int64_t>(shading, 10000) / 10000.0;
    const auto mix = [s](int f, int b) { return int(std::lround(f * s + b * (1 - s))); };
    return QColor(mix(fg.red(), bg.red()), mix(fg.green(), bg.green()), mix(fg.blue(), bg.blue()));
}

// \sl of 0 leaves the height alone. A negative value is an exact height of |line| twips, so
// \sl-300 gives a fixed 20 px. With \slmult1 the value is a percentage where 240 means single
// spacing, so 360 gives 150. Otherwise it is a minimum height.
void setLineHeight(QTextBlockFormat &format, const ParagraphLook &look)
{
    if (look.line == 0)
        return;
    if (look.line < 0)
        format.setLineHeight(PixelsFromTwips(-std::int64_t(look.line)), QTextBlockFormat::FixedHeight);
    else if (look.flags & ParagraphLook::LineMultiple)
        format.setLineHeight(look.line * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
    else
        format.setLineHeight(PixelsFromTwips(look.line), QTextBlockFormat::MinimumHeight);
}

} // namespace

// The kind words \tqr, \tqc and \tqdec apply to the next \tx or \tb, after which the kind goes
// back to left. Only a \tx with a value of 0 or more makes a stop, capped at 31680 twips. For
// example, \tqr\tx1440 gives a right tab at 96 px. Reading stops once 64 stops are made.
QList<QTextOption::Tab> TabsOf(QByteArrayView words)
{
    QList<QTextOption::Tab> tabs;
    QTextOption::TabType type = QTextOption::LeftTab;
    QChar delimiter;
    Lexer lexer(words);
    Token token;
    while (lexer.next(token) && tabs.size() < MaxShownTabs) {
        if (token.type != Token::Type::ControlWord)
            continue;
        const std::string_view w = token.word;
        if (w == "tqr") {
            type = QTextOption::RightTab;
        } else if (w == "tqc") {
            type = QTextOption::CenterTab;
        } else if (w == "tqdec") {
            type = QTextOption::DelimiterTab;
            // A decimal tab lines up on '.'. The delimiter applies to this one stop only.
            delimiter = u'.';
        } else if (w == "tx" || w == "tb") {
            // A bar tab draws a line Qt cannot: it is kept, not shown.
            if (w == "tx" && token.hasParam && token.param >= 0)
                tabs.append(QTextOption::Tab(PixelsFromTwips(std::min<std::int64_t>(token.param, 31680)), type,
                                             delimiter));
            type = QTextOption::LeftTab;
            delimiter = QChar();
        }
    }
    // Qt looks for the next stop in the order given.
    std::stable_sort(tabs.begin(), tabs.end(),
                     [](const QTextOption::Tab &a, const QTextOption::Tab &b) { return a.position < b.position; });
    return tabs;
}

// Zero measures are not set, so the format holds no property for them and ParagraphLookWords
// writes none.
void ApplyParagraphLook(QTextBlockFormat &format, const ParagraphLook &look, const std::vector<QColor> &colors,
                        bool listItem)
{
    if (look.left)
        format.setLeftMargin(PixelsFromTwips(look.left));
    if (look.right)
        format.setRightMargin(PixelsFromTwips(look.right));
    // For a list item, the first-line indent stays in twips on ListItemFirstIndent instead of
    // becoming a text indent. Which indents came from the level is stored as a mask (1 left, 2
    // first) that ParagraphLookWords uses to leave those indents out.
    if (listItem) {
        if (look.first)
            format.setProperty(ListItemFirstIndent, look.first);
        // What the level gives is not written with the item.
        if (const int level = (look.flags & ParagraphLook::LevelLeft ? 1 : 0)
                | (look.flags & ParagraphLook::LevelFirst ? 2 : 0))
            format.setProperty(ListLevelIndents, level);
        // A nonzero right indent is already set as a margin, so only a \ri0 the item gave needs
        // this flag to be written back.
        if ((look.flags & ParagraphLook::HasRight) && look.right == 0)
            format.setProperty(ListItemRightGiven, true);
    } else if (look.first) {
        format.setTextIndent(PixelsFromTwips(look.first));
    }
    if (look.before)
        format.setTopMargin(PixelsFromTwips(look.before));
    if (look.after)
        format.setBottomMargin(PixelsFromTwips(look.after));
    setLineHeight(format, look);
    if (look.flags & ParagraphLook::KeepNext)
        format.setProperty(KeepWithNext, true);
    if (look.flags & ParagraphLook::Keep)
        format.setProperty(KeepTogether, true);
    if (look.flags & ParagraphLook::PageBefore)
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    // Everything below reads the kept words, so a look without them has no tab stops and no
    // shading.
    if (look.words.isEmpty())
        return;
    format.setProperty(ParagraphWords, look.words);
    format.setProperty(ParagraphWordsDigest, int(qHash(look.words)));
    if (const QList<QTextOption::Tab> tabs = TabsOf(look.words); !tabs.isEmpty())
        format.setTabPositions(tabs);
    // Shading: the last of each word counts.
    std::int64_t pattern = 0, background = 0, shading = 0;
    // Only \cbpat or \shading turns shading on. \cfpat alone sets the pattern colour but draws
    // nothing. Words without a parameter are skipped.
    bool shaded = false;
    Lexer lexer(look.words);
    Token token;
    while (lexer.next(token)) {
        if (token.type != Token::Type::ControlWord || !token.hasParam)
            continue;
        if (token.word == "cbpat")
            background = token.param, shaded = true;
        else if (token.word == "cfpat")
            pattern = token.param;
        else if (token.word == "shading")
            shading = token.param, shaded = true;
    }
    if (shaded)
        format.setBackground(shadingColor(colors, pattern, background, shading));
}

// Writes back what ApplyParagraphLook set. Each measure goes out in twips, leaving out measures
// that are absent or round to 0 twips, and the kept words follow. A format with none of these
// gives an empty array.
QByteArray ParagraphLookWords(const QTextBlockFormat &format)
{
    QByteArray out;
    const auto word = [&out](const char *name, int value) {
        out += '\\';
        out += name;
        out += QByteArray::number(value);
    };
    const auto twips = [&format, &word](int property, const char *name) {
        if (format.hasProperty(property))
            if (const int v = TwipsFromPixels(format.doubleProperty(property)))
                word(name, v);
    };
    if (format.boolProperty(KeepTogether))
        out += "\\keep";
    if (format.boolProperty(KeepWithNext))
        out += "\\keepn";
    if (format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
        out += "\\pagebb";
    // A missing property reads as 0, so with no mask stored neither indent is held back.
    const int level = format.intProperty(ListLevelIndents);
    if (format.hasProperty(ListItemFirstIndent)) {
        // The stored \fi is already in twips and is written as it is, unless it is 0 or comes from
        // the level.
        if (const int first = format.intProperty(ListItemFirstIndent); first && !(level & 2))
            word("fi", first);
    } else {
        twips(QTextFormat::TextIndent, "fi");
    }
    if (!(level & 1))
        twips(QTextFormat::BlockLeftMargin, "li");
    twips(QTextFormat::BlockRightMargin, "ri");
    // \ri0 goes out only when the item gave it and the margin rounds to 0 twips, since the twips()
    // call above leaves such a margin out.
    if (format.boolProperty(ListItemRightGiven) && !TwipsFromPixels(format.rightMargin()))
        word("ri", 0);
    twips(QTextFormat::BlockTopMargin, "sb");
    twips(QTextFormat::BlockBottomMargin, "sa");
    // This reverses setLineHeight. Fixed heights go out negative, minimum heights positive, and
    // percentages as 240ths with \slmult1, so 150 gives \sl360\slmult1. The percentage is first
    // clamped to 0..1e6.
    if (format.hasProperty(QTextFormat::LineHeightType)) {
        const double h = format.lineHeight();
        switch (format.lineHeightType()) {
        case QTextBlockFormat::FixedHeight: word("sl", -std::abs(TwipsFromPixels(h))); break;
        case QTextBlockFormat::MinimumHeight: word("sl", TwipsFromPixels(h)); break;
        case QTextBlockFormat::ProportionalHeight:
            word("sl", int(std::lround(std::clamp(h, 0.0, 1e6) * 240.0 / 100.0)));
            out += "\\slmult1";
            break;
        default: break;
        }
    }
    // The kept tab, border and shading words come last, exactly as they were read.
    out += format.property(ParagraphWords).toByteArray();
    return out;
}

} // namespace plinder::rtf
