// SPDX-License-Identifier: GPL-2.0-or-later
// The PC keyboard's codes, as its BIOS puts them into the type-ahead queue:
// a key that types a character gives that one code; a key that types none
// (function and cursor keys, Alt combinations) gives NUL and the key's scan
// code. Hosts translate their key events into these; the shell, the game and
// the tests compare against them by name.
#pragma once

#include <cstdint>
#include <string>

// ---- Character codes ------------------------------------------------------

constexpr char kPcBackspace = 8;
constexpr char kPcTab = 9;
constexpr char kPcCtrlEnter = 10;  // line feed
constexpr char kPcEnter = 13;
constexpr char kPcEscape = 27;
constexpr char kPcSpace = 32;
constexpr char kPcCtrlBackspace = 127;
// Ctrl with a letter: 1 for A up to 26 for Z.
constexpr char kPcCtrlA = 1;
// Ctrl with the keys [ \ ] 6 - of the US layout.
constexpr char kPcCtrlLeftBracket = 27;
constexpr char kPcCtrlBackslash = 28;
constexpr char kPcCtrlRightBracket = 29;
constexpr char kPcCtrl6 = 30;
constexpr char kPcCtrlMinus = 31;

// ---- Scan codes -----------------------------------------------------------

// The BIOS looks at Alt first, then Ctrl, then Shift.
enum class PcShift : uint8_t { kNormal, kShift, kCtrl, kAlt };

// What one key gives in each shift state; 0: no scan code in that state.
struct PcScanCodes {
    uint8_t normal;
    uint8_t shift;
    uint8_t ctrl;
    uint8_t alt;

    constexpr uint8_t In(PcShift state) const {
        switch (state) {
            case PcShift::kShift:
                return shift;
            case PcShift::kCtrl:
                return ctrl;
            case PcShift::kAlt:
                return alt;
            default:
                return normal;
        }
    }
};

// F1..F12: F1..F10 run 59..68, Shift 84..93, Ctrl 94..103, Alt 104..113;
// F11 and F12 come from the enhanced keyboard's own range.
constexpr PcScanCodes kPcFunctionKeys[12] = {
    {59, 84, 94, 104},  {60, 85, 95, 105},  {61, 86, 96, 106},    {62, 87, 97, 107},
    {63, 88, 98, 108},  {64, 89, 99, 109},  {65, 90, 100, 110},   {66, 91, 101, 111},
    {67, 92, 102, 112}, {68, 93, 103, 113}, {133, 135, 137, 139}, {134, 136, 138, 140},
};

// The cursor and editing keys. The separate block and the keypad with
// NumLock off give the same codes; Shift leaves them as they are.
enum class PcCursorKey : uint8_t {
    kHome,
    kUp,
    kPageUp,
    kLeft,
    kRight,
    kEnd,
    kDown,
    kPageDown,
    kInsert,
    kDelete
};
constexpr PcScanCodes kPcCursorKeys[10] = {
    {71, 71, 119, 151},  // Home
    {72, 72, 141, 152},  // Up
    {73, 73, 132, 153},  // PgUp
    {75, 75, 115, 155},  // Left
    {77, 77, 116, 157},  // Right
    {79, 79, 117, 159},  // End
    {80, 80, 145, 160},  // Down
    {81, 81, 118, 161},  // PgDn
    {82, 82, 146, 162},  // Ins
    {83, 83, 147, 163},  // Del
};
constexpr const PcScanCodes& PcCursorScanCodes(PcCursorKey key) {
    return kPcCursorKeys[static_cast<int>(key)];
}

// Tab gives its character unshifted and a scan code with Shift, Ctrl, Alt.
constexpr PcScanCodes kPcTabKey = {0, 15, 148, 165};

// The letter keys' scan codes, by their place on the keyboard (the scan
// code names the key, not the letter a layout puts on it); Alt with a
// letter key gives NUL and this code. Indexed by the US letter, A..Z.
constexpr uint8_t kPcLetterScanCodes[26] = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // A..M
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // N..Z
};
constexpr uint8_t PcLetterScanCode(char usLetter) { return kPcLetterScanCodes[usLetter - 'A']; }

constexpr uint8_t kPcScanAltEscape = 1;
constexpr uint8_t kPcScanCtrl2 = 3;  // Ctrl+@ is NUL, so the BIOS gives 0 and the key's scan code
constexpr uint8_t kPcScanAltBackspace = 14;
constexpr uint8_t kPcScanAlt1 = 120;  // Alt with the digit row: 1..9, 0 give 120..129
constexpr uint8_t kPcScanAltMinus = 130;
constexpr uint8_t kPcScanAltEquals = 131;

// Single keys by name: those the program reads, and the editing keys.
constexpr uint8_t kPcScanF1 = kPcFunctionKeys[0].normal;
constexpr uint8_t kPcScanF2 = kPcFunctionKeys[1].normal;
constexpr uint8_t kPcScanUp = PcCursorScanCodes(PcCursorKey::kUp).normal;
constexpr uint8_t kPcScanLeft = PcCursorScanCodes(PcCursorKey::kLeft).normal;
constexpr uint8_t kPcScanRight = PcCursorScanCodes(PcCursorKey::kRight).normal;
constexpr uint8_t kPcScanDown = PcCursorScanCodes(PcCursorKey::kDown).normal;
constexpr uint8_t kPcScanHome = PcCursorScanCodes(PcCursorKey::kHome).normal;
constexpr uint8_t kPcScanEnd = PcCursorScanCodes(PcCursorKey::kEnd).normal;
constexpr uint8_t kPcScanInsert = PcCursorScanCodes(PcCursorKey::kInsert).normal;
constexpr uint8_t kPcScanDelete = PcCursorScanCodes(PcCursorKey::kDelete).normal;

// ---- Key texts ------------------------------------------------------------

// A key as the queue holds it: one character, or NUL and a scan code.
inline std::string PcCharacterKey(char code) { return std::string(1, code); }
inline std::string PcExtendedKey(uint8_t scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }
