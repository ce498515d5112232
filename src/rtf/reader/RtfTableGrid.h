#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace plinder::rtf {

constexpr int MaxTableColumns = 63;  // as many as Word makes; more cells join the last one
constexpr int MaxTableMerges = 2000; // each merge walks the whole table
// Edges closer than this are one edge: rows drawn by hand end a few twips
// apart, and a column that thin would hold nothing.
constexpr int EdgeTolerance = 30;

// The columns of a table whose rows end their cells at different edges:
// one column between each pair of edges that any row has, so that a cell
// spans the columns its own edges enclose. Edges a few twips apart count
// as one, as a reader sees them.
struct TableGrid {
    std::vector<int> edges;               // the right edge of each column, in twips
    std::vector<std::vector<int>> starts; // each row: the column each cell starts at, then the end of its last
};

// `rights` holds each row's \cellx, `cells` how many cells each row has.
// None when every row has the same edges, when a row's cells and edges do
// not match, or when the grid would need more than `maxColumns`.
std::optional<TableGrid> GridOf(const std::vector<std::vector<int>> &rights, const std::vector<int> &cells,
                                int maxColumns);

// Where cell i of a row whose cells start at `at` ends: at the next one's
// start; the row's last cell spans the rest.
inline int SpanEnd(const std::vector<int> &at, std::size_t i, int columns)
{
    return i + 2 == at.size() ? columns : at[i + 1];
}

// How the reader lays a table out: by the grid of its edges when there is
// one with no more than MaxTableMerges cells spanning columns; else cell by
// cell in `columns` columns, the last cell of a shorter row spanning the
// rest. The writer asks it too, to write edges that come back as the cells
// they were.
struct TableLayout {
    int columns = 1;
    bool byEdges = false;
    std::vector<int> edges;               // by edges: the right edge of each column
    std::vector<std::vector<int>> starts; // as TableGrid's
};
TableLayout LayoutOf(const std::vector<std::vector<int>> &rights, const std::vector<int> &cells, int columns);

} // namespace plinder::rtf
