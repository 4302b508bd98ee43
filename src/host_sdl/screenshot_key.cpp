// SPDX-License-Identifier: GPL-2.0-or-later
#include "host_sdl/screenshot_key.h"

#include <ctime>

#include "host_common/printable_text.h"
#include "host_sdl/platform.h"
#include "host_sdl/screenshot.h"
#include "host_sdl/user_environment.h"
#include "services/host.h"
#include "services/machine_host.h"

// Reserves a file named after the current local time, then writes the screen's pixels and palette
// into it. An empty path skips the write, so problem keeps the reservation's reason. PrintableText
// filters only the reported line; the returned string holds the path or problem unfiltered.
std::string TakeScreenshot() {
    const std::tm local = PlatformLocalTime(std::time(nullptr));
    std::string problem;
    const std::string path =
        ReserveScreenshotPath(PlatformScreenshotDirectory(UserEnvironmentOfProcess()), local, problem);
    if (!path.empty()) problem = WriteScreenshot(path, ScreenPixels(), ScreenPalette());
    if (!problem.empty()) {
        HostReportLine("zirk: screenshot not saved: " + PrintableText(problem));
        return "screenshot not saved: " + problem;
    }
    HostReportLine("zirk: screenshot saved as " + PrintableText(path));
    return "screenshot " + path;
}
