// SPDX-License-Identifier: GPL-2.0-or-later
// The browser's keyboard events in the names of the key translation: what a
// KeyboardEvent says (code, key, modifier flags) reaches the translation as
// the key it is. The cases are the ones a browser test cannot type: other
// layouts, AltGr both ways browsers report it, a dead key, Alt with keypad
// digits.
#include "host_web/web_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/pc_keys.h"

namespace {

using Keys = std::vector<std::string>;

// The count-and-character constructor keeps the result at exactly one byte for any code, and the
// cast lets codes above 127, such as 153, become a single char.
std::string Chr(int code) { return std::string(1, static_cast<char>(code)); }

// One step of a key sequence; down decides whether Play hands dom to the key-down or the key-up
// translation.
struct Event {
    bool down;
    DomKeyEvent dom;
};

Event Down(std::string_view code, std::string_view key) { return {true, DomKeyEvent{code, key}}; }
Event Up(std::string_view code, std::string_view key) { return {false, DomKeyEvent{code, key}}; }
// Works on a copy and overwrites all five modifier flags, so a flag set earlier does not survive;
// repeat is left as it was.
Event With(Event event, bool shift, bool ctrl, bool leftAlt, bool rightAlt, bool altGraph) {
    event.dom.shift = shift;
    event.dom.ctrl = ctrl;
    event.dom.leftAlt = leftAlt;
    event.dom.rightAlt = rightAlt;
    event.dom.altGraph = altGraph;
    return event;
}

// One translator serves the whole sequence, so state can carry from one event to the next, as Alt
// with keypad digits needs, while each call starts afresh. A null toggles means full-screen
// requests go uncounted.
Keys Play(const std::vector<Event>& events, int* toggles = nullptr) {
    PcKeyTranslator translator;
    Keys keys;
    for (const Event& event : events) {
        if (!event.down) {
            // A release can type too: after Alt with 1, 3, 2, the character 132 is expected from
            // the key-up of Alt.
            TranslateDomKeyUp(translator, event.dom, keys);
        } else if (TranslateDomKeyDown(translator, event.dom, keys) == PcKeyAction::kToggleFullscreen &&
                   toggles) {
            // The pointer is tested after the translation in the condition, so the event is
            // translated even when nobody counts.
            ++*toggles;
        }
    }
    FinishKeyEvents(translator, keys);
    return keys;
}

struct Case {
    const char* what;
    std::vector<Event> events;
    // The complete output in order: a surplus key fails the case just as a missing one does.
    Keys expected;
};

TEST(WebKeys, EventsArriveAsThePcKeys) {
    // Expected characters are single PC bytes, not UTF-8: Ö comes in as C3 96 and must leave as
    // 153. Ctrl with "z" gives 26 although the code says KeyY.
    const Case cases[] = {
        {"a German Z by its meaning, with Ctrl",
         {With(Down("KeyY", "z"), false, true, false, false, false)},
         {Chr(26)}},
        {"Shift+Ö is the layout's character",
         {With(Down("Semicolon", "\xc3\x96"), true, false, false, false, false)},
         {Chr(153)}},
        {"AltGr as Chromium on Linux reports it: the character alone",
         {With(Down("KeyQ", "@"), false, false, false, true, true)},
         {"@"}},
        {"AltGr as Ctrl+Alt: the character alone",
         {With(Down("KeyQ", "@"), false, true, false, true, true)},
         {"@"}},
        {"the left Alt with a letter: its scan code, not its character",
         {With(Down("KeyX", "x"), false, false, true, false, false)},
         {PcExtendedKey(45)}},
        {"a dead key, then the composed character",
         {Down("Equal", "Dead"), Up("Equal", "Dead"), Down("KeyA", "\xc3\xa2")},
         {Chr(131)}},
        {"Alt with keypad 1 3 2: the character when Alt comes up",
         {With(Down("AltLeft", "Alt"), false, false, true, false, false),
          With(Down("Numpad1", "1"), false, false, true, false, false),
          With(Down("Numpad3", "3"), false, false, true, false, false),
          With(Down("Numpad2", "2"), false, false, true, false, false), Up("AltLeft", "Alt")},
         {Chr(132)}},
        {"the keypad with NumLock off, and a key the PC has no code for",
         {Down("Numpad4", "ArrowLeft"), Down("Numpad5", "Clear"), Down("NumpadEnter", "Enter")},
         {PcExtendedKey(75), Chr(13)}},
        {"F12 and Shift+F11 from the enhanced keyboard's range",
         {Down("F12", "F12"), With(Down("F11", "F11"), true, false, false, false, false)},
         {PcExtendedKey(134), PcExtendedKey(135)}},
    };
    for (const Case& c : cases) EXPECT_EQ(Play(c.events), c.expected) << c.what;
}

TEST(WebKeys, AltEnterTogglesFullScreenAndTypesNothing) {
    int toggles = 0;
    Event altEnter = With(Down("Enter", "Enter"), false, false, true, false, false);
    Event held = altEnter;
    // The same key-down as an auto-repeat; it must neither toggle again nor type.
    held.dom.repeat = true;
    EXPECT_EQ(Play({altEnter, held, Down("Escape", "Escape")}, &toggles), Keys{Chr(27)});
    EXPECT_EQ(toggles, 1);
}

}  // namespace
