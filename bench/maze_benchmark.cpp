// SPDX-License-Identifier: GPL-2.0-or-later
// BuildMaze for every level of every Difficulty, and the eight mazes of a
// whole game (the re-seed and the eight levels, as a game builds them);
// and one reading of the time of day as the SDL host forms it at every
// poll (the steady clock and the arithmetic on it).
//   build/bench/zirk_maze_benchmark [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "game/level_table.h"
#include "game/maze.h"
#include "services/machine.h"
#include "services/time_of_day.h"

namespace {

// One maze of the level's size per iteration, each from where the
// generator stands, so the walks differ from one iteration to the next.
void BM_BuildMaze(benchmark::State& state) {
    const auto difficulty = static_cast<int16_t>(state.range(0));
    const auto level = static_cast<int16_t>(state.range(1));
    const LevelSize size = FormLevelSize(MakeLevelTable(ScaleFactorFor(difficulty)), level);
    MazeGrid grid;
    for (auto _ : state) {
        BuildMaze(grid, size.columnCount, size.rowCount, size.entranceRow);
        benchmark::DoNotOptimize(grid.eastOpen.data());
    }
    state.SetLabel(std::to_string(size.columnCount) + "x" + std::to_string(size.rowCount));
    state.SetItemsProcessed(state.iterations() * size.columnCount * size.rowCount);  // cells
}
BENCHMARK(BM_BuildMaze)
    ->ArgNames({"difficulty", "level"})
    ->ArgsProduct({{1, 2, 3, 4, 5}, {1, 2, 3, 4, 5, 6, 7, 8}});

// What a game does before each of its levels, all eight at once: the first
// game after start, every time.
void BM_GameMazes(benchmark::State& state) {
    const auto difficulty = static_cast<int16_t>(state.range(0));
    const LevelTable table = MakeLevelTable(ScaleFactorFor(difficulty));
    MazeGrid grid;
    for (auto _ : state) {
        Reseed(1.0);
        for (int16_t level = 1; level <= kLevelCount; ++level) {
            const LevelSize size = FormLevelSize(table, level);
            BuildMaze(grid, size.columnCount, size.rowCount, size.entranceRow);
        }
        benchmark::DoNotOptimize(grid.eastOpen.data());
    }
}
BENCHMARK(BM_GameMazes)->ArgName("difficulty")->DenseRange(1, 5);

}  // namespace

void BM_TimeOfDayReading(benchmark::State& state) {
    const TimeOfDayStart start{LocalMicrosSinceMidnight(13, 5, 0, 0), 0};
    for (auto _ : state) {
        const int64_t steady = std::chrono::duration_cast<std::chrono::microseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count();
        benchmark::DoNotOptimize(TimeOfDayCentiseconds(start, steady));
    }
}
BENCHMARK(BM_TimeOfDayReading);

BENCHMARK_MAIN();
