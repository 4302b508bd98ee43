// SPDX-License-Identifier: GPL-2.0-or-later
// The help and maker pages: a text file printed line by line on a cleared
// screen, shown until Esc.
#include "shell/text_pages.h"

#include <string>

#include "services/disk.h"
#include "services/host.h"
#include "services/machine.h"
#include "services/pc_keys.h"

namespace {

constexpr char kEscape[] = {kPcEscape, '\0'};

char LowerAscii(char character) {
    return (character >= 'A' && character <= 'Z') ? static_cast<char>(character - 'A' + 'a') : character;
}

bool EqualIgnoringCase(std::string_view left, std::string_view right) {
    if (left.size() != right.size()) return false;
    for (size_t i = 0; i < left.size(); ++i) {
        if (LowerAscii(left[i]) != LowerAscii(right[i])) return false;
    }
    return true;
}

// The file in the directory ("" for the working directory, else ending in
// "/"): the exact name, else the first (in byte order) of the names equal
// to it regardless of letter case. "" when there is none. A name that is
// there counts whether or not it can be read: only a plain absence lets the
// search go on to the next place.
std::string FindInDirectory(const std::string& directory, std::string_view fileName) {
    const std::string exact = directory + std::string(fileName);
    if (DiskNameExists(exact)) return exact;

    std::string found;
    for (const std::string& name : DiskDirectoryNames(directory)) {
        if (!EqualIgnoringCase(name, fileName) || (!found.empty() && name >= found)) continue;
        if (DiskNameExists(directory + name)) found = name;
    }
    return found.empty() ? "" : directory + found;
}

}  // namespace

std::string FindPageFile(std::string_view fileName) {
    for (const std::string& directory : HostPageDirectories()) {
        const std::string path = FindInDirectory(directory, fileName);
        if (!path.empty()) return path;
    }
    return std::string(fileName);
}

void ShowTextPage(std::string_view fileName, int16_t fileNumber) {
    ClearScreen();
    OpenTextFile(FindPageFile(fileName), fileNumber, "page " + std::string(fileName));

    std::string pageLine(kPageLineLength, ' ');
    // The test follows the print, so even the last line is shown.
    do {
        ReadTextLine(fileNumber, pageLine);
        PrintText(pageLine, true);
    } while (!AtEndOfFile(fileNumber));

    // Every other key, typed ahead or not, is consumed and ignored.
    while (PollKey() != kEscape) {
    }
    CloseTextFile(fileNumber);
}
