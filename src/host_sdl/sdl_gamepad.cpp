// SPDX-License-Identifier: GPL-2.0-or-later
#include "host_sdl/sdl_gamepad.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "host_common/printable_text.h"
#include "host_sdl/small_files.h"
#include "services/machine_host.h"
#include "services/pc_keys.h"

namespace {

// The PC's bytes for the keys a pad gives.
const std::string kEnterKey = PcCharacterKey(kPcEnter);
const std::string kEscKey = PcCharacterKey(kPcEscape);
const std::string kF1Key = PcExtendedKey(kPcScanF1);
const std::string kF2Key = PcExtendedKey(kPcScanF2);
const std::string kUpKey = PcExtendedKey(kPcScanUp);
const std::string kDownKey = PcExtendedKey(kPcScanDown);
const std::string kLeftKey = PcExtendedKey(kPcScanLeft);
const std::string kRightKey = PcExtendedKey(kPcScanRight);

// The community's mapping file is about half a megabyte.
constexpr size_t kMaxMappingFileBytes = 4u << 20;
// Lines of the mapping file given to SDL at a time.
constexpr int kMappingLinesPerStep = 8;

// The views point at the file's constant strings, so they stay good for the whole run. kNone gives
// an empty view, and Press would queue that as an empty key, so callers rule kNone out first.
std::string_view DirectionKey(PadDirection direction) {
    switch (direction) {
        case PadDirection::kUp:
            return kUpKey;
        case PadDirection::kDown:
            return kDownKey;
        case PadDirection::kLeft:
            return kLeftKey;
        case PadDirection::kRight:
            return kRightKey;
        case PadDirection::kNone:
            break;
    }
    return {};
}

// A button without a key gives an empty view, which the caller tests before it adds anything. The
// d-pad is not here because its keys repeat and go through Press.
std::string_view ButtonKey(uint8_t button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
        case SDL_CONTROLLER_BUTTON_START:
            return kEnterKey;
        case SDL_CONTROLLER_BUTTON_B:
            return kEscKey;
        case SDL_CONTROLLER_BUTTON_BACK:
            return kF1Key;
        case SDL_CONTROLLER_BUTTON_Y:
            return kF2Key;
        default:
            return {};
    }
}

PadDirection DpadDirection(uint8_t button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return PadDirection::kUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return PadDirection::kDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return PadDirection::kLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return PadDirection::kRight;
        default:
            return PadDirection::kNone;
    }
}

// A device's name as one printable line.
std::string PrintableName(const char* name) {
    return PrintableText(name != nullptr ? name : "unnamed", PrintableRange::kUtf8, 80);
}

// The pointer goes into the pads vector, so it holds only until a pad is added or removed.
OpenPad* FindPad(Gamepads& gamepads, SDL_JoystickID id) {
    for (OpenPad& pad : gamepads.pads) {
        if (pad.id == id) return &pad;
    }
    return nullptr;
}

// Gives the key at once and takes over the single repeat slot from whatever held it, be it another
// pad, the stick or the d-pad. Pressed at 1000 ms, the first repeat is due at 1500.
void Press(Gamepads& gamepads, SDL_JoystickID pad, PadDirection direction, bool byStick, uint64_t now,
           std::vector<std::string>& keys) {
    keys.emplace_back(DirectionKey(direction));
    gamepads.held = direction;
    gamepads.heldPad = pad;
    gamepads.heldByStick = byStick;
    gamepads.nextRepeatMillis = now + kPadRepeatDelayMillis;
}

// Frees the repeat slot only when direction, pad and source all match what holds it. With Up held
// and then Right pressed, letting go of Up leaves Right repeating; letting go of Right instead
// ends the repeat, and Up does not resume though still down.
void Release(Gamepads& gamepads, SDL_JoystickID pad, PadDirection direction, bool byStick) {
    if (gamepads.held == direction && gamepads.heldPad == pad && gamepads.heldByStick == byStick) {
        gamepads.held = PadDirection::kNone;
    }
}

