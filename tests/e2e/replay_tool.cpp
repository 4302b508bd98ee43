// SPDX-License-Identifier: GPL-2.0-or-later
// Whole games on the headless host for the window's replay tests:
//
//   zirk_replay_tool record OUT.zrp PICTURE   plays the scripted game, keeps its replay
//   zirk_replay_tool play IN.zrp PICTURE      plays a replay back
//
// Either way PICTURE receives the screen at the tally (640 x 480 pixels,
// three bytes each, red first) and stdout the tally's eight times on one
// line, then every line the host reported. Status 0 when the game reached
// its tally, 1 otherwise, 2 for a bad command line or replay.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "game/game.h"
#include "game_test_support.h"
#include "headless/headless_host.h"
#include "host_common/replay_format.h"
#include "services/machine.h"
#include "services/pc_keys.h"

namespace {

constexpr int64_t kMillisecond = 1000;
constexpr int64_t kSecond = 1000000;
constexpr int64_t kLevelEndMicros = 1117 * kMillisecond;

// The eight levels solved, 30 ms between moves, an ignored key first in
// each and every exit 200 ms after a whole second from the level's start.
std::vector<ScriptedKey> GameKeys() {
    HeadlessReset();
    const std::vector<game_test::BuiltLevel> levels = game_test::BuildGameMazes();
    std::vector<ScriptedKey> keys;
    int64_t levelStart = 0;
    for (const game_test::BuiltLevel& level : levels) {
        const std::vector<uint8_t> path = game_test::SolveMaze(level.grid, level.size.entranceRow);
        int64_t t = levelStart + 300 * kMillisecond;
        keys.push_back({t, "a"});
        for (size_t i = 0; i + 1 < path.size(); ++i)
            keys.push_back({t += 30 * kMillisecond, ExtendedKey(path[i])});
        const int64_t exit = levelStart + ((t - levelStart) / kSecond + 1) * kSecond + 200 * kMillisecond;
        keys.push_back({exit, ExtendedKey(path.back())});
        levelStart = exit + kLevelEndMicros;
    }
    return keys;
}

int Run(const std::vector<ScriptedKey>& keys, const Replay* replay, const std::string& picturePath) {
    HeadlessReset(12 * 360000 + 37);
    HeadlessSetTimeLimit(900 * kSecond);
    if (replay != nullptr) HeadlessPlayReplay(*replay);
    HeadlessScriptKeys(keys);
    const int64_t last = keys.empty() ? 0 : keys.back().atMicros;
    HeadlessScriptKeys({{last + 300 * kSecond, PcCharacterKey(kPcEscape)}});
    std::string picture;
    bool tallied = false;
    int checkpoints = 0;
    HeadlessOnGameCheckpoint([&] {
        // The ninth checkpoint is the tally.
        if (++checkpoints != 9) return;
        tallied = true;
        picture.clear();
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x) {
                const uint32_t rgb = HeadlessShownColour(x, y);
                picture += char(rgb >> 16);
                picture += char(rgb >> 8);
                picture += char(rgb);
            }
    });
    HeadlessRunProgram([] {
        // As the desktop's title menu leaves the screen for a game.
        SetGraphicsMode();
        SetPaletteColour(15, 20);
        SetPaletteColour(0, 0x3F3F3F);
        int16_t difficulty = 2;
        PlayGame(difficulty);
        EndProgram(0);
    });
    std::ofstream(picturePath, std::ios::binary) << picture;
    if (HeadlessLastReplay() != nullptr) {
        for (const int32_t seconds : HeadlessLastReplay()->levelTimes) std::cout << seconds << ' ';
    }
    std::cout << '\n';
    for (const std::string& line : HeadlessReportedLines()) std::cout << line << '\n';
    return tallied ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: zirk_replay_tool record|play FILE PICTURE\n";
        return 2;
    }
    const std::string command = argv[1];
    if (command == "record") {
        const int status = Run(GameKeys(), nullptr, argv[3]);
        if (HeadlessLastReplay() == nullptr) return 1;
        std::ofstream(argv[2], std::ios::binary) << ReplayToText(*HeadlessLastReplay());
        return status;
    }
    if (command == "play") {
        std::ifstream file(argv[2], std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        const ReplayReadResult read = ReplayFromText(text.str());
        if (!read.ok) {
            std::cerr << read.error << '\n';
            return 2;
        }
        return Run({}, &read.replay, argv[3]);
    }
    std::cerr << "usage: zirk_replay_tool record|play FILE PICTURE\n";
    return 2;
}
