// SPDX-License-Identifier: GPL-2.0-or-later
// Screenshots: the 640 x 480 picture as an indexed PNG with the palette as
// it stands (never the scaled window), in ZIRK/ in the desktop's pictures
// directory (or the game's own data directory when the desktop names none),
// as zirk-YYYYMMDD-HHMMSS.png, with -2, -3... when several fall in one
// second.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "host_common/config_paths.h"
#include "services/machine_host.h"

// The pictures directory as user-dirs.dirs names it (XDG_PICTURES_DIR,
// "$HOME/..." or an absolute path); "" when it names none, or only the home
// directory itself (which is how that file says "not set").
std::string PicturesDirectoryFromUserDirs(std::string_view userDirsText, std::string_view home);

// The screenshot directory: <pictures>/ZIRK, else
// $XDG_DATA_HOME/zirk/screenshots, else ~/.local/share/zirk/screenshots;
// "" when there is no home.
std::string ScreenshotDirectory(std::string_view userDirsText, const UserEnvironment& environment);
// The same with the user's user-dirs.dirs read from the config directory.
std::string ScreenshotDirectoryFor(const UserEnvironment& environment);

// zirk-20261223-213000.png for the first in a second, then
// zirk-20261223-213000-2.png and so on.
std::string ScreenshotFileName(const std::tm& localTime, int counter);

// Makes the directory when missing and reserves a new file name in it (an
// empty file no other screenshot can take). "" with problem set when that
// fails.
std::string ReserveScreenshotPath(const std::string& directory, const std::tm& localTime,
                                  std::string& problem);

// Writes pixels (kScreenWidth x kScreenHeight attributes) with the
// kAttributeCount colours of palette into path. "" when it worked, else what
// went wrong (the partial file is then removed).
std::string WriteScreenshot(const std::string& path, const uint8_t* pixels, const PaletteEntry* palette);
