// SPDX-License-Identifier: GPL-2.0-or-later
// The data of one game: the level table and the maze grid of the current
// level.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int16_t kLevelCount = 8;

// Indexed by level 1..8 (element 0 unused). Level times are whole seconds;
// they are kept wider than 16 bits so that a very long level or game still
// shows its true time.
struct LevelTable {
    int16_t cellWidth[kLevelCount + 1];
    int16_t cellHeight[kLevelCount + 1];
    int16_t levelColour[kLevelCount + 1];
    int32_t levelTime[kLevelCount + 1];
};

// The three grids of one maze, indexed by column 0..columnCount + 1 and row
// 0..rowCount + 1. visited: 0 not yet reached, 1 in the maze, 2 border;
// eastOpen(x, y): the wall between (x, y) and (x + 1, y); southOpen(x, y):
// the wall between (x, y) and (x, y + 1); 1 open, 0 wall.
struct MazeGrid {
    int16_t columnCount = 0;
    int16_t rowCount = 0;
    std::vector<float> visited;
    std::vector<float> eastOpen;
    std::vector<float> southOpen;

    std::size_t Index(int x, int y) const {
        return std::size_t(x) * std::size_t(rowCount + 2) + std::size_t(y);
    }
    float& Visited(int x, int y) { return visited[Index(x, y)]; }
    float& EastOpen(int x, int y) { return eastOpen[Index(x, y)]; }
    float& SouthOpen(int x, int y) { return southOpen[Index(x, y)]; }
    float Visited(int x, int y) const { return visited[Index(x, y)]; }
    float EastOpen(int x, int y) const { return eastOpen[Index(x, y)]; }
    float SouthOpen(int x, int y) const { return southOpen[Index(x, y)]; }
};

// Replaces the grid by a new perfect maze of the given size whose only
// opening is the exit east of (columnCount, entranceRow).
void BuildMaze(MazeGrid& grid, int16_t columnCount, int16_t rowCount, int16_t entranceRow);
// One random walk from (x, y) of at most walkLength steps; leaves x and y
// where it stopped.
void CarveWalk(int16_t& x, int16_t& y, int16_t& walkLength, MazeGrid& grid);
