// SPDX-License-Identifier: GPL-2.0-or-later
#include "host_sdl/screenshot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "host_common/png_writer.h"
#include "host_sdl/platform.h"
#include "host_sdl/small_files.h"

namespace {

// More than this many in one second is a key stuck down, not a player.
constexpr int kMaxScreenshotsPerSecond = 100;
// The size limit handed to ReadSmallRegularFile for the user-dirs file.
constexpr size_t kMaxUserDirsBytes = 64 * 1024;

// Returns a view into the caller's text, so that text must outlive the result. A carriage return
// is cut only at the end, where a CRLF line leaves one after the split at the newline.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// A quoted value of the shell-like file: "..." with backslash escapes.
bool Unquote(std::string_view value, std::string& out) {
    // The length check comes first: a lone quote would pass as both opening and closing quote, and
    // size() - 2 below would wrap.
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') return false;
    value = value.substr(1, value.size() - 2);
    out.clear();
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) ++i;
        out.push_back(value[i]);
    }
    return true;
}

// The root directory "/" stays as it is instead of becoming an empty string.
std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

std::string PicturesDirectoryFromUserDirs(std::string_view userDirsText, std::string_view home) {
    std::string found;
    while (!userDirsText.empty()) {
        const size_t end = userDirsText.find('\n');
        const std::string_view line = Trim(userDirsText.substr(0, end));
        // A last line without a newline uses up the whole rest: npos + 1 would wrap to 0, nothing
        // would be removed and the loop would never end.
        userDirsText.remove_prefix(end == std::string_view::npos ? userDirsText.size() : end + 1);
        constexpr std::string_view kKey = "XDG_PICTURES_DIR=";
        if (line.substr(0, kKey.size()) != kKey) continue;
        std::string value;
        if (!Unquote(line.substr(kKey.size()), value)) continue;
        std::string path;
        // $HOME counts only as a whole path component: "$HOME/Pictures" with home /home/a gives
        // /home/a/Pictures, while "$HOMER/x" falls through and is skipped as not absolute.
        if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/')) {
            // A skipped line leaves an earlier usable value in found.
            if (home.empty() || home.front() != '/') continue;
            path = std::string(home) + value.substr(5);
        } else if (!value.empty() && value.front() == '/') {
            path = value;
        } else {
            continue;
        }
        found = path;  // the last line that names one counts
    }
    // Both sides lose their trailing slashes first, so "$HOME/" also counts as the home directory
    // itself.
    if (found.empty() || WithoutTrailingSlashes(found) == WithoutTrailingSlashes(std::string(home)))
        return "";
    return WithoutTrailingSlashes(found);
}

std::string ScreenshotDirectory(std::string_view userDirsText, const UserEnvironment& environment) {
    const std::string pictures = PicturesDirectoryFromUserDirs(userDirsText, environment.home);
    if (!pictures.empty()) return pictures + "/ZIRK";
    const std::string data = DataDirectory(environment);
    // A data directory of "/" is replaced by nothing, which gives /zirk/screenshots and not a path
    // starting with two slashes.
    return data.empty() ? "" : (data == "/" ? "" : data) + "/zirk/screenshots";
}

std::string ScreenshotDirectoryFor(const UserEnvironment& environment) {
    const std::string userDirsPath = UserDirsPath(environment);
    std::string text;
    std::string problem;
    bool missing = false;
    // The read's result, problem and missing are not looked at: with text still empty,
    // ScreenshotDirectory falls back to the data directory.
    if (!userDirsPath.empty()) ReadSmallRegularFile(userDirsPath, kMaxUserDirsBytes, text, problem, missing);
    return ScreenshotDirectory(text, environment);
}

std::string ScreenshotFileName(const std::tm& localTime, int counter) {
    // A four-digit year needs 15 characters and the terminator, so 32 bytes leave room.
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &localTime);
    std::string name = std::string("zirk-") + stamp;
    // Appended piece by piece: "-" + a string makes GCC 12 at -O3 report a
    // memcpy overlap that cannot happen (-Wrestrict).
    if (counter > 1) {
        name += '-';
        name += std::to_string(counter);
    }
    return name + ".png";
}

std::string ReserveScreenshotPath(const std::string& directory, const std::tm& localTime,
                                  std::string& problem) {
    problem.clear();
    if (directory.empty()) {
        problem = "no directory for screenshots (no home directory)";
        return "";
    }
    std::error_code error;
    // The path is built from UTF-8 whatever the platform's narrow encoding. A directory that
    // already exists is no error.
    std::filesystem::create_directories(std::u8string(directory.begin(), directory.end()), error);
    if (error) {
        problem = "cannot make " + directory + ": " + error.message();
        return "";
    }
    for (int counter = 1; counter <= kMaxScreenshotsPerSecond; ++counter) {
        const std::string path = directory + kPathSeparator + ScreenshotFileName(localTime, counter);
        // Creating the file is itself the test for a free name. EEXIST moves on to the next
        // counter; another error ends the search at once.
        const int code = PlatformCreateNewFile(path);
        if (code == 0) return path;
        if (code != EEXIST) {
            problem = "cannot write " + path + ": " + std::strerror(code);
            return "";
        }
    }
    problem = "too many screenshots in one second in " + directory;
    return "";
}

std::string WriteScreenshot(const std::string& path, const uint8_t* pixels, const PaletteEntry* palette) {
    PngColour colours[kAttributeCount];
    for (int i = 0; i < kAttributeCount; ++i) {
        const uint32_t rgb = PaletteEntryRgb(palette[i]);
        // Red is in bits 16 to 23, green in 8 to 15, blue in the lowest eight: 0x55AAFF gives
        // 0x55, 0xAA, 0xFF.
        colours[i] = {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                      static_cast<uint8_t>(rgb)};
    }
    const std::string problem =
        WriteIndexedPng(path, kScreenWidth, kScreenHeight, pixels, colours, kAttributeCount);
    // A path from ReserveScreenshotPath already exists as an empty file, which a failed write
    // would otherwise leave behind.
    if (!problem.empty()) std::remove(path.c_str());
    return problem;
}
