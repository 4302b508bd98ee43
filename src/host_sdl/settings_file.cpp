// SPDX-License-Identifier: GPL-2.0-or-later
#include "host_sdl/settings_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

namespace {

// Keeps the desktop settings in a small "key = value" text file. LoadSettingsFile reads it with a
// size limit, ParseSettings turns the text into settings, and the result fills both onDisk and
// current. SaveSettingsIfChanged later compares those two, and only when they differ formats
// current and replaces the file through a temporary one. Failures come back as a line of text for
// the caller to report, and a file that cannot be used leaves the defaults standing.
// MergeSettingsIntoOptions then lays the settings beneath the command line.
constexpr std::string_view kHeader =
    "# ZIRK settings, written by the game when one of them changes; "
    "keys: fullscreen, window_size, integer_scale, mute, mute_when_inactive\n";

// Returns a view into the caller's text, not a copy. A '\r' is dropped only at the end, so files
// with CRLF line ends read the same.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// Matches exactly and in lower case: "True" gives nullopt, which ParseLine reports instead of
// taking it for false.
std::optional<bool> ParseBool(std::string_view value) {
    for (std::string_view yes : {"true", "yes", "on", "1"}) {
        if (value == yes) return true;
    }
    for (std::string_view no : {"false", "no", "off", "0"}) {
        if (value == no) return false;
    }
    return std::nullopt;
}

// A whole number of at most five digits, nothing else.
std::optional<int> ParseSide(std::string_view text) {
    // Five digits at most is 99999, so the value cannot overflow an int.
    if (text.empty() || text.size() > 5) return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Parsing must have used up the whole text: "640a" yields 640 but stops at the 'a' and is
    // refused.
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// "1280x960"; both sides within the bounds.
bool ParseWindowSize(std::string_view value, int& width, int& height) {
    // Splits at the first 'x'. "1280x960x2" leaves "960x2" for the height, which ParseSide
    // refuses, as it does the empty height of "1280x".
    const size_t cross = value.find('x');
    if (cross == std::string_view::npos) return false;
    const std::optional<int> w = ParseSide(value.substr(0, cross));
    const std::optional<int> h = ParseSide(value.substr(cross + 1));
    if (!w || !h) return false;
    if (*w < kSettingsMinWindowWidth || *w > kSettingsMaxWindowSide) return false;
    if (*h < kSettingsMinWindowHeight || *h > kSettingsMaxWindowSide) return false;
    // Stored only once both sides have passed, so a refused size leaves the caller's values alone.
    width = *w;
    height = *h;
    return true;
}

// Expects key and value already trimmed. A key given twice is simply stored twice, so the last
// line wins; problem is set only when false is returned.
bool ParseLine(std::string_view key, std::string_view value, DesktopSettings& settings,
               std::string& problem) {
    if (key == "window_size") {
        if (value == "none") {
            // 0 by 0 stands for no stored size; FormatSettings writes it back as "none".
            settings.windowWidth = 0;
            settings.windowHeight = 0;
            return true;
        }
        if (ParseWindowSize(value, settings.windowWidth, settings.windowHeight)) return true;
        problem = "window_size is not WIDTHxHEIGHT within 320x240 and 16384x16384";
        return false;
    }
    // The key picks the field to set; a pointer still null after the comparisons means no key
    // matched.
    bool* flag = nullptr;
    if (key == "fullscreen") flag = &settings.fullscreen;
    if (key == "integer_scale") flag = &settings.integerScale;
    if (key == "mute") flag = &settings.mute;
    if (key == "mute_when_inactive") flag = &settings.muteWhenInactive;
    if (flag == nullptr) {
        problem = "unknown key";
        return false;
    }
    const std::optional<bool> parsed = ParseBool(value);
    if (!parsed) {
        problem = "value is not true or false";
        return false;
    }
    *flag = *parsed;
    return true;
}

// A path as one printable line: control bytes shown as '?'.
std::string Printable(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8
        // letters in a path would turn into '?'.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    return out;
}

std::string SystemProblem(int error) { return std::strerror(error); }

// Writes all of text to fd; false on any failure.
bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        // write may take fewer bytes than offered, so the loop drops what was taken and offers the
        // rest; an interrupted call is repeated.
        const ssize_t written = write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        text.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// The file the settings go to: a symlink's target, so a settings file kept
// elsewhere (a dotfiles checkout) is updated where it lies.
std::filesystem::path WriteTarget(const std::string& path) {
    std::error_code error;
    const std::filesystem::path target = std::filesystem::canonical(path, error);
    // canonical fails when the file does not exist yet, as on a first save; the path is then used
    // as given.
    return error ? std::filesystem::path(path) : target;
}

// Writes text to path by way of a temporary file beside it; "" when it
// worked, else what failed.
std::string WriteAtomically(const std::filesystem::path& path, std::string_view text) {
    std::error_code error;
    const std::filesystem::path directory = path.parent_path();
    // A bare file name has no directory part, so there is nothing to create.
    if (!directory.empty()) {
        std::filesystem::create_directories(directory, error);
        if (error) return "cannot make " + directory.string() + ": " + error.message();
    }
    // In the same directory because rename cannot cross file systems; the process id keeps two
    // running games from writing the same temporary file.
    const std::string temporary = path.string() + ".tmp-" + std::to_string(getpid());
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return "cannot write " + temporary + ": " + SystemProblem(errno);
    // The data is flushed to disk before the rename, so a crash should not leave the settings name
    // on a file whose content never arrived.
    const bool written = WriteAll(fd, text) && fsync(fd) == 0;
    // Saved now because close and unlink may overwrite errno.
    const int writeError = errno;
    // close stands first in the condition so that the descriptor is released even when writing
    // failed; it can also report a late write error.
    if (close(fd) != 0 || !written) {
        unlink(temporary.c_str());
        return "cannot write " + temporary + ": " + SystemProblem(written ? errno : writeError);
    }
    // The rename replaces the old file in one step: a reader finds either the old settings or the
    // new, and a failure leaves the old ones in place.
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        const int renameError = errno;
        unlink(temporary.c_str());
        return "cannot replace " + path.string() + ": " + SystemProblem(renameError);
    }
    return "";
}

}  // namespace

