/*
 * Works out a column grid for an RTF table whose rows put their cell edges in different places,
 * and picks between that grid and a plain cell-by-cell layout. GridOf checks each row's edges,
 * merges the edges of all rows into column boundaries and maps each row's edges onto column
 * numbers. LayoutOf uses that grid unless it fails or has too many spanning cells; otherwise it
 * numbers each row's cells 0, 1, 2 within the caller's column count.
 */
#include "rtf/reader/RtfTableGrid.h"

#include <algorithm>
#include <cstdlib>

namespace plinder::rtf {

namespace {

constexpr int Tolerance = EdgeTolerance;

// True when every row has the first row's edge count and each edge lies within Tolerance of the
// first row's edge at that index; GridOf only calls it with two rows or more, so front() exists.
bool SameEdges(const std::vector<std::vector<int>> &rights)
{
    return std::all_of(rights.begin(), rights.end(), [&](const std::vector<int> &row) {
        if (row.size() != rights.front().size())
            return false;
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (std::abs(row[i] - rights.front()[i]) > Tolerance)
                return false;
        }
        return true;
    });
}

} // namespace

std::optional<TableGrid> GridOf(const std::vector<std::vector<int>> &rights, const std::vector<int> &cells,
                                int maxColumns)
{
    if (rights.size() < 2 || rights.size() != cells.size())
        return std::nullopt;
    std::vector<int> all;
    for (std::size_t r = 0; r < rights.size(); ++r) {
        const std::vector<int> &row = rights[r];
        if (row.empty() || int(row.size()) != cells[r])
            return std::nullopt;
        for (std::size_t i = 1; i < row.size(); ++i) {
            if (row[i] <= row[i - 1])
                return std::nullopt;
        }
        all.insert(all.end(), row.begin(), row.end());
    }
    if (SameEdges(rights))
        return std::nullopt;

    // Edges within the tolerance of a group's first edge join the group;
    // the group's last edge is the column's edge.
    std::sort(all.begin(), all.end());
    std::vector<int> firsts;
    TableGrid grid;
    for (int edge : all) {
        // Distance counts from the group's first edge, not its latest: 100, 120, 140 give groups
        // {100, 120} and {140}, so the column edges are 120 and 140.
        if (firsts.empty() || edge - firsts.back() > Tolerance) {
            firsts.push_back(edge);
            grid.edges.push_back(edge);
        } else {
            grid.edges.back() = edge;
        }
    }
    if (int(grid.edges.size()) > maxColumns)
        return std::nullopt;

    grid.starts.reserve(rights.size());
    for (const std::vector<int> &row : rights) {
        std::vector<int> at{0};
        for (int right : row) {
            // The number of group starts at or below this edge is one past the edge's group, which
            // is the column the cell ends at. With firsts 100, 150, 200, a row with edges 100 and
            // 200 gets starts 0, 1, 3.
            const int column = int(std::upper_bound(firsts.begin(), firsts.end(), right) - firsts.begin());
            if (column <= at.back())
                return std::nullopt; // two edges of one row in one column
            at.push_back(column);
        }
        grid.starts.push_back(std::move(at));
    }
    return grid;
}

namespace {

// The cells of a grid that span more than one column.
int SpansIn(const TableGrid &grid)
{
    const int columns = int(grid.edges.size());
    int spans = 0;
    for (const std::vector<int> &at : grid.starts) {
        for (std::size_t i = 0; i + 1 < at.size(); ++i)
            spans += SpanEnd(at, i, columns) - at[i] > 1;
    }
    return spans;
}

} // namespace

TableLayout LayoutOf(const std::vector<std::vector<int>> &rights, const std::vector<int> &cells, int columns)
{
    TableLayout layout;
    std::optional<TableGrid> grid = GridOf(rights, cells, MaxTableColumns);
    if (grid && SpansIn(*grid) <= MaxTableMerges) {
        // Cells left unmerged would come back as cells of their own.
        layout.columns = int(grid->edges.size());
        layout.byEdges = true;
        layout.edges = std::move(grid->edges);
        layout.starts = std::move(grid->starts);
        return layout;
    }
    layout.columns = columns;
    layout.starts.resize(cells.size());
    for (std::size_t r = 0; r < cells.size(); ++r) {
        // A 2-cell row in 4 columns gets starts 0, 1, 2, and SpanEnd lets its last cell run to
        // column 4.
        const int n = std::min(cells[r], columns);
        for (int c = 0; c <= n; ++c)
            layout.starts[r].push_back(c);
    }
    return layout;
}

} // namespace plinder::rtf
