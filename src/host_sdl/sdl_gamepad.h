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

enum class PadDirection { kNone, kUp, kDown, kLeft, kRight };

// The left stick's direction with a dead zone and hysteresis: a direction
// starts when the stick is pushed past kStickPress along it (the larger
// axis wins) and lasts until it falls back under kStickRelease, or another
// direction is pushed clearly further. A resting or drifting stick gives
// kNone.
constexpr int kStickPress = 16000;
constexpr int kStickRelease = 10000;
constexpr int kStickSwitchMargin = 6000;
PadDirection StickDirection(int x, int y, PadDirection previous);

// A held direction repeats as a held key does: first at once, again after
// the delay, then at the interval. A repeat waits while the type-ahead
// queue still holds a key, so letting go stops the marker where it is
// instead of running off the queued presses.
constexpr uint64_t kPadRepeatDelayMillis = 500;
constexpr uint64_t kPadRepeatIntervalMillis = 50;

struct OpenPad {
    SDL_JoystickID id;
    SDL_GameController* controller;
    PadDirection stick = PadDirection::kNone;
};

struct Gamepads {
    std::vector<OpenPad> pads;
    std::vector<SDL_JoystickID> warned;  // joysticks without a mapping, named once
    // The direction that repeats: the last one pressed, while it is held.
    PadDirection held = PadDirection::kNone;
    SDL_JoystickID heldPad = -1;
    bool heldByStick = false;
    uint64_t nextRepeatMillis = 0;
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
// neither keys nor the type-ahead queue still holds a key.
void RepeatGamepadKeys(Gamepads& gamepads, uint64_t nowMillis, std::vector<std::string>& keys);

// When the next repeat is due; 0 when nothing is held.
uint64_t NextGamepadRepeatMillis(const Gamepads& gamepads);

inline bool GamepadsOpen(const Gamepads& gamepads) { return !gamepads.pads.empty(); }

void CloseGamepads(Gamepads& gamepads);
