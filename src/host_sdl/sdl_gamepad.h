// SPDX-License-Identifier: GPL-2.0-or-later
// Game controllers as a few PC keys, so the whole program (menu, pages,
// levels, leaving) plays without a keyboard: the d-pad and the left stick
// give the cursor keys, repeating while held as a held key does; A and
// Start give Enter, B gives Esc, Back gives F1 and Y gives F2.
//
// Only pads SDL knows a mapping for are taken (its own list, the
// SDL_GAMECONTROLLERCONFIG variable, gamecontrollerdb.txt in the settings
// directory); any other joystick is named once on stderr and left alone.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host_common/pad_rules.h"

struct OpenPad {
    SDL_JoystickID id;
    SDL_GameController* controller;
    PadDirection stick = PadDirection::kNone;
};

struct Gamepads {
    std::vector<OpenPad> pads;
    std::vector<SDL_JoystickID> warned;  // joysticks without a mapping, named once
    // The direction that repeats (pad_rules.h), and whose it is.
    PadRepeat repeat;
    SDL_JoystickID heldPad = -1;
    bool heldByStick = false;
    // gamecontrollerdb.txt as read, added to SDL's mappings a step at a
    // time after the window shows (SDL's own reading of a large one would
    // hold the first picture for seconds).
    std::string pendingMappings;
    size_t pendingOffset = 0;
    std::string mappingsPath;
};

// Starts SDL's game controller support and reads gamecontrollerdb.txt in
// settingsDirectory (none when "") for AddPendingMappings. False when the
// subsystem does not start. Each trouble (refused mapping file, no
// subsystem) is one line in warnings.
bool OpenGamepadSupport(Gamepads& gamepads, const std::string& settingsDirectory,
                        std::vector<std::string>& warnings);

inline bool GamepadMappingsPending(const Gamepads& gamepads) { return !gamepads.pendingMappings.empty(); }

// Adds the next lines of the mapping file for about budgetMicros; once the
// last are in, the pads already there are looked at again. True while some
// are still to come.
bool AddPendingMappings(Gamepads& gamepads, uint64_t budgetMicros, std::vector<std::string>& warnings);

// Takes one SDL event. Pads come and go with device events; buttons and the
// stick add their PC keys to keys, for the host to put into the type-ahead
// queue with the keyboard's (so that they end its wait alike). A joystick
// without a mapping adds one line to warnings, the first time it is seen.
// True when the event was a pad's.
bool HandleGamepadEvent(Gamepads& gamepads, const SDL_Event& event, uint64_t nowMillis,
                        std::vector<std::string>& keys, std::vector<std::string>& warnings);

// Adds the held direction's repeat to keys when one is due by now and
// neither keys nor the type-ahead queue still holds a key (pad_rules.h).
void RepeatGamepadKeys(Gamepads& gamepads, uint64_t nowMillis, std::vector<std::string>& keys);

inline bool GamepadsOpen(const Gamepads& gamepads) { return !gamepads.pads.empty(); }

void CloseGamepads(Gamepads& gamepads);
