// Tables: cells gather in a scratch document and become one QTextTable
// when the table ends. A table in a cell gathers in a scratch document of
// its own and becomes a table in its outer table's scratch document. Tables
// deeper than those shown stay paragraphs of the deepest cell shown, each
// marked with the cells it is in (see ShownNesting).

#include "rtf/reader/RtfDocumentBuilder.h"

#include "rtf/CharAttributes.h"
#include "rtf/RtfKept.h"
#include "rtf/reader/RtfTableGrid.h"

#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <algorithm>

namespace plinder::rtf {

namespace {

// To the start of the next block. Moving there with movePosition() lays
// out the block it leaves, which a table being filled does not need.
void ToNextBlock(QTextCursor &cursor)
{
    const QTextBlock next = cursor.block().next();
    if (next.isValid())
        cursor.setPosition(next.position());
}

} // namespace

int DocumentBuilder::tableDepth(const State &st)
{
    if (st.para.itap > 0)
        return st.para.itap;
    return st.para.inTable ? 1 : 0;
}

// Opens and closes tables until `depth` are open. A table whose row is still
// open keeps the text of shallower paragraphs unless `closeOpenRows`.
void DocumentBuilder::syncTables(int depth, bool closeOpenRows, bool fromCell)
{
    depth = std::min(depth, ShownNesting);
    while (openTables() > depth && (closeOpenRows || m_table->column == 0))
        exitTable();
    while (openTables() < depth)
        enterTable(fromCell);
}

void DocumentBuilder::enterTable(bool fromCell)
{
    flushRun();
    reserveBlocks(1); // the scratch document's first paragraph
    auto table = std::make_unique<TableBuild>();
    table->scratch.setUndoRedoEnabled(false);
    table->editBlock = QTextCursor(&table->scratch);
    table->editBlock.beginEditBlock();
    table->mainCursor = m_cursor;
    QTextCursor scratch(&table->scratch);
    if (fromCell && !m_needBlock && m_blockHasText) {
        // A cell ended in a paragraph not marked as in a table: its text is
        // the cell's.
        const QTextBlock block = m_cursor.block();
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it)
            scratch.insertText(it.fragment().text(), it.fragment().charFormat());
        QTextCursor move(m_cursor);
        move.setPosition(block.position());
        move.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
        move.removeSelectedText();
        const bool joins = m_table ? block.blockNumber() > m_table->cellStart : move.position() > 0;
        if (joins) {
            move.deletePreviousChar(); // the table goes where the paragraph was
            if (m_table)
                --m_table->block;
        }
        table->mainCursor = move;
    }
    if (m_table)
        m_table->cellHasTables = true;
    m_tables.push_back(std::move(table));
    m_table = m_tables.back().get();
    m_cursor = scratch;
    m_needBlock = false;
    m_blockAlign = 0;
    m_blockLook = 0;
    m_blockHasText = false;
    m_runKey = FormatKey();
}

// Ends the cell of the table `depth` deep.
void DocumentBuilder::endCell(const State &st, int depth)
{
    ++m_marks;
    m_decoder.flush();
    if (!m_hidden.isEmpty())
        flushHidden();
    // A paragraph ended in a deeper table: the cell's mark is a paragraph of
    // its own, as after a table shown.
    if (m_needBlock && m_blockDepth > depth && depth >= ShownNesting)
        newBlock(st);
    syncTables(depth, true, true);
    m_needBlock = false; // a paragraph mark before \cell ends the cell
    flushRun();
    alignBlock(st);
    endParagraphWords(st.para.align, st.para.words);
    joinList(st.para);
    markDeepCells(depth, true);
    if (depth > ShownNesting && openTables() == ShownNesting) {
        newBlock(st);
        return;
    }
    TableBuild &t = *m_table;
    t.cells.push_back({t.row, t.column, t.cellStart, t.block, t.cellHasTables});
    t.cellHasTables = false;
    ++t.column;
    newBlock(st);
    t.cellStart = t.block;
}

// Ends the row of the innermost table.
void DocumentBuilder::endRow(const std::vector<int> &rights)
{
    ++m_marks;
    TableBuild &t = *m_table;
    if (t.column == 0)
        return; // no cell since the last row
    t.rights.push_back(rights);
    t.looks.push_back(&rights == &m_nestedRights ? m_nestedLook : m_rowLook);
    ++t.row;
    t.column = 0;
}

