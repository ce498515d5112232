/*
 * Sorts the RTF control words of a table row into the row's look and the look of the cell being
 * defined, keeps each word's text for writing back, and turns what Qt can show into table and cell
 * formats. A reader passes every word to ReadTableWord, and cell words collect in row.pending
 * until endCell moves them into row.cells at a \cellx. Border words have no owner of their own:
 * they go to whatever the last \trbrdr? or \clbrdr? word set as target, and any other word clears
 * it. ApplyRowLook and ApplyCellLook read the finished RowLook, and RowWordsOf and CellWordsOf
 * fetch the kept words back from a format.
 */
#include "rtf/reader/RtfTableLook.h"

#include "rtf/RtfKept.h"

#include <QColor>
#include <QHash>
#include <QTextTableCellFormat>
#include <QTextTableFormat>

#include <algorithm>

namespace plinder::rtf {

namespace {

constexpr int MaxTwips = 31680; // 22 inches

// substr clamps to the word's length, so a word shorter than the prefix simply compares unequal.
bool startsWith(std::string_view word, std::string_view prefix)
{
    return word.substr(0, prefix.size()) == prefix;
}

int clampTwips(std::int64_t value)
{
    return int(std::clamp<std::int64_t>(value, -MaxTwips, MaxTwips));
}

// Builds a backslash, the word and its decimal parameter. A word that would push the kept text
// past MaxLookWords is dropped whole and never cut, so no half word is kept.
void append(QByteArray &words, std::string_view word, bool hasParam, std::int64_t param)
{
    QByteArray rtf = '\\' + QByteArray(word.data(), qsizetype(word.size()));
    if (hasParam)
        rtf += QByteArray::number(qint64(param));
    if (std::size_t(words.size() + rtf.size()) <= MaxLookWords)
        words += rtf;
}

// Words of the row as a whole: formatting, borders, positioning of a table.
bool isRowWord(std::string_view w)
{
    if (startsWith(w, "tr"))
        return w != "trowd" && !startsWith(w, "track") && !startsWith(w, "trunc");
    if (startsWith(w, "tbl"))
        return w != "tblstylename";
    return startsWith(w, "tpos") || startsWith(w, "tph") || startsWith(w, "tpv") || startsWith(w, "tdfrmtxt")
        || w == "tabsnoovrlp" || w == "ltrrow" || w == "rtlrow" || w == "taprtl" || w == "irow" || w == "irowband"
        || w == "lastrow";
}

// The merges that the table's own structure writes back are left out.
bool isCellWord(std::string_view w)
{
    return startsWith(w, "cl") && w != "clvmrg" && w != "clvmgf";
}

bool isBorderWord(std::string_view w)
{
    return startsWith(w, "brdr") || w == "brsp";
}

// Paragraph borders: the words after them are not the cell's.
bool endsCellBorder(std::string_view w)
{
    return w == "brdrt" || w == "brdrl" || w == "brdrb" || w == "brdrr" || w == "brdrbtw" || w == "brdrbar";
}

std::uint8_t borderStyle(std::string_view w)
{
    if (w == "brdrnone" || w == "brdrnil")
        return 0;
    if (w == "brdrdb" || w == "brdrtriple" || startsWith(w, "brdrtnth") || startsWith(w, "brdrthtn")
        || startsWith(w, "brdrtn") || w == "brdrwavydb")
        return 2;
    if (w == "brdrdot")
        return 3;
    if (startsWith(w, "brdrdash"))
        return 4;
    return 1; // single, thick, shadowed, hairline, embossed...: one line
}

int sideOf(char c)
{
    switch (c) {
    case 't': return int(Side::Top);
    case 'l': return int(Side::Left);
    case 'b': return int(Side::Bottom);
    case 'r': return int(Side::Right);
    default: return -1;
    }
}

// A null border (a diagonal or an unknown side) still has its words kept by the caller; only the
// parsing is skipped. Every brdr word other than the width, the colour, \brsp and \brdrart sets
// the style, so the last style word wins. A \brdrw without a number marks the width as not given.
void readBorderWord(BorderLook *border, std::string_view w, bool hasParam, std::int64_t param)
{
    if (!border)
        return;
    if (w == "brdrw")
        border->width = hasParam ? int(std::clamp<std::int64_t>(param, 0, 255)) : -1;
    else if (w == "brdrcf")
        border->color = hasParam ? int(std::clamp<std::int64_t>(param, 0, 0xFFFF)) : 0;
    else if (w != "brsp" && w != "brdrart")
        border->style = borderStyle(w);
}

// \clpadl and the like: the side their last letter names, and for
// \clpadfl... the unit.
bool readPadding(std::string_view w, std::string_view prefix, std::int64_t param, int *padding, int *unit,
                 bool swapLeftTop = false)
{
    // For example, clpadl leaves rest "l", and clpadfl leaves rest "fl", where the f marks a unit.
    // A bare clpadf leaves rest "f", which names no side, so it is refused.
    if (!startsWith(w, prefix) || w.size() < prefix.size() + 1)
        return false;
    std::string_view rest = w.substr(prefix.size());
    const bool isUnit = rest.size() == 2 && rest.front() == 'f';
    if (isUnit)
        rest.remove_prefix(1);
    if (rest.size() != 1)
        return false;
    int side = sideOf(rest.front());
    if (side < 0)
        return false;
    if (swapLeftTop && (side == int(Side::Left) || side == int(Side::Top)))
        side = side == int(Side::Left) ? int(Side::Top) : int(Side::Left);
    if (isUnit)
        unit[side] = int(param);
    else
        padding[side] = std::clamp(clampTwips(param), 0, MaxTwips);
    return true;
}

void readRowWord(RowLook &row, std::string_view w, bool hasParam, std::int64_t param)
{
    // Only \trleft and \trrh keep a negative value; the gap and the paddings are clamped to 0
    // through MaxTwips.
    if (w == "trgaph")
        row.gap = std::clamp(clampTwips(param), 0, MaxTwips);
    else if (w == "trleft")
        row.left = clampTwips(param);
    else if (w == "trql")
        row.align = 0;
    else if (w == "trqc")
        row.align = 1;
    else if (w == "trqr")
        row.align = 2;
    else if (w == "trrh")
        row.height = clampTwips(param);
    else if (w == "trhdr")
        row.header = !hasParam || param != 0;
    else if (startsWith(w, "trbrdr")) {
        // After a row border word, the border words that follow are kept with the row's words but
        // are not parsed or shown.
        row.target = RowLook::Target::Row;
    } else
        readPadding(w, "trpadd", param, row.padding, row.paddingUnit);
}

void readCellWord(RowLook &row, std::string_view w, bool hasParam, std::int64_t param)
{
    CellLook &cell = row.pending;
    // Colour indices and shading are clamped to 0 through 0xFFFF; without a number they become -1,
    // the marker for not given.
    const int value = int(std::clamp<std::int64_t>(param, 0, 0xFFFF));
    // Only \clbrdrt, \clbrdrl, \clbrdrb and \clbrdrr match: seven letters ending in the side. Each
    // one restarts that side's border as given, with style 0 until a style word follows.
    if (startsWith(w, "clbrdr") && w.size() == 7) {
        row.target = RowLook::Target::Cell;
        const int side = sideOf(w.back());
        row.side = side;
        if (side >= 0)
            cell.borders[side] = BorderLook{true};
    } else if (startsWith(w, "cldg")) {
        row.target = RowLook::Target::Cell; // a diagonal: kept, not shown
        row.side = -1;
    } else if (w == "clcbpat") {
        cell.background = hasParam ? value : -1;
    } else if (w == "clcfpat") {
        cell.pattern = hasParam ? value : -1;
    } else if (w == "clshdng") {
        cell.shading = hasParam ? std::min(value, 10000) : -1;
    } else if (w == "clvertalt") {
        cell.vertical = 0;
    } else if (w == "clvertalc") {
        cell.vertical = 1;
    } else if (w == "clvertalb") {
        cell.vertical = 2;
    } else {
        // Word takes a cell's "left" padding for its top and the other way
        // round, and so does every reader that shows its files alike.
        readPadding(w, "clpad", param, cell.padding, cell.paddingUnit, true);
    }
}

QColor colorAt(const std::vector<QColor> &colors, int index, const QColor &automatic)
{
    // Index 0 is RTF's automatic colour, so it gives the fallback, and so does an index past the
    // table or an invalid entry.
    if (index > 0 && std::size_t(index) < colors.size() && colors[std::size_t(index)].isValid())
        return colors[std::size_t(index)];
    return automatic;
}

// Shading mixes the pattern colour (black unless given) into the
// background (white unless given) by its share.
QColor backgroundOf(const CellLook &cell, const std::vector<QColor> &colors)
{
    const QColor back = colorAt(colors, cell.background, Qt::white);
    if (cell.shading <= 0)
        return back;
    const QColor fore = colorAt(colors, cell.pattern, Qt::black);
    // With shading 2500, black on white gives (0*2500 + 255*7500)/10000 = 191 for each channel, a
    // light grey.
    const auto mix = [&](int f, int b) { return (f * cell.shading + b * (10000 - cell.shading)) / 10000; };
    return QColor(mix(fore.red(), back.red()), mix(fore.green(), back.green()), mix(fore.blue(), back.blue()));
}

// The padding of a side: the cell's, else the row's, else the gap for the
// sides between cells.
double paddingOf(const RowLook &row, const CellLook *cell, int side)
{
    // A unit of -1 (not given) counts as twips; only a unit of 0 leaves the cell's padding unset
    // and falls back to the row's.
    if (cell && cell->padding[side] >= 0 && cell->paddingUnit[side] != 0)
        return cell->padding[side];
    if (row.padding[side] >= 0 && row.paddingUnit[side] != 0)
        return row.padding[side];
    const bool between = side == int(Side::Left) || side == int(Side::Right);
    // The gap is half the space between cells, so each of the two sides that meet other cells
    // takes it; top and bottom get none.
    return between ? std::max(row.gap, 0) : 0;
}

QTextFrameFormat::BorderStyle qtStyle(std::uint8_t style)
{
    switch (style) {
    case 2: return QTextFrameFormat::BorderStyle_Double;
    case 3: return QTextFrameFormat::BorderStyle_Dotted;
    case 4: return QTextFrameFormat::BorderStyle_Dashed;
    default: return QTextFrameFormat::BorderStyle_Solid;
    }
}

} // namespace

void RowLook::endCell()
{
    // At most 64 cell looks are kept. Later cells still get a fresh pending look, so their words
    // are dropped rather than merged into the last kept cell.
    if (cells.size() < 64)
        cells.push_back(std::move(pending));
    pending = CellLook();
    // Border words after a \cellx need a new \clbrdr? before they belong to the next cell.
    target = Target::None;
}

bool ReadTableWord(RowLook &row, std::string_view word, bool hasParam, std::int64_t param)
{
    // Paragraph border sides such as \brdrt fall through here: they clear the target and are
    // neither row nor cell words.
    if (isBorderWord(word) && !endsCellBorder(word)) {
        if (row.target == RowLook::Target::None)
            return false;
        if (row.target == RowLook::Target::Row) {
            append(row.words, word, hasParam, param);
        } else {
            append(row.pending.words, word, hasParam, param);
            readBorderWord(row.side >= 0 ? &row.pending.borders[row.side] : nullptr, word, hasParam, param);
        }
        return true;
    }
    // The target is cleared before readCellWord, which sets it again for \clbrdr? and \cldg. So
    // border words belong to an owner only while no other word has come between them.
    row.target = RowLook::Target::None;
    if (isCellWord(word)) {
        append(row.pending.words, word, hasParam, param);
        readCellWord(row, word, hasParam, param);
        return true;
    }
    if (isRowWord(word)) {
        append(row.words, word, hasParam, param);
        readRowWord(row, word, hasParam, param);
        return true;
    }
    return false;
}

void ApplyRowLook(QTextTableFormat &format, const RowLook &row, int headerRows)
{
    // The table draws no border, spacing or padding of its own; ApplyCellLook sets borders and
    // padding per cell, and the gap only serves as the default padding.
    format.setBorder(0);
    format.setBorderCollapse(true);
    format.setCellSpacing(0);
    format.setCellPadding(TwipsToPixels(std::max(row.gap, 0)));
    if (row.align == 1) {
        format.setAlignment(Qt::AlignHCenter);
    } else if (row.align == 2) {
        format.setAlignment(Qt::AlignRight);
    } else {
        // The first cell's text starts at \trleft, its edge a gap before;
        // never left of the text's edge, where the editor would cut it off
        // (the row's own words keep the file's indent for saving).
        format.setAlignment(Qt::AlignLeft);
        // With \trleft 500 and \trgaph 108, the table sits 392 twips, about 26 px, from the
        // margin; a \trleft smaller than the gap gives 0.
        format.setLeftMargin(TwipsToPixels(std::max(row.left - std::max(row.gap, 0), 0)));
    }
    if (headerRows > 0)
        format.setHeaderRowCount(headerRows);
}

void ApplyCellLook(QTextTableCellFormat &format, const RowLook &row, const CellLook *cell,
                   const std::vector<QColor> &colors)
{
    format.setTopPadding(TwipsToPixels(paddingOf(row, cell, int(Side::Top))));
    format.setLeftPadding(TwipsToPixels(paddingOf(row, cell, int(Side::Left))));
    format.setBottomPadding(TwipsToPixels(paddingOf(row, cell, int(Side::Bottom))));
    format.setRightPadding(TwipsToPixels(paddingOf(row, cell, int(Side::Right))));
    format.setProperty(RowWords, row.words); // empty, it still tells a row read from one made here
    // Formats that differ only in the words kept hash apart.
    format.setProperty(ContentDigest, int(qHashMulti(0, row.words, cell ? cell->words : QByteArray())));
    // Without a cell look, only the row's padding applies and no cell words are set.
    if (!cell)
        return;
    if (!cell->words.isEmpty())
        format.setProperty(CellWords, cell->words);
    for (int side = 0; side < 4; ++side) {
        const BorderLook &b = cell->borders[side];
        if (!b.given || b.style == 0)
            continue;
        // A border without \brdrw, or with width 0, is drawn 10 twips wide, about 0.67 px.
        const double width = TwipsToPixels(b.width > 0 ? b.width : 10);
        const QBrush brush(colorAt(colors, b.color, Qt::black));
        const auto style = qtStyle(b.style);
        switch (Side(side)) {
        case Side::Top:
            format.setTopBorder(width), format.setTopBorderBrush(brush), format.setTopBorderStyle(style);
            break;
        case Side::Left:
            format.setLeftBorder(width), format.setLeftBorderBrush(brush), format.setLeftBorderStyle(style);
            break;
        case Side::Bottom:
            format.setBottomBorder(width), format.setBottomBorderBrush(brush), format.setBottomBorderStyle(style);
            break;
        case Side::Right:
            format.setRightBorder(width), format.setRightBorderBrush(brush), format.setRightBorderStyle(style);
            break;
        }
    }
    // When neither a background nor a shading is given, the format keeps Qt's default background
    // instead of white.
    if (cell->background >= 0 || cell->shading > 0)
        format.setBackground(backgroundOf(*cell, colors));
    if (cell->vertical == 1)
        format.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    else if (cell->vertical == 2)
        format.setVerticalAlignment(QTextCharFormat::AlignBottom);
}

std::optional<QByteArray> RowWordsOf(const QTextFormat &format)
{
    // An absent property, not an empty one, marks a row made here, since ApplyCellLook sets
    // RowWords on every cell format it fills.
    if (!format.hasProperty(RowWords))
        return std::nullopt;
    return format.property(RowWords).toByteArray();
}

QByteArray CellWordsOf(const QTextFormat &format)
{
    return format.property(CellWords).toByteArray();
}

} // namespace plinder::rtf
