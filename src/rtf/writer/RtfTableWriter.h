#pragma once

#include "rtf/writer/ByFormatIndex.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <QTextFormat>

#include <cstdint>
#include <optional>
#include <vector>

class QTextBlock;
class QTextDocument;
class QTextFrame;
class QTextTable;
class QTextTableCell;

namespace plinder::rtf {

class Emitter;

// Rows begin and end as the paragraphs step through the cells of tables,
// tables in cells included; a range may start inside a table.
class TableWriter {
public:
    TableWriter(const QTextDocument &document, Emitter &out);

    // Before each paragraph: leaves the tables it is not in, steps on to its
    // cell, and enters the tables it is in.
    void at(const QTextBlock &block, int position)
    {
        if (!m_frames.isEmpty())
            step(block, position);
    }
    // After the last paragraph.
    void leaveAll();

    // The tables the paragraph is in: 1 in a table, 2 in one in a cell...,
    // those too deep to show included.
    int depth() const { return m_depth + int(m_here.size()); }
    // The paragraph is one that the reader makes again: none is written.
    bool skipParagraph() const { return m_skipParagraph; }
    // The paragraph is the last of its cell.
    bool endsCell() const { return m_endsCell; }
    // It is the last of its cell, empty, and after others: it needs a
    // paragraph mark before the cell's end.
    bool emptyLastInCell() const { return m_emptyLastInCell; }
    // After the paragraph's mark: ends the rows and cells of tables too deep
    // to show that end with it.
    void afterMark()
    {
        if (m_endsCell && !m_here.empty())
            endDeepCells();
    }

private:
    struct CellSpan {
        int row;
        int first;
        int last;
        int emptyBefore; // cells merged with the ones above them, before it in its row
    };
    struct CellEdge {
        int right;  // its \cellx
        int column; // where it starts
        enum Merge : std::uint8_t { Alone, MergesDown, MergedUp } merge;
        bool read; // `right` is the edge it was read with
        QByteArray words; // how it looks, as read (\clbrdrt, \clcbpat...)
    };
    // A table the walk is in, with its cells listed on entering it.
    struct TableLevel {
        QTextTable *table = nullptr;
        int row = -1;                 // the row whose definition was written
        std::vector<CellSpan> cells;  // in document order
        std::size_t cell = 0;         // the one the walk is in
        std::vector<CellEdge> edges;  // the \cellx, row by row
        std::vector<int> rowEdges;    // where each row's begin in edges, and the end
        std::vector<int> rowTrailing; // cells merged with the ones above, after a row's last own cell
        std::vector<std::optional<QByteArray>> rowWords; // how each row looks, as read (\trgaph, \trleft...)
    };
    static constexpr int MaxDeepLevels = 8; // as many as the reader makes
    // A cell of a table too deep to show around a paragraph (NestedCells).
    struct DeepCell {
        QStringView row;
        QStringView cell;
        QStringView rights; // the row's \cellx, on its last paragraph
    };
    struct FrameSpan {
        int first;
        int last;
        QTextTable *table; // null for other frames
        bool hasChildren;  // tables in its cells
    };

    void step(const QTextBlock &block, int position);
    bool nextFrame();
    TableLevel &level() { return m_levels[std::size_t(m_depth) - 1]; }
    bool enterTable(QTextTable *table, int position, int tableLast);
    void leaveTable();
    void listCells(TableLevel &t, int tableLast);
    int cellRight(const QTextTableCell &cell);
    QTextFormat formatOf(const QTextTableCell &cell);
    void fitEdges(TableLevel &t, int columns);
    static std::vector<int> columnEdges(const TableLevel &t, int columns);
    void enterCell();
    void emptyCells(int count);
    void emptyCell(int depth);
    void rowOfEmptyCells(int row);
    void endRowWithEmptyCells();
    void startRow(int row);
    void rowDefinition(int row);
    void rowDefinition(const CellEdge *begin, const CellEdge *end, const std::optional<QByteArray> &rowWords);
    void endRow();
    void nestedRowEnd(const CellEdge *begin, const CellEdge *end, const std::optional<QByteArray> &rowWords);
    void deepStep(const QTextBlock &block);
    void deepCells(const QTextBlock &block, QString &text, std::vector<DeepCell> &cells) const;
    bool continuesCell(std::size_t level) const;
    void endDeepCells();

    const QTextDocument &m_doc;
    Emitter &m_out;
    QList<QTextFrame *> m_frames; // the root frame's, in document order
    qsizetype m_nextFrame = 0;
    qsizetype m_frameAsked = -1;
    FrameSpan m_frame{}; // where m_frames[m_nextFrame] lies
    std::vector<QTextTable *> m_chain; // the tables around a paragraph
    std::vector<TableLevel> m_levels;  // the outermost first; kept past m_depth to reuse their lists
    int m_depth = 0;
    QTextTable *m_table = nullptr; // the innermost of them
    ByFormatIndex<int> m_cellRights; // a cell format's \cellx
    QList<QTextFormat> m_allFormats; // the document's, by index, once a table asks
    QString m_hereText;              // the NestedCells of the paragraph
    QString m_afterText;             // and of the one after it in its cell
    std::vector<DeepCell> m_here;    // the cells too deep to show around the paragraph
    std::vector<DeepCell> m_after;   // around the paragraph after it in its cell
    bool m_lastInCell = false;       // the paragraph is the last of the cell shown
    bool m_skipParagraph = false;
    bool m_endsCell = false;
    bool m_emptyLastInCell = false;
};

} // namespace plinder::rtf