// All or nothing: lines are gathered in a local copy, and settings is assigned only when every
// line was accepted. Keys absent from the text keep the DesktopSettings defaults.
bool ParseSettings(std::string_view text, DesktopSettings& settings, std::string& problem) {
    DesktopSettings parsed;
    int lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const size_t end = text.find('\n');
        const std::string_view raw = text.substr(0, end);
        // Takes the newline along: for "mute = on\n" end is 9 and 10 characters go. A last line
        // without a newline takes all that is left.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        const std::string where = "line " + std::to_string(lineNumber) + ": ";
        if (raw.size() > kSettingsMaxLineBytes) {
            problem = where + "too long";
            return false;
        }
        for (const char c : raw) {
            const auto byte = static_cast<unsigned char>(c);
            // Runs before comments are skipped, so a control or non-ASCII byte in a comment line
            // also refuses the file.
            if ((byte < 0x20 && c != '\t' && c != '\r') || byte >= 0x7F) {
                problem = where + "not text";
                return false;
            }
        }
        const std::string_view line = Trim(raw);
        if (line.empty() || line.front() == '#' || line.front() == ';') continue;
        // Only the first '=' divides; any later one belongs to the value.
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            problem = where + "not key = value";
            return false;
        }
        const std::string_view key = Trim(line.substr(0, equals));
        const std::string_view value = Trim(line.substr(equals + 1));
        std::string lineProblem;
        if (!ParseLine(key, value, parsed, lineProblem)) {
            problem = where + lineProblem + " (" + std::string(key) + ")";
            return false;
        }
    }
    settings = parsed;
    problem.clear();
    return true;
}

std::string FormatSettings(const DesktopSettings& settings) {
    auto flag = [](bool value) { return value ? "true" : "false"; };
    // The header is read back as a comment line, but ParseSettings checks length first, so it must
    // stay within kSettingsMaxLineBytes and plain ASCII.
    std::string text(kHeader);
    text += std::string("fullscreen = ") + flag(settings.fullscreen) + "\n";
    if (settings.windowWidth > 0 && settings.windowHeight > 0) {
        text += "window_size = " + std::to_string(settings.windowWidth) + "x" +
                std::to_string(settings.windowHeight) + "\n";
    } else {
        text += "window_size = none\n";
    }
    text += std::string("integer_scale = ") + flag(settings.integerScale) + "\n";
    text += std::string("mute = ") + flag(settings.mute) + "\n";
    text += std::string("mute_when_inactive = ") + flag(settings.muteWhenInactive) + "\n";
    return text;
}