// A joystick SDL has found: taken when it has a mapping, else named once.
void DeviceAdded(Gamepads& gamepads, int deviceIndex, std::vector<std::string>& warnings) {
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    // SDL gives a negative id for an index that is no longer valid. A mapped pad is announced by
    // two events, and the second finds it open already, so it is not opened twice.
    if (id < 0 || FindPad(gamepads, id) != nullptr) return;
    if (!SDL_IsGameController(deviceIndex)) {
        // Its mapping may be among those still to be added: looked at again
        // once they are.
        if (GamepadMappingsPending(gamepads)) return;
        if (std::find(gamepads.warned.begin(), gamepads.warned.end(), id) != gamepads.warned.end()) return;
        gamepads.warned.push_back(id);
        warnings.push_back("zirk: game controller \"" + PrintableName(SDL_JoystickNameForIndex(deviceIndex)) +
                           "\" has no mapping and is ignored (SDL_GAMECONTROLLERCONFIG or "
                           "gamecontrollerdb.txt beside the settings can add one)");
        return;
    }
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (controller == nullptr) {
        warnings.push_back("zirk: game controller \"" +
                           PrintableName(SDL_GameControllerNameForIndex(deviceIndex)) +
                           "\" cannot be opened: " + SDL_GetError());
        return;
    }
    gamepads.pads.push_back(OpenPad{id, controller});
}

// Both removal events lead here; the second finds no such pad and returns. The handle is closed
// before its entry goes, and a direction this pad held stops repeating, as no release will come
// for it.
void DeviceRemoved(Gamepads& gamepads, SDL_JoystickID id) {
    const auto pad = std::find_if(gamepads.pads.begin(), gamepads.pads.end(),
                                  [id](const OpenPad& open) { return open.id == id; });
    if (pad == gamepads.pads.end()) return;
    SDL_GameControllerClose(pad->controller);
    gamepads.pads.erase(pad);
    if (gamepads.heldPad == id) gamepads.held = PadDirection::kNone;
}

void StickMoved(Gamepads& gamepads, OpenPad& pad, uint64_t now, std::vector<std::string>& keys) {
    // An axis event carries one axis only, so both are read afresh to weigh them against each
    // other.
    const int x = SDL_GameControllerGetAxis(pad.controller, SDL_CONTROLLER_AXIS_LEFTX);
    const int y = SDL_GameControllerGetAxis(pad.controller, SDL_CONTROLLER_AXIS_LEFTY);
    const PadDirection direction = StickDirection(x, y, pad.stick);
    // The stick sends many motions within one direction; only a change of direction gives a key,
    // the rest being left to the repeat.
    if (direction == pad.stick) return;
    // Must come before pad.stick changes, as Release matches the old direction. If the d-pad has
    // taken the repeat over since, this leaves it alone.
    Release(gamepads, pad.id, pad.stick, true);
    pad.stick = direction;
    if (direction != PadDirection::kNone) Press(gamepads, pad.id, direction, true, now, keys);
}

}  // namespace

PadDirection StickDirection(int x, int y, PadDirection previous) {
    // How far the stick is pushed along each direction (SDL's y grows
    // downwards).
    struct Push {
        PadDirection direction;
        int amount;
    };
    const Push pushes[] = {{PadDirection::kUp, -y},
                           {PadDirection::kDown, y},
                           {PadDirection::kLeft, -x},
                           {PadDirection::kRight, x}};
    // Only a strictly larger push replaces the best, so a tie goes to the one listed first: x and
    // y both 20000 give kDown, not kRight.
    Push best = pushes[0];
    int previousAmount = 0;
    for (const Push& push : pushes) {
        if (push.amount > best.amount) best = push;
        if (push.direction == previous) previousAmount = push.amount;
    }
    // The old direction holds down to 10000 unless another beats it by the margin. With kRight
    // before and x at 12000, y at -17000 is past the press threshold but short of 12000 + 6000, so
    // kRight stays; y at -18000 turns it to kUp.
    if (previous != PadDirection::kNone && previousAmount >= kStickRelease) {
        const bool switches = best.direction != previous && best.amount >= kStickPress &&
                              best.amount >= previousAmount + kStickSwitchMargin;
        if (!switches) return previous;
    }
    // Reached with no direction before, one that fell under the release threshold, or a switch. A
    // push of 12000 from rest gives kNone, though it would have kept a direction already begun.
    return best.amount >= kStickPress ? best.direction : PadDirection::kNone;
}