// Words that say how a table row or its cells look, in the row definition
// being read.
bool DocumentBuilder::tableLookWord(const Token &token)
{
    const State &st = m_stack.back();
    if (st.dest != Dest::Body || token.word.empty())
        return false;
    switch (token.word.front()) {
    case 't': case 'c': case 'b': case 'l': case 'r': case 'i': break;
    default: return false;
    }
    return ReadTableWord(st.nestedRowProps ? m_nestedLook : m_rowLook, token.word, token.hasParam, token.param);
}

void DocumentBuilder::exitTable()
{
    std::unique_ptr<TableBuild> build = std::move(m_tables.back());
    m_tables.pop_back();
    m_table = m_tables.empty() ? nullptr : m_tables.back().get();
    m_deepLevels.clear();
    TableBuild &t = *build;
    t.editBlock.endEditBlock();
    m_cellLists.clear();
    const std::vector<int> &rowRights = m_table ? m_nestedRights : m_cellRights;
    flushRun();
    if (m_needBlock && m_blockDepth > ShownNesting && openTables() + 1 == ShownNesting) {
        // A cell no mark ends after a table deeper than those shown: its end
        // is a paragraph of its own, as every such cell's is when saved.
        reserveText(1);
        reserveBlocks(1);
        m_cursor.insertBlock(m_blockFormats[0]);
        ++m_built;
        ++t.block;
        m_needBlock = false;
        m_blockHasText = false;
        m_blockDepth = ShownNesting;
    }
    const bool trailing = m_needBlock || m_blockHasText || t.block > t.cellStart;
    // Text after the last row that no cell mark ends is not in the table: it
    // follows it. Text after a cell mark within a row is a cell of its own.
    const bool after = trailing && t.column == 0 && !t.cells.empty();
    const bool afterEndsParagraph = m_needBlock;
    if (trailing && !after) {
        t.cells.push_back({t.row, t.column, t.cellStart, t.block, t.cellHasTables});
        ++t.column;
    }
    if (t.column > 0) {
        t.rights.push_back(rowRights);
        t.looks.push_back(m_table ? m_nestedLook : m_rowLook);
        ++t.row;
    }
    m_cursor = t.mainCursor;
    m_runKey = FormatKey();
    if (t.cells.empty())
        return;
    const int rows = t.row;
    int columns = 1;
    std::vector<int> cellsInRow(std::size_t(rows), 0);
    for (const CellSpan &c : t.cells) {
        columns = std::max(columns, std::min(c.column + 1, int(MaxColumns)));
        int &n = cellsInRow[std::size_t(c.row)];
        n = std::max(n, c.column + 1);
    }
    std::vector<std::vector<int>> rights = t.rights;
    for (std::vector<int> &row : rights) {
        for (int &right : row)
            right &= RightMask;
    }
    // Where each cell starts: its place in the row, or when rows end their
    // cells at different edges, the column of its left edge among all edges.
    const TableLayout layout = LayoutOf(rights, cellsInRow, columns);
    columns = layout.columns;
    const std::vector<std::vector<int>> &starts = layout.starts;

    QTextTableFormat format;
    int headerRows = 0;
    while (headerRows < int(t.looks.size()) && t.looks[std::size_t(headerRows)].header)
        ++headerRows;
    static const RowLook plain;
    const RowLook &firstLook = t.looks.empty() ? plain : t.looks.front();
    ApplyRowLook(format, firstLook, std::min(headerRows, rows));
    const std::vector<int> *widthEdges = layout.byEdges ? &layout.edges : nullptr;
    if (!layout.byEdges && !rights.empty() && int(rights.front().size()) == columns)
        widthEdges = &rights.front();
    if (widthEdges) {
        QList<QTextLength> widths;
        // A cell's edges take in the space between it and its neighbours.
        int left = std::min(firstLook.left, widthEdges->front() - 1);
        for (int right : *widthEdges) {
            widths.append(QTextLength(QTextLength::FixedLength, TwipsToPixels(std::max(1, right - left))));
            left = std::max(left, right);
        }
        format.setColumnWidthConstraints(widths);
    }
    reserveBlocks(qint64(rows) * columns);
    QTextTable *table = m_cursor.insertTable(rows, columns, format);
    for (int r = 0; r < rows && r < int(rights.size()); ++r) {
        const std::vector<int> &row = rights[std::size_t(r)];
        const std::vector<int> &at = starts[std::size_t(r)];
        const RowLook *look = std::size_t(r) < t.looks.size() ? &t.looks[std::size_t(r)] : nullptr;
        for (std::size_t c = 0; c + 1 < at.size(); ++c) {
            QTextTableCell cell = table->cellAt(r, at[c]);
            QTextTableCellFormat cf = cell.format().toTableCellFormat();
            if (c < row.size())
                cf.setProperty(CellRight, row[c]);
            if (look)
                ApplyCellLook(cf, *look, c < look->cells.size() ? &look->cells[c] : nullptr, m_colors);
            cell.setFormat(cf);
        }
    }

    // The cells in order: the cursor steps from one to the next.
    QTextBlock source = t.scratch.begin();
    int sourceNumber = 0;
    int atRow = 0;
    int atColumn = 0;
    for (const CellSpan &c : t.cells) {
        const std::vector<int> &at = starts[std::size_t(c.row)];
        const int column = at[std::min(std::size_t(c.column), at.size() - 2)];
        const bool sameCell = c.row == atRow && column == atColumn && c.column >= int(at.size()) - 1;
        while (atRow < c.row || (atRow == c.row && atColumn < column)) {
            ToNextBlock(m_cursor);
            if (++atColumn == columns) {
                atColumn = 0;
                ++atRow;
            }
        }
        copyBlocks(source, sourceNumber, c.firstBlock, c.lastBlock, !sameCell, c.hasTables);
    }
    // Cells that span columns.
    int merges = 0;
    for (int r = 0; r < rows && merges < MaxMerges; ++r) {
        const std::vector<int> &at = starts[std::size_t(r)];
        for (std::size_t i = 0; i + 1 < at.size() && merges < MaxMerges; ++i) {
            const int end = SpanEnd(at, i, columns);
            if (end - at[i] > 1) {
                table->mergeCells(r, at[i], 1, end - at[i]);
                ++merges;
            }
        }
    }
    mergeDown(*table, t.rights, starts, merges);
    m_cursor = table->lastCursorPosition();
    ToNextBlock(m_cursor);
    m_needBlock = false;
    m_blockHasText = false;
    m_blockAlign = 0;
    if (after) {
        copyBlocks(source, sourceNumber, t.cellStart, t.block, true, t.cellHasTables);
        m_blockHasText = m_cursor.block().length() > 1;
        m_blockAlign = std::uint8_t(AlignmentOf(m_cursor.blockFormat().alignment()));
        m_blockLook = -1; // as copied: set again when the paragraph ends
        m_needBlock = afterEndsParagraph;
    }
    if (m_table) {
        m_table->block = m_cursor.blockNumber();
        return;
    }
    m_built = m_document.characterCount() - 1; // the cells counted as built, now as they are
    reserveText(0);
}