std::string DefaultSettingsPath(const char* xdgConfigHome, const char* home) {
    // The base directory must be absolute; a relative one is to be ignored.
    if (xdgConfigHome != nullptr && xdgConfigHome[0] == '/')
        return std::string(xdgConfigHome) + "/zirk/zirk.conf";
    if (home != nullptr && home[0] == '/') return std::string(home) + "/.config/zirk/zirk.conf";
    // An empty path means no settings file: LoadSettingsFile then gives the defaults and
    // SaveSettingsIfChanged writes nothing.
    return "";
}

std::string DefaultSettingsPathFromEnvironment() {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        // Without HOME the password database names the home directory. The entry lives in storage
        // that a later getpwuid call may overwrite, so the path is built from it at once.
        const passwd* entry = getpwuid(getuid());
        if (entry != nullptr) home = entry->pw_dir;
    }
    return DefaultSettingsPath(std::getenv("XDG_CONFIG_HOME"), home);
}

bool ReadSmallRegularFile(const std::string& path, size_t maxBytes, std::string& content,
                          std::string& problem, bool& missing) {
    content.clear();
    missing = false;
    // Non-blocking, so a pipe put in the file's place cannot hold the start.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // Only a file that does not exist counts as missing; one that may not be read, for
        // example, is a problem to report.
        missing = errno == ENOENT;
        problem = SystemProblem(errno);
        return false;
    }
    struct stat status {};
    // Asks about the open descriptor, not the path, so the checks hold for the very file that is
    // read below.
    bool ok = fstat(fd, &status) == 0;
    if (!ok) {
        problem = SystemProblem(errno);
    } else if (!S_ISREG(status.st_mode)) {
        problem = S_ISDIR(status.st_mode) ? "a directory" : "not a regular file";
        ok = false;
    } else if (static_cast<uintmax_t>(status.st_size) > maxBytes) {
        problem = "longer than " + std::to_string(maxBytes) + " bytes";
        ok = false;
    }
    // The file may grow while it is read: never take more than the limit.
    if (ok) {
        // The extra byte tells a full file from one too long: with a limit of 100, taking 100
        // bytes is accepted and 101 is refused.
        content.resize(maxBytes + 1);
        size_t taken = 0;
        while (taken < content.size()) {
            const ssize_t got = read(fd, content.data() + taken, content.size() - taken);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                problem = SystemProblem(errno);
                ok = false;
                break;
            }
            if (got == 0) break;
            taken += static_cast<size_t>(got);
        }
        content.resize(taken);
        if (ok && taken > maxBytes) {
            problem = "longer than " + std::to_string(maxBytes) + " bytes";
            ok = false;
        }
    }
    close(fd);
    if (!ok) content.clear();
    return ok;
}

SettingsFile LoadSettingsFile(const std::string& path, std::string& warning) {
    SettingsFile file;
    file.path = path;
    warning.clear();
    if (path.empty()) return file;
    std::string text;
    std::string problem;
    bool missing = false;
    DesktopSettings settings;
    if (!ReadSmallRegularFile(path, kSettingsMaxFileBytes, text, problem, missing)) {
        // No file yet is the normal first start, so the defaults are returned without a warning.
        if (missing) return file;
    } else if (ParseSettings(text, settings, problem)) {
        // Both copies start equal, so nothing is written until current is changed.
        file.onDisk = settings;
        file.current = settings;
        return file;
    }
    warning = "zirk: settings file " + Printable(path) + " ignored (" + Printable(problem) +
              "); using the defaults";
    return file;
}

bool SaveSettingsIfChanged(SettingsFile& file, std::string& warning) {
    warning.clear();
    if (file.path.empty() || file.current == file.onDisk) return true;
    const std::string failure = WriteAtomically(WriteTarget(file.path), FormatSettings(file.current));
    if (!failure.empty()) {
        warning = "zirk: settings not saved: " + Printable(failure);
        return false;
    }
    // Moved forward only after a successful write, so after a failure the next call tries again.
    file.onDisk = file.current;
    return true;
}

// A window mode given on the command line outranks the stored fullscreen. The stored window size
// and muteWhenInactive are not carried into the options here.
HostOptions MergeSettingsIntoOptions(const HostOptions& commandLine, const DesktopSettings& settings) {
    HostOptions options = commandLine;
    if (options.windowMode == WindowMode::Default && settings.fullscreen)
        options.windowMode = WindowMode::Fullscreen;
    // There is no option to turn these off: the command line can only add.
    options.integerScale = options.integerScale || settings.integerScale;
    options.mute = options.mute || settings.mute;
    return options;
}
