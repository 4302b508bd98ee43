// SPDX-License-Identifier: GPL-2.0-or-later
#include "host_sdl/sdl_keys.h"

#include <algorithm>
#include <utility>

namespace {

// Turns SDL's key and text events into the host-neutral translator's terms, and filters out the
// events of keys that were down before the window had the focus. A key-down is described twice, by
// its place from the scan code and by its meaning from the layout's key code, together with its
// modifiers; a key-up is passed on by place alone. The translator keeps its state from one event
// to the next, so events must be fed in the order SDL queued them. The filter has its own state,
// the held keys and a flag that lasts for one event.
HostKey Offset(HostKey first, int offset) { return static_cast<HostKey>(static_cast<int>(first) + offset); }

// The key's place on the keyboard.
HostKey PlaceOf(SDL_Scancode code) {
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return Offset(HostKey::kA, code - SDL_SCANCODE_A);
    // SDL numbers the digit row 1 to 9 and then 0, so 3 has offset 2 and 0 has offset 9. The
    // HostKey digits must stand in that same order, as must the letters, function keys and keypad
    // digits for their ranges.
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_0)
        return Offset(HostKey::kDigit1, code - SDL_SCANCODE_1);
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12)
        return Offset(HostKey::kF1, code - SDL_SCANCODE_F1);
    if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_0) {
        return Offset(HostKey::kKeypad1, code - SDL_SCANCODE_KP_1);
    }
    switch (code) {
        case SDL_SCANCODE_MINUS:
            return HostKey::kMinus;
        case SDL_SCANCODE_EQUALS:
            return HostKey::kEquals;
        case SDL_SCANCODE_LEFTBRACKET:
            return HostKey::kLeftBracket;
        case SDL_SCANCODE_RIGHTBRACKET:
            return HostKey::kRightBracket;
        case SDL_SCANCODE_BACKSLASH:
            return HostKey::kBackslash;
        case SDL_SCANCODE_SPACE:
            return HostKey::kSpace;
        case SDL_SCANCODE_RETURN:
            return HostKey::kEnter;
        case SDL_SCANCODE_ESCAPE:
            return HostKey::kEscape;
        case SDL_SCANCODE_BACKSPACE:
            return HostKey::kBackspace;
        case SDL_SCANCODE_TAB:
            return HostKey::kTab;
        case SDL_SCANCODE_HOME:
            return HostKey::kHome;
        case SDL_SCANCODE_UP:
            return HostKey::kUp;
        case SDL_SCANCODE_PAGEUP:
            return HostKey::kPageUp;
        case SDL_SCANCODE_LEFT:
            return HostKey::kLeft;
        case SDL_SCANCODE_RIGHT:
            return HostKey::kRight;
        case SDL_SCANCODE_END:
            return HostKey::kEnd;
        case SDL_SCANCODE_DOWN:
            return HostKey::kDown;
        case SDL_SCANCODE_PAGEDOWN:
            return HostKey::kPageDown;
        case SDL_SCANCODE_INSERT:
            return HostKey::kInsert;
        case SDL_SCANCODE_DELETE:
            return HostKey::kDelete;
        case SDL_SCANCODE_KP_PERIOD:
            return HostKey::kKeypadPoint;
        case SDL_SCANCODE_KP_ENTER:
            return HostKey::kKeypadEnter;
        case SDL_SCANCODE_LSHIFT:
            return HostKey::kLeftShift;
        case SDL_SCANCODE_RSHIFT:
            return HostKey::kRightShift;
        case SDL_SCANCODE_LCTRL:
            return HostKey::kLeftCtrl;
        case SDL_SCANCODE_RCTRL:
            return HostKey::kRightCtrl;
        case SDL_SCANCODE_LALT:
            return HostKey::kLeftAlt;
        case SDL_SCANCODE_RALT:
            return HostKey::kRightAlt;
        case SDL_SCANCODE_LGUI:
            return HostKey::kLeftSystem;
        case SDL_SCANCODE_RGUI:
            return HostKey::kRightSystem;
        case SDL_SCANCODE_MODE:
            return HostKey::kAltGr;
        case SDL_SCANCODE_NUMLOCKCLEAR:
            return HostKey::kNumLock;
        case SDL_SCANCODE_CAPSLOCK:
            return HostKey::kCapsLock;
        case SDL_SCANCODE_SCROLLLOCK:
            return HostKey::kScrollLock;
        // Keys without a name here, such as PrintScreen, all share kOther, so the place alone
        // cannot tell them apart.
        default:
            return HostKey::kOther;
    }
}