// The paragraph being ended, `depth` tables deep: below the tables shown,
// it keeps the cells it is in.
void DocumentBuilder::markDeepCells(int depth, bool endsCell)
{
    static_assert(MergedUp == MergedUpFlag && MaxNesting > ShownNesting);
    depth = std::min(depth, int(MaxNesting));
    m_blockDepth = depth;
    const int levels = openTables() == ShownNesting ? depth - ShownNesting : 0;
    if (levels <= 0) {
        m_deepLevels.clear();
        return;
    }
    m_deepLevels.resize(std::size_t(levels)); // the tables deeper than the paragraph have ended
    QString cells;
    for (DeepLevel &level : m_deepLevels) {
        if (level.row < 0)
            level.row = m_deepSerial++;
        if (level.cell < 0)
            level.cell = m_deepSerial++;
        if (!cells.isEmpty())
            cells += u'/';
        cells += QString::number(level.row) + u'.' + QString::number(level.cell);
    }
    QTextBlockFormat format;
    format.setProperty(NestedCells, cells);
    m_cursor.mergeBlockFormat(format);
    if (endsCell) {
        m_deepLevels.back().cell = -1;
        m_deepLevels.back().lastCell = m_cursor.block();
    }
}

// A row of a table deeper than those shown ends: its last cell's paragraph
// keeps the row's edges.
void DocumentBuilder::endDeepRow(int depth)
{
    ++m_marks;
    const int level = depth - ShownNesting;
    if (openTables() != ShownNesting || level < 1 || level > int(m_deepLevels.size()))
        return;
    DeepLevel &row = m_deepLevels[std::size_t(level - 1)];
    if (!row.lastCell.isValid())
        return; // no cell since the last row
    QString cells = row.lastCell.blockFormat().stringProperty(NestedCells) + u':';
    for (std::size_t i = 0; i < m_nestedRights.size(); ++i) {
        if (i > 0)
            cells += u',';
        cells += QString::number(m_nestedRights[i]);
    }
    QTextBlockFormat format;
    format.setProperty(NestedCells, cells);
    QTextCursor(row.lastCell).mergeBlockFormat(format);
    m_deepLevels.resize(std::size_t(level));
    row = DeepLevel();
}

