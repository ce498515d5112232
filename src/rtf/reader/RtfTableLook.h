#pragma once

#include <QByteArray>
#include <QTextFormat>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

class QColor;
class QTextTableCellFormat;
class QTextTableFormat;

namespace plinder::rtf {

// How a table row and its cells look (\trgaph, \trleft, \trqc, \clbrdrt,
// \clcbpat, \clvertalc, \clpadl...): what Qt can show becomes table and
// cell formats; all of it is kept as read and written back with the row.
enum TableLookProperty {
    RowWords = QTextFormat::UserProperty + 0x5700, // QByteArray on a cell format: its row's words, as read
    CellWords,                                     // QByteArray on a cell format: its own words, as read
};

// The cell sides, in the order Qt's cell format names them.
enum class Side : std::uint8_t { Top, Left, Bottom, Right };

struct BorderLook {
    bool given = false;      // \clbrdrt...: the cell names this border
    std::uint8_t style = 0;  // 0: none, 1 single, 2 double, 3 dotted, 4 dashed
    int width = -1;          // \brdrw, twips; -1: not given
    int color = 0;           // \brdrcf; 0: automatic
};

struct CellLook {
    QByteArray words; // as read, written back before the cell's \cellx
    BorderLook borders[4];
    int background = -1;       // \clcbpat
    int pattern = -1;          // \clcfpat
    int shading = -1;          // \clshdng, hundredths of a per cent
    std::uint8_t vertical = 0; // 0 top, 1 centre, 2 bottom
    int padding[4] = {-1, -1, -1, -1}; // by Side, twips; -1: the row's
    int paddingUnit[4] = {-1, -1, -1, -1}; // \clpadf?: 0 leaves the padding unset; -1: not given, twips
};

struct RowLook {
    QByteArray words; // the row's own words, as read
    int gap = -1;     // \trgaph: half the space between cells
    int left = 0;     // \trleft
    std::uint8_t align = 0; // 0 left, 1 centre, 2 right
    int height = 0;   // \trrh: at least, or exactly when negative
    bool header = false;
    int padding[4] = {-1, -1, -1, -1};
    int paddingUnit[4] = {-1, -1, -1, -1};
    std::vector<CellLook> cells; // one a \cellx
    CellLook pending;            // the words before the next \cellx

    // Which border the border words (\brdrs, \brdrw...) describe.
    enum class Target : std::uint8_t { None, Cell, Row } target = Target::None;
    int side = -1; // a Side; -1: one not shown (a diagonal)

    // A \cellx: the cell's words end.
    void endCell();
    bool empty() const { return words.isEmpty() && cells.empty() && pending.words.isEmpty(); }
};

constexpr std::size_t MaxLookWords = 4096; // bytes of words a row or cell keeps; more are dropped

// Whether `word` describes a row or cell of a table; when it does, `row`
// takes it. Paragraph border words end a cell's border.
bool ReadTableWord(RowLook &row, std::string_view word, bool hasParam, std::int64_t param);

// Twips as the document's pixels: Qt lays a document pixel out as 1/96 inch.
constexpr double TwipsToPixels(double twips) { return twips / 15.0; }

// The table as the first row describes it (cell padding and spacing none:
// each cell has its own), and `headerRows` leading rows repeated.
void ApplyRowLook(QTextTableFormat &format, const RowLook &row, int headerRows);

// The cell's borders, background, padding and alignment, and the words kept.
// `colors` is the colour table.
void ApplyCellLook(QTextTableCellFormat &format, const RowLook &row, const CellLook *cell,
                   const std::vector<QColor> &colors);

// Row and cell words of a cell format, to write back; a row made here has
// no row words at all.
std::optional<QByteArray> RowWordsOf(const QTextFormat &format);
QByteArray CellWordsOf(const QTextFormat &format);

} // namespace plinder::rtf
