// SPDX-License-Identifier: GPL-2.0-or-later
// The reference the browser tests compare the web page with: the program on
// the headless host, played by the same script of keys, segment by
// segment. Each segment's keys are pressed once the program has settled
// (no key pending, nothing sounding, a few idle polls), and the picture it
// settles to is written out; so is every tone and silence in order.
//
//   zirk_web_reference <output directory, absolute>
// writes script.json and one picture NN.rgb (640 x 480, 8-bit R, G, B) per
// segment.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "game/layout.h"
#include "game_test_support.h"
#include "headless/headless_host.h"
#include "services/machine.h"
#include "shell/title_menu.h"

namespace {

constexpr int64_t kKeySpacingMicros = 20000;
constexpr int kSettledPolls = 3;
// Where the tally writes the total time: row 13, the five cells behind
// " Benötigte Gesamtzeit: " from column 22.
constexpr int kTallyTimeRow = 13;
constexpr int kTallyTimeColumn = 45;
constexpr int kTallyTimeCells = 5;

// The script's key names, as the browser test types them.
std::string KeyBytes(const std::string& name) {
    if (name == "Enter") return "\r";
    if (name == "Escape") return "\x1b";
    if (name == "a") return "a";
    if (name == "F1") return ExtendedKey(59);
    if (name == "F2") return ExtendedKey(60);
    if (name == "ArrowUp") return ExtendedKey(kPcScanUp);
    if (name == "ArrowDown") return ExtendedKey(kPcScanDown);
    if (name == "ArrowLeft") return ExtendedKey(kPcScanLeft);
    if (name == "ArrowRight") return ExtendedKey(kPcScanRight);
    std::fprintf(stderr, "unknown key %s\n", name.c_str());
    std::exit(2);
}

std::string ArrowName(uint8_t scanCode) {
    switch (scanCode) {
        case kPcScanUp:
            return "ArrowUp";
        case kPcScanDown:
            return "ArrowDown";
        case kPcScanLeft:
            return "ArrowLeft";
        default:
            return "ArrowRight";
    }
}

struct Segment {
    std::string what;
    std::vector<std::string> keys;
};

// The title, both pages, then the first game through all eight mazes on
// their shortest ways (with a blocked move at each start and ignored keys in
// the first), the tally, the title again and the end.
std::vector<Segment> MakeScript() {
    const std::vector<game_test::BuiltLevel> levels = game_test::BuildGameMazes();
    std::vector<Segment> script{{"title", {}},         {"help page", {"F1"}}, {"title", {"Escape"}},
                                {"info page", {"F2"}}, {"title", {"Escape"}}, {"level 1", {"Enter"}}};
    for (int level = 1; level <= kLevelCount; ++level) {
        const game_test::BuiltLevel& built = levels[size_t(level - 1)];
        const std::vector<uint8_t> path = game_test::SolveMaze(built.grid, built.size.entranceRow);
        Segment half{"level " + std::to_string(level) + " half way", {"ArrowLeft"}};
        if (level == 1) half.keys.insert(half.keys.end(), {"a", "Enter", "F1"});
        for (size_t i = 0; i < path.size() / 2; ++i) half.keys.push_back(ArrowName(path[i]));
        Segment rest{level < kLevelCount ? "level " + std::to_string(level + 1) : std::string("tally"), {}};
        for (size_t i = path.size() / 2; i < path.size(); ++i) rest.keys.push_back(ArrowName(path[i]));
        script.push_back(half);
        script.push_back(rest);
    }
    script.push_back({"title after the game", {"Escape"}});
    script.push_back({"end", {"Escape"}});
    return script;
}

void WritePicture(const std::string& path) {
    std::string rgb;
    rgb.reserve(size_t(kScreenWidth) * kScreenHeight * 3);
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            const uint32_t colour = HeadlessShownColour(x, y);
            rgb.push_back(static_cast<char>(colour >> 16));
            rgb.push_back(static_cast<char>(colour >> 8));
            rgb.push_back(static_cast<char>(colour));
        }
    }
    std::ofstream(path, std::ios::binary) << rgb;
}

std::string PictureName(size_t segment) {
    char name[32];
    std::snprintf(name, sizeof name, "%02zu.rgb", segment);
    return name;
}

// A text cell area as a pixel rectangle [x, y, width, height].
std::string CellRectangle(int row, int column, int cells) {
    // Appended piece by piece: "[" + a string makes GCC 12 at -O3 report a
    // memcpy overlap that cannot happen (-Wrestrict).
    std::string rectangle = "[";
    rectangle += std::to_string((column - 1) * 8);
    rectangle += ", ";
    rectangle += std::to_string((row - 1) * 16);
    rectangle += ", ";
    rectangle += std::to_string(cells * 8);
    rectangle += ", 16]";
    return rectangle;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zirk_web_reference OUTPUT_DIRECTORY\n");
        return 2;
    }
    const std::string directory = std::string(argv[1]) + "/";
    // The pages are read from the working directory, as in the web page.
    if (chdir(ZIRK_PAGE_DIR) != 0) {
        std::fprintf(stderr, "cannot enter %s\n", ZIRK_PAGE_DIR);
        return 2;
    }
    HeadlessReset();
    const std::vector<Segment> script = MakeScript();
    HeadlessReset();
    HeadlessSetTimeLimit(3600LL * 1000000);

    size_t segment = 0;
    int settled = 0;
    int64_t lastKeyMicros = 0;
    HeadlessOnPoll([&] {
        if (segment + 1 >= script.size() || HeadlessNowMicros() <= lastKeyMicros) return;
        settled = (KeyboardPending() == 0 && !SoundBusy()) ? settled + 1 : 0;
        if (settled < kSettledPolls) return;
        WritePicture(directory + PictureName(segment));
        settled = 0;
        ++segment;
        for (const std::string& key : script[segment].keys)
            HeadlessPressKey(KeyBytes(key), kKeySpacingMicros);
        lastKeyMicros = HeadlessNowMicros() + int64_t(script[segment].keys.size()) * kKeySpacingMicros;
    });
    const int exitStatus = HeadlessRunProgram([] { TitleMenu(); });
    if (segment + 1 != script.size()) {
        std::fprintf(stderr, "the program ended in segment %zu of %zu\n", segment, script.size());
        return 1;
    }
    WritePicture(directory + PictureName(segment));

    std::ofstream json(directory + "script.json");
    json << "{\n  \"exitStatus\": " << exitStatus << ",\n  \"segments\": [\n";
    for (size_t i = 0; i < script.size(); ++i) {
        json << "    {\"what\": \"" << script[i].what << "\", \"picture\": \"" << PictureName(i)
             << "\", \"keys\": [";
        for (size_t k = 0; k < script[i].keys.size(); ++k)
            json << (k ? ", " : "") << '"' << script[i].keys[k] << '"';
        json << "]}" << (i + 1 < script.size() ? "," : "") << "\n";
    }
    // The running clock and the times are the only things the time of day
    // decides: the comparison leaves them out.
    json << "  ],\n  \"masks\": [";
    for (int16_t level = 1; level <= kLevelCount; ++level)
        json << CellRectangle(kClockRow, ClockColumn(level), 4) << ", ";
    json << CellRectangle(kTallyTimeRow, kTallyTimeColumn, kTallyTimeCells) << "],\n  \"tones\": [";
    const std::vector<RecordedTone>& tones = HeadlessTones();
    for (size_t i = 0; i < tones.size(); ++i) {
        json << (i ? ", " : "") << "[" << tones[i].divisor << ", " << tones[i].units << "]";
    }
    json << "]\n}\n";
    return json ? 0 : 1;
}
