// SPDX-License-Identifier: GPL-2.0-or-later
// Whole games on the headless host for the window's replay tests:
//
//   zirk_replay_tool record OUT.zrp PICTURE [CHECKPOINTS] [--tones TONES]   plays the scripted game, keeps
//   its replay zirk_replay_tool play IN.zrp PICTURE [CHECKPOINTS] [--tones TONES]      plays a replay back
//   zirk_replay_tool link IN.zrp                                            the replay's link form on stdout
//
// Either way PICTURE receives the screen at the tally (640 x 480 pixels,
// three bytes each, red first) and stdout the tally's eight times on one
// line, then every line the host reported. CHECKPOINTS receives nine such
// pictures: each level's as the game first waits for a key in it (the
// marker drawn; its running clock not yet written), then the tally's.
// TONES receives every tone and silence the game's sound began, in order,
// one a line: the timer divisor (0 for a silence) and the length in units.
// Status 0 when the game reached its tally, 1 otherwise, 2 for a bad
// command line or replay.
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
#include "shell/title_menu.h"

namespace {

constexpr int64_t kMillisecond = 1000;
constexpr int64_t kSecond = 1000000;
constexpr int64_t kLevelEndMicros = 1117 * kMillisecond;

constexpr int32_t kStartOfDay = 12 * 360000 + 37;
// Each level's first picture stays this long before the first move, so
// that a window or page playing the game at its pace shows it a while.
constexpr int64_t kFirstMoveMicros = 2 * kSecond;

// The eight levels solved, 30 ms between moves, an ignored key first in
// each. Every exit goes in within a millisecond of a second's turnover of
// the clock, before it or after it, so that the poll that takes it falls
// on either side.
std::vector<ScriptedKey> GameKeys() {
    HeadlessReset();
    const std::vector<game_test::BuiltLevel> levels = game_test::BuildGameMazes();
    const int64_t dayMicros = int64_t(kStartOfDay) * 10000;
    std::vector<ScriptedKey> keys;
    int64_t levelStart = 0;
    for (size_t n = 0; n < levels.size(); ++n) {
        const std::vector<uint8_t> path = game_test::SolveMaze(levels[n].grid, levels[n].size.entranceRow);
        keys.push_back({levelStart + 300 * kMillisecond, "a"});
        int64_t t = levelStart + kFirstMoveMicros - 30 * kMillisecond;
        for (size_t i = 0; i + 1 < path.size(); ++i)
            keys.push_back({t += 30 * kMillisecond, ExtendedKey(path[i])});
        const int64_t turnover = ((dayMicros + t + 31 * kMillisecond) / kSecond + 1) * kSecond - dayMicros;
        constexpr int64_t kExitOffsets[] = {0, -1000, 100, -900, 500, -500, 1000, -100};
        const int64_t exit = turnover + kExitOffsets[n];
        keys.push_back({exit, ExtendedKey(path.back())});
        levelStart = exit + kLevelEndMicros;
    }
    return keys;
}

std::string ShownPicture() {
    std::string picture;
    picture.reserve(size_t(kScreenWidth) * kScreenHeight * 3);
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) {
            const uint32_t rgb = HeadlessShownColour(x, y);
            picture += char(rgb >> 16);
            picture += char(rgb >> 8);
            picture += char(rgb);
        }
    return picture;
}

struct Outputs {
    std::string picture;
    std::string checkpoints;
    std::string tones;
};

int Run(const std::vector<ScriptedKey>& keys, const Replay* replay, const Outputs& outputs) {
    HeadlessReset(kStartOfDay);
    HeadlessSetTimeLimit(900 * kSecond);
    if (replay != nullptr) HeadlessPlayReplay(*replay);
    HeadlessScriptKeys(keys);
    const int64_t last = keys.empty() ? 0 : keys.back().atMicros;
    HeadlessScriptKeys({{last + 300 * kSecond, PcCharacterKey(kPcEscape)}});
    std::string picture;
    std::string checkpointPictures;
    bool tallied = false;
    bool levelDrawn = false;
    int checkpoints = 0;
    HeadlessOnGameCheckpoint([&] {
        // The ninth checkpoint is the tally.
        if (++checkpoints != 9) {
            levelDrawn = true;
            return;
        }
        tallied = true;
        picture = ShownPicture();
        checkpointPictures += picture;
    });
    // A level's picture as the game first polls in it, with its marker.
    HeadlessOnPoll([&] {
        if (!levelDrawn) return;
        levelDrawn = false;
        checkpointPictures += ShownPicture();
    });
    HeadlessRunProgram([] {
        // As the title leaves the screen for a game.
        SetGraphicsMode();
        SetPaletteColour(15, 20);
        SetPaletteColour(0, 0x3F3F3F);
        DrawTitleScreen();
        int16_t difficulty = 2;
        PlayGame(difficulty);
        EndProgram(0);
    });
    std::ofstream(outputs.picture, std::ios::binary) << picture;
    if (!outputs.checkpoints.empty())
        std::ofstream(outputs.checkpoints, std::ios::binary) << checkpointPictures;
    if (!outputs.tones.empty()) {
        std::ofstream tones(outputs.tones, std::ios::binary);
        for (const RecordedTone& tone : HeadlessTones()) tones << tone.divisor << ' ' << tone.units << '\n';
    }
    if (HeadlessLastReplay() != nullptr) {
        for (const int32_t seconds : HeadlessLastReplay()->levelTimes) std::cout << seconds << ' ';
    }
    std::cout << '\n';
    for (const std::string& line : HeadlessReportedLines()) std::cout << line << '\n';
    return tallied ? 0 : 1;
}

int Usage() {
    std::cerr
        << "usage: zirk_replay_tool record|play FILE PICTURE [CHECKPOINTS] [--tones TONES] | link FILE\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    Outputs outputs;
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] != "--tones") continue;
        if (i + 1 == arguments.size() || arguments[i + 1].empty()) return Usage();
        outputs.tones = arguments[i + 1];
        arguments.erase(arguments.begin() + std::ptrdiff_t(i), arguments.begin() + std::ptrdiff_t(i) + 2);
        break;
    }
    const std::string command = arguments.empty() ? "" : arguments[0];
    const bool game = command == "record" || command == "play";
    if (game ? arguments.size() != 3 && arguments.size() != 4
             : command != "link" || arguments.size() != 2 || !outputs.tones.empty())
        return Usage();
    if (game) outputs.picture = arguments[2];
    if (arguments.size() == 4) outputs.checkpoints = arguments[3];
    if (command == "record") {
        const int status = Run(GameKeys(), nullptr, outputs);
        if (HeadlessLastReplay() == nullptr) return 1;
        std::ofstream(arguments[1], std::ios::binary) << ReplayToText(*HeadlessLastReplay());
        return status;
    }
    std::ifstream file(arguments[1], std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    const ReplayReadResult read = ReplayFromText(text.str());
    if (!read.ok) {
        std::cerr << read.error << '\n';
        return 2;
    }
    if (command == "link") {
        std::cout << ReplayToLink(read.replay) << '\n';
        return 0;
    }
    return Run({}, &read.replay, outputs);
}
