// SPDX-License-Identifier: GPL-2.0-or-later
// The machine as a host sees it: the picture to show, the keys to deliver,
// the audio stream to play, and the reset between programs. Only hosts, the
// tests and the machine's own units include this; the game and the shell
// reach the machine through machine.h alone.
#pragma once

#include <cstdint>
#include <string_view>

#include "services/machine.h"

// ---- Screen (screen.cpp) --------------------------------------------------

// One palette entry: red, green and blue levels, each 0..63.
struct PaletteEntry {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

const uint8_t* ScreenPixels();        // 480 rows of 640 attributes
const PaletteEntry* ScreenPalette();  // 16 entries
// True once after any pixel or palette entry got a different value.
bool TakePictureChanged();

// The entry's colour as a display shows it: 0xRRGGBB in 8-bit levels.
uint32_t PaletteEntryRgb(PaletteEntry entry);

// ---- Keyboard (keyboard.cpp) ----------------------------------------------

// A key press as the PC delivers it (one or two bytes). A key that finds
// the type-ahead queue full is lost, as on a PC.
bool KeyboardPush(std::string_view keyBytes);
int KeyboardPending();

// ---- Sound (sound.cpp) ----------------------------------------------------

constexpr int kSampleRate = 48000;

// One entry of the tone queue: divisor 0 is a silence.
struct ToneEntry {
    int32_t divisor;
    int32_t units;
};
// Samples at kSampleRate an entry of so many units lasts.
int64_t SoundUnitsToSamples(int64_t units);

// The tone player runs on the audio thread, or on the program thread when
// there is no audio device. Rendering and advancing take the queue's
// entries as their time comes.
void SoundRender(int16_t* samples, int frameCount);
void SoundAdvance(int64_t frameCount);
bool SoundBusy();
// Frames until the entry now playing ends (0 when idle).
int64_t SoundFramesToNextChange();
// The queue by number, for a host that renders ahead of the player: the
// entries taken since the last stop, and an entry by its number (counted
// from 0 at the last stop) while it plays or waits; false before or after.
int64_t SoundEntriesBegun();
bool SoundQueuedEntry(int64_t number, ToneEntry& entry);

// ---- Random numbers (random.cpp) -----------------------------------------

// The generator's whole 24-bit state: read when a game starts, and set again
// when a replay starts its game from the state the recorded game started from.
uint32_t GeneratorState();
void SetRandomGeneratorState(uint32_t state);

// ---- Whole machine (machine.cpp) ------------------------------------------

// Everything back to the state at program start (the tests run many
// programs in one process).
void ResetMachine();
