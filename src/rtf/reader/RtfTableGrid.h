#pragma once

#include <optional>
#include <vector>

namespace plinder::rtf {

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

} // namespace plinder::rtf