// What the layout makes of the key: a named key, or a character (SDL's key
// codes for characters are the lower-case characters themselves).
HostKey MeaningOf(SDL_Keycode key) {
    if (key >= SDLK_F1 && key <= SDLK_F12) return Offset(HostKey::kF1, key - SDLK_F1);
    // The named keys must be sorted out before the character test below. Delete's key code is 127,
    // which is above the space and has no scan code bit, so it would otherwise pass for a
    // character.
    switch (key) {
        case SDLK_RETURN:
            return HostKey::kEnter;
        case SDLK_KP_ENTER:
            return HostKey::kKeypadEnter;
        case SDLK_ESCAPE:
            return HostKey::kEscape;
        case SDLK_BACKSPACE:
            return HostKey::kBackspace;
        case SDLK_TAB:
            return HostKey::kTab;
        case SDLK_HOME:
            return HostKey::kHome;
        case SDLK_UP:
            return HostKey::kUp;
        case SDLK_PAGEUP:
            return HostKey::kPageUp;
        case SDLK_LEFT:
            return HostKey::kLeft;
        case SDLK_RIGHT:
            return HostKey::kRight;
        case SDLK_END:
            return HostKey::kEnd;
        case SDLK_DOWN:
            return HostKey::kDown;
        case SDLK_PAGEDOWN:
            return HostKey::kPageDown;
        case SDLK_INSERT:
            return HostKey::kInsert;
        case SDLK_DELETE:
            return HostKey::kDelete;
        case SDLK_UNKNOWN:
            return HostKey::kCharacter;  // a character key the layout does not name
        default:
            break;
    }
    // SDL sets the mask bit in key codes it builds from scan codes, for keys that give no
    // character. So 'a' (97) is a character, while Caps Lock or a keypad digit falls through to
    // kOther.
    if (key >= ' ' && !(key & SDLK_SCANCODE_MASK)) return HostKey::kCharacter;
    return HostKey::kOther;
}

}  // namespace

// Place and meaning are worked out separately and may differ. On a German layout the key where a
// US keyboard has Y gives the place of Y, but the meaning kCharacter with the character 'z'.
HostKeyDown HostKeyDownOf(const SDL_Keysym& key, bool repeat) {
    HostKeyDown down;
    down.place = PlaceOf(key.scancode);
    down.meaning = MeaningOf(key.sym);
    // For a key the layout does not name, SDLK_UNKNOWN is 0, so the meaning is kCharacter with
    // character 0.
    if (down.meaning == HostKey::kCharacter) down.character = static_cast<char32_t>(key.sym);
    down.modifiers.shift = (key.mod & KMOD_SHIFT) != 0;
    down.modifiers.ctrl = (key.mod & KMOD_CTRL) != 0;
    down.modifiers.leftAlt = (key.mod & KMOD_LALT) != 0;
    down.modifiers.rightAlt = (key.mod & KMOD_RALT) != 0;
    down.repeat = repeat;
    return down;
}

KeyAction TranslateKeyEvent(KeyTranslator& translator, const SDL_Event& event,
                            std::vector<std::string>& keys) {
    // Only a key-down can return an action for the host; the other branches return kNone and at
    // most append to keys.
    switch (event.type) {
        case SDL_TEXTINPUT:
            TranslateText(translator, event.text.text, keys);
            return KeyAction::kNone;
        case SDL_KEYDOWN:
            return TranslateKeyDown(translator, HostKeyDownOf(event.key.keysym, event.key.repeat != 0), keys);
        case SDL_KEYUP:
            TranslateKeyUp(translator, PlaceOf(event.key.keysym.scancode), keys);
            return KeyAction::kNone;
        default:
            // Any other kind of event shows that no text follows the last key-down, so a key press
            // still waiting for its text is settled here.
            FinishKeyEvents(translator, keys);
            return KeyAction::kNone;
    }
}

void HoldKeysAtFocus(HeldKeys& held, std::vector<SDL_Keycode> down) {
    // The new list replaces the old one whole, so keys left over from an earlier focus are
    // forgotten, and so is a text drop still pending.
    held.keys = std::move(down);
    held.textDropped = false;
}

bool HeldKeyEvent(HeldKeys& held, const SDL_Event& event) {
    // The flag is read and cleared on every event, so it covers only the one right behind the
    // dropped key-down. With 'a' held, its key-down is dropped and sets the flag, and the text "a"
    // that follows is dropped; a further text event would pass.
    const bool textDropped = std::exchange(held.textDropped, false);
    switch (event.type) {
        case SDL_TEXTINPUT:
            return textDropped;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const auto found = std::find(held.keys.begin(), held.keys.end(), event.key.keysym.sym);
            if (found == held.keys.end()) return false;
            if (event.type == SDL_KEYUP) {
                // Only the key-up takes the key off the list. Until then each repeated key-down is
                // found again and dropped; after it, the next press of the same key passes.
                held.keys.erase(found);
            } else {
                held.textDropped = true;
            }
            return true;
        }
        default:
            return false;  // SDL queues a key's text right behind its key-down
    }
}
