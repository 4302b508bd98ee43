// SPDX-License-Identifier: GPL-2.0-or-later
#include "host_sdl/title_note.h"

#include "host_common/printable_text.h"
#include "host_sdl/sdl_window.h"

namespace {

// A note in the title stays this long.
constexpr uint64_t kTitleNoteMillis = 4000;

}  // namespace

// The note in plain ASCII: SDL 2.26 under X11 sets no _NET_WM_NAME for a
// title beyond it in the C locale, and the old WM_NAME comes out garbled.
// stderr has the path as it is, but for its control bytes.
void ShowTitleNote(TitleNote& note, const std::string& text, uint64_t now) {
    if (note.window == nullptr) return;
    const std::string title =
        std::string(kWindowTitle) + " - " + PrintableText(text, PrintableRange::kAscii, 400);
    SDL_SetWindowTitle(note.window, title.c_str());
    note.untilMillis = now + kTitleNoteMillis;
}

uint64_t ExpireTitleNote(TitleNote& note, uint64_t now) {
    if (note.untilMillis == 0 || now < note.untilMillis) return note.untilMillis;
    note.untilMillis = 0;
    if (note.window != nullptr) SDL_SetWindowTitle(note.window, kWindowTitle);
    return 0;
}
