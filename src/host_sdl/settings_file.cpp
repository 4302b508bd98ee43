// SPDX-License-Identifier: GPL-2.0-or-later
#include "host_sdl/settings_file.h"

#include "host_common/printable_text.h"
#include "host_sdl/small_files.h"

namespace {

// How a refusal ends: what the player can do to have changes kept.
std::string NotKept(const std::string& path) {
    return "changes are not kept this run (move " + PrintableText(path) +
           " away, or name another file with --config=FILE)";
}

// The file's text now; false with problem set when it is there but not one
// to read or write.
bool ReadSettingsText(const std::string& path, std::string& text, bool& missing, std::string& problem) {
    if (!ReadSmallRegularFile(path, kSettingsMaxFileBytes, text, problem, missing)) return missing;
    problem = NotTextProblem(text);
    return problem.empty();
}

}  // namespace

SettingsFile LoadSettingsFile(const std::string& path, std::vector<std::string>& warnings) {
    SettingsFile file;
    file.path = path;
    if (path.empty()) return file;
    std::string text;
    std::string problem;
    bool missing = false;
    if (!ReadSettingsText(path, text, missing, problem)) {
        file.refused = true;
        warnings.push_back("zirk: settings file " + PrintableText(path) + " ignored (" +
                           PrintableText(problem) + "); " + NotKept(path));
        return file;
    }
    std::vector<std::string> problems;
    file.onDisk = ParseSettingsText(text, problems);
    file.current = file.onDisk;
    for (const std::string& line : problems) {
        warnings.push_back("zirk: settings file " + PrintableText(path) + ", " + line + "; line skipped");
    }
    return file;
}

bool SaveSettingsIfChanged(SettingsFile& file, std::string& warning) {
    warning.clear();
    if (file.path.empty() || file.refused || file.current == file.onDisk) return true;
    std::string text;
    std::string problem;
    bool missing = false;
    if (!ReadSettingsText(file.path, text, missing, problem)) {
        file.refused = true;
        warning = "zirk: settings not saved: " + PrintableText(file.path) + " (" + PrintableText(problem) +
                  "); " + NotKept(file.path);
        return false;
    }
    // Only what this run changed is written: a key the player edited by
    // hand meanwhile keeps their value.
    const std::string edited =
        missing ? NewSettingsText(file.current) : EditSettingsText(text, file.onDisk, file.current);
    const std::string failure = edited == text && !missing ? "" : WriteFileAtomically(file.path, edited);
    if (!failure.empty()) {
        warning = "zirk: settings not saved: " + PrintableText(failure);
        return false;
    }
    file.onDisk = file.current;
    return true;
}

HostOptions MergeSettingsIntoOptions(const HostOptions& commandLine, const DesktopSettings& settings) {
    HostOptions options = commandLine;
    if (options.windowMode == WindowMode::Default && settings.fullscreen)
        options.windowMode = WindowMode::Fullscreen;
    // The command line's --mute, --no-mute and the like hold for this run
    // only; the settings fill in what it left open.
    options.integerScale = commandLine.integerScaleAsked.value_or(settings.integerScale);
    options.mute = commandLine.muteAsked.value_or(settings.mute);
    return options;
}
