// Reading and checking the maze grid.
#include "game/levels/backroom/MazeLayout.h"

#include <string_view>

namespace nc {
namespace {

// Checks the maze text in two passes and then answers questions about its cells. The first pass
// tests the shape, characters and border of the incoming rows; the second runs on the stored grid,
// because it asks WallSide whether the wall-hung marks have a wall. Look-ups of neighbours go
// through IsWall, and sides are numbered in the order of the offset tables.
constexpr std::string_view kMarks = ".SKX1234abcdW";
// Neighbour offsets by side: north, east, south, west.
constexpr int kDx[4] = {0, 1, 0, -1};
constexpr int kDy[4] = {-1, 0, 1, 0};

std::string Where(int row, int column) {
    return "row " + std::to_string(row + 1) + ", column " + std::to_string(column + 1) + ": ";
}

}  // namespace

bool MazeLayout::Read(const std::vector<std::string>& rows, std::string& error) {
    rows_.clear();
    columns_ = 0;
    if (rows.size() < 3 || rows[0].size() < 3) {
        error = "the maze needs at least 3 rows of at least 3 cells";
        return false;
    }
    const int width = static_cast<int>(rows[0].size());
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const std::string& row = rows[r];
        if (static_cast<int>(row.size()) != width) {
            error = Where(r, 0) + "the row has " + std::to_string(row.size()) + " cells, the first has " +
                    std::to_string(width);
            return false;
        }
        for (int c = 0; c < width; ++c) {
            const char cell = row[c];
            if (cell == '#') continue;
            if (kMarks.find(cell) == std::string_view::npos) {
                error =
                    Where(r, c) + "'" + std::string(1, cell) + "' is not a maze cell (# . S K X 1-4 a-d W)";
                return false;
            }
            // Wall cells have already been passed over, so whatever gets here on the outer ring is
            // a gap in the border.
            if (r == 0 || c == 0 || r + 1 == static_cast<int>(rows.size()) || c + 1 == width) {
                error = Where(r, c) + "the border of the maze must be wall";
                return false;
            }
        }
    }
    // Stored before the second pass, since WallSide reads the members; if that pass fails they are
    // cleared again, so a failed read leaves an empty grid.
    rows_ = rows;
    columns_ = width;
    for (int r = 0; r < Rows(); ++r)
        for (int c = 0; c < columns_; ++c) {
            const char cell = rows_[r][c];
            const bool onWall = cell == 'K' || cell == 'X' || (cell >= 'a' && cell <= 'd');
            if (onWall && !WallSide({c, r})) {
                error =
                    Where(r, c) + "'" + std::string(1, cell) + "' hangs on a wall, but no wall is beside it";
                rows_.clear();
                columns_ = 0;
                return false;
            }
        }
    return true;
}

bool MazeLayout::IsWall(int column, int row) const {
    // This lets callers ask about neighbours of an edge cell without a bounds check.
    if (row < 0 || row >= Rows() || column < 0 || column >= columns_) return true;
    return rows_[row][column] == '#';
}

std::vector<MazeLayout::Cell> MazeLayout::Find(char mark) const {
    std::vector<Cell> found;
    for (int r = 0; r < Rows(); ++r)
        for (int c = 0; c < columns_; ++c)
            if (rows_[r][c] == mark) found.push_back({c, r});
    return found;
}

std::optional<int> MazeLayout::WallSide(Cell cell) const {
    // The first match wins: with walls to the north and east, the result is north, 0.
    for (int side = 0; side < 4; ++side)
        if (IsWall(cell.column + kDx[side], cell.row + kDy[side])) return side;
    return {};
}

int MazeLayout::OpenSide(Cell cell) const {
    for (int side = 0; side < 4; ++side)
        if (!IsWall(cell.column + kDx[side], cell.row + kDy[side])) return side;
    // A cell closed in on all four sides falls back to north.
    return 0;
}

}  // namespace nc
