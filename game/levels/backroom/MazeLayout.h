// The maze as a grid of characters: which cells are wall, which are floor, and where the level's
// places stand. Read and checked once, before anything is built from it.
#pragma once

#include "engine/core/Math.h"

#include <optional>
#include <string>
#include <vector>

namespace nc {

// One character a cell, rows from north (-z... the first row) to south, columns west to east:
//   '#' wall       '.' floor
//   'S' the player's start (facing the first open neighbour: north, east, south, west)
//   'K' the keypad and 'X' the exit door, each on a wall beside its floor cell
//   '1'..'4' the four code areas        'a'..'d' the four digit labels, on a wall beside their cell
//   'W' a creature waypoint (in reading order)
// Every mark is a floor cell. The border is all wall, so nobody walks out of the maze.
class MazeLayout {
public:
    struct Cell {
        int column = 0;
        int row = 0;
    };
    // The wall a marked thing hangs on: the cell, and which side of it (0 north, 1 east, 2 south, 3 west).
    struct WallSpot {
        Cell cell;
        int side = 0;
    };

    // Reads the rows; false with "row R, column C: what" (1-based) in `error`.
    bool Read(const std::vector<std::string>& rows, std::string& error);

    int Columns() const { return columns_; }
    int Rows() const { return static_cast<int>(rows_.size()); }
    bool IsWall(int column, int row) const;  // outside the grid counts as wall
    char At(int column, int row) const { return rows_[row][column]; }
    // The cells carrying `mark`, in reading order.
    std::vector<Cell> Find(char mark) const;
    // The first wall beside `cell` (north, east, south, west), or nothing in open floor.
    std::optional<int> WallSide(Cell cell) const;
    // The first open side of `cell`, the way a player placed there faces.
    int OpenSide(Cell cell) const;

private:
    int columns_ = 0;
    std::vector<std::string> rows_;
};

}  // namespace nc
