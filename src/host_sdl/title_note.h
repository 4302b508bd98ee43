// SPDX-License-Identifier: GPL-2.0-or-later
// A short note after the window's title (a screenshot's path, a setting
// switched, a trouble at the start) for a few seconds: a player who starts
// from the menu sees no stderr.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

struct TitleNote {
    SDL_Window* window = nullptr;
    uint64_t untilMillis = 0;  // 0: no note shown
};

void ShowTitleNote(TitleNote& note, const std::string& text, uint64_t now);

// Puts the plain title back once the note's time is up. Returns when that
// is, for a wake-up then; 0 when no note is shown any more.
uint64_t ExpireTitleNote(TitleNote& note, uint64_t now);