// Cells marked as merged with the one above, when they are empty and as wide
// as it: text of their own stays in a cell of its own.
void DocumentBuilder::mergeDown(QTextTable &table, const std::vector<std::vector<int>> &rights,
                                const std::vector<std::vector<int>> &starts, int &merges)
{
    const int rows = std::min({table.rows(), int(rights.size()), int(starts.size())});
    for (int r = 1; r < rows && merges < MaxMerges; ++r) {
        const std::vector<int> &row = rights[std::size_t(r)];
        const std::vector<int> &at = starts[std::size_t(r)];
        for (std::size_t i = 0; i + 1 < at.size() && i < row.size() && merges < MaxMerges; ++i) {
            if (!(row[i] & MergedUp))
                continue;
            const QTextTableCell below = table.cellAt(r, at[i]);
            const QTextTableCell top = table.cellAt(r - 1, at[i]);
            if (below.row() != r || below.column() != at[i] || top.column() != at[i]
                || top.columnSpan() != below.columnSpan() || below.firstPosition() != below.lastPosition())
                continue;
            table.mergeCells(top.row(), at[i], r - top.row() + 1, top.columnSpan());
            ++merges;
        }
    }
}

// The scratch blocks from `first` to `last` at the cursor, the first one into
// the cursor's paragraph when `intoCurrent`. When `hasTables`, the tables
// among them are copied whole.
void DocumentBuilder::copyBlocks(QTextBlock &source, int &sourceNumber, int first, int last, bool intoCurrent,
                                 bool hasTables)
{
    for (; sourceNumber < first && source.isValid(); ++sourceNumber)
        source = source.next();
    const QTextFrame *level = hasTables ? QTextCursor(source).currentFrame() : nullptr;
    while (sourceNumber <= last && source.isValid()) {
        if (hasTables) {
            const QTextFrame *frame = QTextCursor(source).currentFrame();
            while (frame && frame != level && frame->parentFrame() != level)
                frame = frame->parentFrame();
            if (frame && frame != level) {
                if (const auto *table = qobject_cast<const QTextTable *>(frame))
                    copyTable(*table);
                source = frame->lastCursorPosition().block().next();
                sourceNumber = source.blockNumber();
                intoCurrent = true; // the paragraph after the table
                continue;
            }
        }
        if (intoCurrent) {
            m_cursor.setBlockFormat(source.blockFormat());
        } else {
            reserveBlocks(1);
            m_cursor.insertBlock(source.blockFormat());
        }
        if (QTextList *list = source.textList()) {
            QPointer<QTextList> &made = m_cellLists[list];
            if (made)
                made->add(m_cursor.block());
            else
                made = m_cursor.createList(list->format());
        }
        for (QTextBlock::iterator it = source.begin(); !it.atEnd(); ++it)
            m_cursor.insertText(it.fragment().text(), it.fragment().charFormat());
        source = source.next();
        ++sourceNumber;
        intoCurrent = false;
    }
}

// A table of a scratch document, as it is, at the cursor; the cursor ends
// in the paragraph after it.
void DocumentBuilder::copyTable(const QTextTable &source)
{
    reserveBlocks(qint64(source.rows()) * source.columns());
    QTextTable *table = m_cursor.insertTable(source.rows(), source.columns(), source.format());
    for (int r = 0; r < source.rows(); ++r) {
        for (int c = 0; c < source.columns(); ++c) {
            const QTextTableCell from = source.cellAt(r, c);
            if (from.row() != r || from.column() != c)
                continue; // covered by a merged cell
            if (from.rowSpan() > 1 || from.columnSpan() > 1)
                table->mergeCells(r, c, from.rowSpan(), from.columnSpan());
            QTextTableCell to = table->cellAt(r, c);
            to.setFormat(from.format());
            m_cursor = to.firstCursorPosition();
            QTextBlock block = from.firstCursorPosition().block();
            int number = block.blockNumber();
            copyBlocks(block, number, number, from.lastCursorPosition().block().blockNumber(), true, true);
        }
    }
    m_cursor = table->lastCursorPosition();
    ToNextBlock(m_cursor);
}

} // namespace plinder::rtf