bool OpenGamepadSupport(Gamepads& gamepads, const std::string& settingsDirectory,
                        std::vector<std::string>& warnings) {
    // SDL reads SDL_GAMECONTROLLERCONFIG itself as the subsystem starts.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        warnings.push_back(std::string("zirk: no game controller support: ") + PrintableText(SDL_GetError()));
        return false;
    }
    // Support is running by now, so having no directory or no usable mapping file still counts as
    // success: SDL's own mappings serve.
    if (settingsDirectory.empty()) return true;
    const std::string path = settingsDirectory + "/gamecontrollerdb.txt";
    std::string problem;
    bool missing = false;
    if (!ReadSmallRegularFile(path, kMaxMappingFileBytes, gamepads.pendingMappings, problem, missing)) {
        if (!missing)
            warnings.push_back("zirk: " + PrintableName(path.c_str()) + " ignored (" +
                               PrintableText(problem) + ")");
        return true;
    }
    gamepads.pendingOffset = 0;
    gamepads.mappingsPath = path;
    return true;
}

// The budget is checked after each step, so even a budget of 0 adds one step and repeated calls
// are sure to finish.
bool AddPendingMappings(Gamepads& gamepads, uint64_t budgetMicros, std::vector<std::string>& warnings) {
    if (!GamepadMappingsPending(gamepads)) return false;
    const uint64_t frequency = SDL_GetPerformanceFrequency();
    const uint64_t started = SDL_GetPerformanceCounter();
    const std::string& text = gamepads.pendingMappings;
    while (gamepads.pendingOffset < text.size()) {
        // SDL takes a mapping in time that grows with those it has (half a
        // millisecond each with 40,000 in): a few lines at a time keep each
        // step short.
        size_t end = gamepads.pendingOffset;
        // Moves end past up to eight newlines, so a step never cuts a line in two; a last line
        // without a newline runs to the end of the text.
        for (int line = 0; line < kMappingLinesPerStep && end < text.size(); ++line) {
            const size_t newline = text.find('\n', end);
            end = newline == std::string::npos ? text.size() : newline + 1;
        }
        // The stream reads the text in place, without a copy, so pendingMappings must not change
        // until SDL has read it. The 1 in the next call has SDL close the stream.
        SDL_RWops* stream = SDL_RWFromConstMem(text.data() + gamepads.pendingOffset,
                                               static_cast<int>(end - gamepads.pendingOffset));
        if (stream == nullptr || SDL_GameControllerAddMappingsFromRW(stream, 1) < 0) {
            warnings.push_back("zirk: " + PrintableName(gamepads.mappingsPath.c_str()) +
                               " ignored from byte " + std::to_string(gamepads.pendingOffset) + " on (" +
                               PrintableText(SDL_GetError()) + ")");
            // Skips the rest of the file after a failure, so the loop ends and the warning comes
            // once. Mappings from earlier steps stay.
            end = text.size();
        }
        gamepads.pendingOffset = end;
        // Multiplied before dividing to keep fractions of a second: 25000 ticks at 10 MHz are 2500
        // microseconds.
        if ((SDL_GetPerformanceCounter() - started) * 1000000 / frequency >= budgetMicros) break;
    }
    if (gamepads.pendingOffset < text.size()) return true;
    // Emptied before the pads are looked at again: while text is pending, DeviceAdded passes over
    // a joystick without a mapping and would neither open nor name it.
    gamepads.pendingMappings.clear();
    gamepads.pendingMappings.shrink_to_fit();
    gamepads.pendingOffset = 0;
    // Pads plugged in meanwhile may have a mapping now.
    for (int index = 0; index < SDL_NumJoysticks(); ++index) DeviceAdded(gamepads, index, warnings);
    return false;
}

