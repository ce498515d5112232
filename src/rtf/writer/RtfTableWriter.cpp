#include "rtf/writer/RtfTableWriter.h"

#include "rtf/RtfKept.h"
#include "rtf/reader/RtfTableGrid.h"
#include "rtf/reader/RtfTableLook.h"
#include "rtf/writer/RtfEmitter.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <string_view>

namespace plinder::rtf {

using namespace std::string_view_literals;

TableWriter::TableWriter(const QTextDocument &document, Emitter &out)
    : m_doc(document), m_out(out), m_frames(document.rootFrame()->childFrames())
{
}

void TableWriter::step(const QTextBlock &block, int position)
{
    // The document's frames in order: the paragraphs walk past them.
    while (nextFrame() && m_frame.last < position)
        ++m_nextFrame;
    bool nested = false;
    m_chain.clear();
    if (nextFrame() && m_frame.first <= position) {
        if (QTextTable *table = m_frame.table)
            m_chain.push_back(table);
        nested = m_frame.hasChildren && !m_chain.empty();
    }
    if (nested) {
        // The tables around the paragraph, the outermost first.
        m_chain.clear();
        for (QTextFrame *frame = QTextCursor(block).currentFrame(); frame; frame = frame->parentFrame()) {
            if (auto *table = qobject_cast<QTextTable *>(frame))
                m_chain.insert(m_chain.begin(), table);
        }
    }
    m_endsCell = false;
    m_emptyLastInCell = false;
    m_skipParagraph = false;
    m_here.clear();
    std::size_t same = 0;
    while (same < m_chain.size() && int(same) < m_depth && m_levels[same].table == m_chain[same])
        ++same;
    while (m_depth > int(same))
        leaveTable();
    // The cells follow each other as the paragraphs do: step on to the
    // one that holds this paragraph.
    if (m_depth > 0) {
        TableLevel &t = level();
        while (position > t.cells[t.cell].last && t.cell + 1 < t.cells.size()) {
            ++t.cell;
            enterCell();
        }
    }
    for (std::size_t i = same; i < m_chain.size(); ++i) {
        const int last = m_depth == 0 ? m_frame.last : m_chain[i]->lastPosition();
        if (!enterTable(m_chain[i], position, last))
            break;
    }
    if (m_depth == 0)
        return;
    const CellSpan &cell = level().cells[level().cell];
    const int length = block.length();
    m_endsCell = position + length - 1 == cell.last;
    // The reader takes a paragraph mark right before \cell for the end of
    // the cell: an empty last paragraph after others needs one of its own.
    m_emptyLastInCell = m_endsCell && length == 1 && position != cell.first;
    // A table at the start of a cell has an empty paragraph before it
    // that the reader makes again.
    m_skipParagraph = nested && length == 1 && position == cell.first && position < cell.last
        && QTextCursor(block.next()).currentTable() != m_table;
    deepStep(block);
}

// The cells of tables too deep to show that a paragraph is in, read from
// its format into `text`, which the cells point into.
void TableWriter::deepCells(const QTextBlock &block, QString &text, std::vector<DeepCell> &cells) const
{
    cells.clear();
    text.clear();
    // Only a paragraph of the deepest table shown is in deeper ones; the mark
    // elsewhere (a paragraph moved out of its table) is left over.
    if (m_depth != ShownNesting)
        return;
    text = block.blockFormat().stringProperty(NestedCells);
    for (QStringView level : QStringView(text).tokenize(u'/', Qt::SkipEmptyParts)) {
        DeepCell cell;
        if (const qsizetype colon = level.indexOf(u':'); colon >= 0) {
            cell.rights = level.sliced(colon + 1);
            level.truncate(colon);
        }
        const qsizetype dot = level.indexOf(u'.');
        cell.row = level.first(std::max<qsizetype>(dot, 0));
        cell.cell = level.sliced(dot + 1);
        cells.push_back(cell);
        if (int(cells.size()) == MaxDeepLevels)
            break;
    }
}

// A paragraph of a table cell: the cells of tables too deep to show that
// it is in, and which of them end with it.
void TableWriter::deepStep(const QTextBlock &block)
{
    deepCells(block, m_hereText, m_here);
    if (m_here.empty())
        return;
    m_lastInCell = m_endsCell;
    m_skipParagraph = false;
    m_after.clear();
    const QTextBlock next = block.next();
    if (!m_lastInCell && QTextCursor(next).currentTable() == m_table)
        deepCells(next, m_afterText, m_after);
    m_endsCell = !continuesCell(m_here.size());
    m_emptyLastInCell = false;
    if (m_endsCell && block.length() == 1) {
        // Empty and after others of its cell.
        const QTextBlock previous = block.previous();
        if (previous.position() >= level().cells[level().cell].first
            && QTextCursor(previous).currentTable() == m_table) {
            QString text;
            std::vector<DeepCell> before;
            deepCells(previous, text, before);
            m_emptyLastInCell = before.size() >= m_here.size()
                && std::equal(m_here.begin(), m_here.end(), before.begin(),
                              [](const DeepCell &a, const DeepCell &b) { return a.cell == b.cell; });
        }
    }
}

// Whether the paragraph after is in the same cell `level` deep (1: the
// first too deep to show).
bool TableWriter::continuesCell(std::size_t level) const
{
    if (m_after.size() < level)
        return false;
    for (std::size_t k = 0; k < level; ++k) {
        if (m_after[k].cell != m_here[k].cell)
            return false;
    }
    return true;
}

// The paragraph ended its innermost cell: the row that ends with it. The
// tables around it that end with it need no marks of their own: the reader
// ends them at the next paragraph that is not as deep, as it did when it
// read them. The cell shown around them does.
void TableWriter::endDeepCells()
{
    const std::size_t level = m_here.size();
    const DeepCell &cell = m_here.back();
    if (!(m_after.size() >= level && continuesCell(level - 1) && m_after[level - 1].row == cell.row)) {
        std::vector<CellEdge> edges;
        for (QStringView right : cell.rights.tokenize(u',', Qt::SkipEmptyParts)) {
            const int value = right.toInt();
            const auto merge = value & MergedUpFlag ? CellEdge::MergedUp : CellEdge::Alone;
            edges.push_back({value & 0xFFFF, int(edges.size()), merge, true, {}});
        }
        nestedRowEnd(edges.data(), edges.data() + edges.size(), std::nullopt);
    }
    if (m_lastInCell)
        emptyCell(m_depth);
}

void TableWriter::leaveAll()
{
    while (m_depth > 0)
        leaveTable();
}

// Where the next frame of the root lies, false past the last. Asked as
// the paragraphs reach it: a frame's position walks the document's tree,
// and that walk is cheap only near the paragraphs walked.
bool TableWriter::nextFrame()
{
    if (m_nextFrame >= m_frames.size())
        return false;
    if (m_frameAsked != m_nextFrame) {
        QTextFrame *frame = m_frames.at(m_nextFrame);
        m_frame = {frame->firstPosition(), frame->lastPosition(), qobject_cast<QTextTable *>(frame),
                   !frame->childFrames().isEmpty()};
        m_frameAsked = m_nextFrame;
    }
    return true;
}

// Into a table, in the table walked so far or after it; false when it
// has no cell to write.
bool TableWriter::enterTable(QTextTable *table, int position, int tableLast)
{
    if (std::size_t(m_depth) == m_levels.size())
        m_levels.emplace_back();
    TableLevel &t = m_levels[std::size_t(m_depth)];
    t.table = table;
    t.row = -1;
    listCells(t, tableLast);
    if (t.cells.empty())
        return false;
    // Where the walk enters the table (a range may start inside it).
    const auto after = std::upper_bound(t.cells.cbegin(), t.cells.cend(), position,
                                        [](int p, const CellSpan &cell) { return p < cell.first; });
    t.cell = after == t.cells.cbegin() ? 0 : std::size_t(after - t.cells.cbegin() - 1);
    ++m_depth;
    m_table = table;
    enterCell();
    return true;
}

void TableWriter::leaveTable()
{
    TableLevel &t = level();
    endRowWithEmptyCells();
    // Rows after the last cell that hold only cells merged from above.
    if (t.cell + 1 == t.cells.size()) {
        for (int r = t.row + 1; r < int(t.rowTrailing.size()); ++r)
            rowOfEmptyCells(r);
    }
    --m_depth;
    m_table = m_depth > 0 ? level().table : nullptr;
}

// The cells of the table entered, in document order, and where each
// row's cells end. Each cell ends where the next begins: a cell asked
// for its end searches the whole table.
void TableWriter::listCells(TableLevel &t, int tableLast)
{
    t.cells.clear();
    t.edges.clear();
    t.rowEdges.clear();
    t.rowTrailing.clear();
    t.rowWords.clear();
    const QTextTable &table = *t.table;
    const int rows = table.rows();
    const int columns = table.columns();
    const int width = std::max(1, 9360 / std::max(1, columns));
    for (int r = 0; r < rows; ++r) {
        t.rowEdges.push_back(int(t.edges.size()));
        int left = 0;
        int emptyCells = 0;
        std::optional<QByteArray> rowWords;
        bool rowWordsFound = false;
        // A cell spanning columns is one step; one that the cell above
        // spans gets a place of its own: readers want an empty cell there.
        for (int c = 0, span = 1; c < columns; c += span) {
            const QTextTableCell cell = table.cellAt(r, c);
            const bool mergedUp = r > 0 && table.cellAt(r - 1, c) == cell;
            if (mergedUp) {
                ++emptyCells;
            } else {
                t.cells.push_back({r, cell.firstPosition(), 0, emptyCells});
                emptyCells = 0;
            }
            span = 1;
            while (c + span < columns && table.cellAt(r, c + span) == cell)
                ++span;
            int right = cellRight(cell);
            const bool read = right > left;
            if (!read)
                right = std::max(left + 1, width * (c + span));
            const bool mergesDown = !mergedUp && r + 1 < rows && table.cellAt(r + 1, c) == cell;
            // A cell merged with the one above looks as that one; the row
            // looks as its own cells say.
            const QTextFormat format = formatOf(cell);
            if (!rowWordsFound) {
                rowWords = RowWordsOf(format);
                rowWordsFound = !mergedUp;
            }
            t.edges.push_back({right, c,
                               mergedUp     ? CellEdge::MergedUp
                               : mergesDown ? CellEdge::MergesDown
                                            : CellEdge::Alone,
                               read, CellWordsOf(format)});
            left = right;
        }
        t.rowTrailing.push_back(emptyCells);
        t.rowWords.push_back(rowWords);
    }
    t.rowEdges.push_back(int(t.edges.size()));
    fitEdges(t, columns);
    std::sort(t.cells.begin(), t.cells.end(), [](const CellSpan &a, const CellSpan &b) { return a.first < b.first; });
    for (std::size_t k = 0; k < t.cells.size(); ++k)
        t.cells[k].last = k + 1 < t.cells.size() ? t.cells[k + 1].first - 1 : tableLast;
}

// The edges written must lay the cells out again as they are. Rows read
// without \cellx (or with fewer than their cells) have edges made up here,
// which beside the edges read in other rows would shift cells into other
// columns or split merged ones: then every row gets its edges from one grid
// of columns.
void TableWriter::fitEdges(TableLevel &t, int columns)
{
    const std::size_t rows = t.rowEdges.size() - 1;
    std::vector<std::vector<int>> rights(rows);
    std::vector<std::vector<int>> starts(rows);
    std::vector<int> cells(rows);
    int widest = 1;
    bool allRead = true;
    for (std::size_t r = 0; r < rows; ++r) {
        for (int k = t.rowEdges[r]; k < t.rowEdges[r + 1]; ++k) {
            const CellEdge &edge = t.edges[std::size_t(k)];
            rights[r].push_back(edge.right);
            starts[r].push_back(edge.column);
            allRead = allRead && edge.read;
        }
        starts[r].push_back(columns);
        cells[r] = int(rights[r].size());
        widest = std::max(widest, cells[r]);
    }
    if (allRead) {
        // The reader spans a row's last cell to the end.
        TableLayout layout = LayoutOf(rights, cells, std::min(widest, MaxTableColumns));
        for (std::vector<int> &at : layout.starts)
            at.back() = columns;
        if (layout.columns == columns && layout.starts == starts)
            return;
    }
    const std::vector<int> grid = columnEdges(t, columns);
    for (std::size_t r = 0; r < rows; ++r) {
        for (int k = t.rowEdges[r]; k < t.rowEdges[r + 1]; ++k) {
            const int end = k + 1 < t.rowEdges[r + 1] ? t.edges[std::size_t(k) + 1].column : columns;
            t.edges[std::size_t(k)].right = grid[std::size_t(end) - 1];
        }
    }
}

// The right edge of each column: the edges read where they leave room for
// the columns between them, spaced evenly between those, and past the last
// one read, columns as wide as a page's share.
std::vector<int> TableWriter::columnEdges(const TableLevel &t, int columns)
{
    constexpr int MinWidth = EdgeTolerance + 1; // narrower, two edges read as one
    constexpr int MaxEdge = 31680;              // 22 inches: the reader's limit
    std::vector<int> read(std::size_t(columns), 0);
    for (std::size_t r = 0; r + 1 < t.rowEdges.size(); ++r) {
        for (int k = t.rowEdges[r]; k < t.rowEdges[r + 1]; ++k) {
            const CellEdge &edge = t.edges[std::size_t(k)];
            const int end = k + 1 < t.rowEdges[r + 1] ? t.edges[std::size_t(k) + 1].column : columns;
            if (edge.read && read[std::size_t(end) - 1] == 0)
                read[std::size_t(end) - 1] = edge.right;
        }
    }
    const int width = std::max(MinWidth, 9360 / std::max(1, columns));
    std::vector<int> grid(std::size_t(columns), 0);
    int lastColumn = -1; // the last column whose edge is set, and that edge
    int lastEdge = 0;
    for (int c = 0; c < columns; ++c) {
        const int edge = read[std::size_t(c)];
        if (edge == 0 || edge > MaxEdge || edge - lastEdge < (c - lastColumn) * MinWidth)
            continue;
        for (int between = lastColumn + 1; between < c; ++between)
            grid[std::size_t(between)] = lastEdge + (edge - lastEdge) * (between - lastColumn) / (c - lastColumn);
        grid[std::size_t(c)] = edge;
        lastColumn = c;
        lastEdge = edge;
    }
    for (int c = lastColumn + 1; c < columns; ++c)
        grid[std::size_t(c)] = lastEdge + width * (c - lastColumn);
    if (columns > 0 && grid.back() > MaxEdge) {
        for (int c = 0; c < columns; ++c)
            grid[std::size_t(c)] = width * (c + 1);
    }
    return grid;
}

// The right edge a cell was read with, by its format: asking a cell for
// its format builds a copy, the document's list of formats shares its own.
int TableWriter::cellRight(const QTextTableCell &cell)
{
    const int index = cell.tableCellFormatIndex();
    if (const int *known = m_cellRights.find(index))
        return *known;
    if (m_allFormats.isEmpty())
        m_allFormats = m_doc.allFormats();
    if (index < 0 || index >= m_allFormats.size())
        return cell.format().intProperty(CellRight);
    return m_cellRights.store(index, m_allFormats.at(index).intProperty(CellRight));
}

QTextFormat TableWriter::formatOf(const QTextTableCell &cell)
{
    if (m_allFormats.isEmpty())
        m_allFormats = m_doc.allFormats();
    const int index = cell.tableCellFormatIndex();
    if (index < 0 || index >= m_allFormats.size())
        return cell.format();
    return m_allFormats.at(index);
}

void TableWriter::enterCell()
{
    TableLevel &t = level();
    const CellSpan &cell = t.cells[t.cell];
    if (cell.row != t.row) {
        if (t.row >= 0) {
            const int from = t.row + 1;
            endRowWithEmptyCells();
            for (int r = from; r < cell.row; ++r)
                rowOfEmptyCells(r);
        }
        t.row = cell.row;
        startRow(cell.row);
    }
    emptyCells(cell.emptyBefore);
}

// The cells that the ones above span, written empty.
void TableWriter::emptyCells(int count)
{
    for (int k = 0; k < count; ++k)
        emptyCell(m_depth);
}

// An empty paragraph that ends a cell `depth` tables deep.
void TableWriter::emptyCell(int depth)
{
    m_out.word("\\pard");
    m_out.word("\\intbl");
    if (depth > 1)
        m_out.word("\\itap", depth);
    m_out.word(depth > 1 ? "\\nestcell"sv : "\\cell"sv);
    m_out.newline();
}

void TableWriter::rowOfEmptyCells(int row)
{
    level().row = row;
    startRow(row);
    endRowWithEmptyCells();
}

void TableWriter::endRowWithEmptyCells()
{
    emptyCells(level().rowTrailing[std::size_t(level().row)]);
    endRow();
}

// A table in a cell defines its rows at their ends.
void TableWriter::startRow(int row)
{
    if (m_depth == 1) {
        rowDefinition(row);
        m_out.newline();
    }
}

// The row's definition: where each of its cells ends.
void TableWriter::rowDefinition(int row)
{
    const TableLevel &t = level();
    const CellEdge *edges = t.edges.data();
    rowDefinition(edges + t.rowEdges[std::size_t(row)], edges + t.rowEdges[std::size_t(row) + 1],
                  t.rowWords[std::size_t(row)]);
}

// Rows read come back with their own words; rows made here get Word's gap.
void TableWriter::rowDefinition(const CellEdge *begin, const CellEdge *end, const std::optional<QByteArray> &rowWords)
{
    m_out.word("\\trowd");
    if (rowWords)
        m_out.raw(*rowWords);
    else
        m_out.word("\\trgaph", 108);
    for (const CellEdge *e = begin; e != end; ++e) {
        const CellEdge &edge = *e;
        m_out.raw(edge.words);
        if (edge.merge == CellEdge::MergedUp)
            m_out.word("\\clvmrg");
        else if (edge.merge == CellEdge::MergesDown)
            m_out.word("\\clvmgf");
        m_out.word("\\cellx", edge.right);
    }
}

void TableWriter::endRow()
{
    if (m_depth == 1) {
        m_out.word("\\row");
        m_out.newline();
    } else {
        const TableLevel &t = level();
        const CellEdge *edges = t.edges.data();
        nestedRowEnd(edges + t.rowEdges[std::size_t(t.row)], edges + t.rowEdges[std::size_t(t.row) + 1],
                     t.rowWords[std::size_t(t.row)]);
    }
}

// The end of a row of a table in a cell, which defines the row.
void TableWriter::nestedRowEnd(const CellEdge *begin, const CellEdge *end, const std::optional<QByteArray> &rowWords)
{
    // Older readers show the cells of a table in a cell as paragraphs.
    m_out.raw("{\\*\\nesttableprops");
    rowDefinition(begin, end, rowWords);
    m_out.word("\\nestrow");
    m_out.raw("}{\\nonesttables\\par}");
    m_out.newline();
}

} // namespace plinder::rtf