bool HandleGamepadEvent(Gamepads& gamepads, const SDL_Event& event, uint64_t nowMillis,
                        std::vector<std::string>& keys, std::vector<std::string>& warnings) {
    switch (event.type) {
        // A pad with a mapping comes as both; a joystick without one only
        // as the first.
        case SDL_JOYDEVICEADDED:
            // In the added events "which" is a device index, in the removed ones an instance id,
            // hence the different parameters of DeviceAdded and DeviceRemoved.
            DeviceAdded(gamepads, event.jdevice.which, warnings);
            return true;
        case SDL_CONTROLLERDEVICEADDED:
            DeviceAdded(gamepads, event.cdevice.which, warnings);
            return true;
        case SDL_JOYDEVICEREMOVED:
            DeviceRemoved(gamepads, event.jdevice.which);
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            DeviceRemoved(gamepads, event.cdevice.which);
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            // Events of a pad that is not open are still taken as handled, but give no key.
            if (FindPad(gamepads, event.cbutton.which) == nullptr) return true;
            const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
            const PadDirection direction = DpadDirection(event.cbutton.button);
            if (direction != PadDirection::kNone) {
                if (down) {
                    Press(gamepads, event.cbutton.which, direction, false, nowMillis, keys);
                } else {
                    Release(gamepads, event.cbutton.which, direction, false);
                }
            } else if (down) {
                const std::string_view key = ButtonKey(event.cbutton.button);
                if (!key.empty()) keys.emplace_back(key);
            }
            return true;
        }
        case SDL_CONTROLLERAXISMOTION: {
            OpenPad* pad = FindPad(gamepads, event.caxis.which);
            if (pad != nullptr && (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ||
                                   event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)) {
                StickMoved(gamepads, *pad, nowMillis, keys);
            }
            return true;
        }
        case SDL_JOYAXISMOTION:
        case SDL_JOYBALLMOTION:
        case SDL_JOYHATMOTION:
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
        case SDL_JOYBATTERYUPDATED:
        case SDL_CONTROLLERDEVICEREMAPPED:
            // The raw joystick events are swallowed: an open pad's input is already taken from its
            // controller events.
            return true;
        default:
            return false;
    }
}

void RepeatGamepadKeys(Gamepads& gamepads, uint64_t nowMillis, std::vector<std::string>& keys) {
    // Returning here or below leaves the due time alone, so a repeat held back by a waiting key
    // comes at the first call after the queue empties.
    if (gamepads.held == PadDirection::kNone || nowMillis < gamepads.nextRepeatMillis) return;
    // The game has not taken the last key yet: the repeat waits for it.
    if (KeyboardPending() > 0 || !keys.empty()) return;
    keys.emplace_back(DirectionKey(gamepads.held));
    // Counted from now, not from the time it was due, so a late call brings no burst: due at 1500
    // and given at 1530, the next comes at 1580.
    gamepads.nextRepeatMillis = nowMillis + kPadRepeatIntervalMillis;
}

uint64_t NextGamepadRepeatMillis(const Gamepads& gamepads) {
    return gamepads.held == PadDirection::kNone ? 0 : gamepads.nextRepeatMillis;
}

// Clearing the list drops the closed handles, so a second call closes nothing twice.
void CloseGamepads(Gamepads& gamepads) {
    for (const OpenPad& pad : gamepads.pads) SDL_GameControllerClose(pad.controller);
    gamepads.pads.clear();
    gamepads.held = PadDirection::kNone;
}
