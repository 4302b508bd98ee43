// SPDX-License-Identifier: GPL-2.0-or-later
// The machine the game runs on: a 640 x 480 screen of 16 colour attributes
// with an 80 x 30 text grid, a keyboard with a type-ahead queue, a speaker
// with a tone queue, a time-of-day clock and one random generator. Every
// other unit reaches the real machine only through these operations. What
// only a host calls (the picture, key presses, the audio stream, the reset)
// is in machine_host.h, out of the game's reach.
//
// Arguments outside the ranges given here raise run-time error 5.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// ---- Screen and palette (screen.cpp) --------------------------------------

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr int kAttributeCount = 16;

// 640 x 480 pixels, 16 attributes, 80 x 30 text grid; the standard palette;
// the whole screen in attribute 0; text cursor at row 1, column 1.
void SetGraphicsMode();
// value = red + 256 * green + 65536 * blue, each 0..63; -1 leaves the entry.
void SetPaletteColour(int16_t attribute, int32_t value);
// Every pixel to attribute 0, text cursor to row 1, column 1.
void ClearScreen();

// Pixel access for the drawing and text units.
uint8_t PixelAt(int x, int y);
void SetPixel(int x, int y, uint8_t attribute);

// ---- Text (text.cpp) ------------------------------------------------------

constexpr int kTextColumns = 80;
constexpr int kTextRows = 30;
constexpr int kTextWindowRows = 29;  // rows 1..29 scroll, row 30 never does
constexpr uint8_t kTextAttribute = 15;

void MoveCursor(int16_t row, int16_t column);
void PrintText(std::string_view text, bool endLine);
// Free format: sign blank or "-", digits, one trailing blank.
void PrintNumber(int32_t number);
std::string FreeFormatNumber(int32_t number);
// The format holds one field of "#"; the value goes right-aligned into it.
void PrintFormatted(std::string_view format, float value);
void PrintFormatted(std::string_view format, int32_t value);

// ---- Keyboard (keyboard.cpp) ----------------------------------------------

constexpr int kTypeAheadKeys = 15;

// "" when nothing is pending, one character, or NUL and a scan code.
// Never waits for a key.
std::string PollKey();

// ---- Drawing (draw.cpp) ---------------------------------------------------

// A point on the screen; a fractional coordinate is rounded to the nearest
// pixel, an exact half to the even neighbour.
struct Point {
    float x;
    float y;
};
// A point given relative to the current graphics point.
struct Offset {
    float dx;
    float dy;
};

void DrawLine(Point from, Point to, int16_t colour);
void DrawBox(Point corner1, Point corner2, int16_t colour);
void FillBox(Point corner1, Point corner2, int16_t colour);
void DrawCircle(Point centre, float radius, int16_t colour);
void DrawCircle(Offset centre, float radius, int16_t colour);
void FloodFill(Point start, int16_t fillColour, int16_t borderColour);
void FloodFill(Offset start, int16_t fillColour, int16_t borderColour);

// ---- Sound (sound.cpp) ----------------------------------------------------

// A sound unit is 1/22 of a clock tick; a tick is 65536 / 1193180 s.
constexpr int32_t kSpeakerClockHz = 1193180;

// Waits until earlier sounds have ended, queues the tone and returns.
// Frequency 0 is a silence; a duration of exactly 0 silences at once.
void PlayTone(int16_t frequency, float ticks);
// O n, L n and the note letters A..G; returns when the tune has ended.
void PlayMusic(std::string_view text);

// Silences the speaker and drops everything queued.
void SoundStop();

// ---- Clock (clock.cpp) ----------------------------------------------------

// Seconds since midnight, to a hundredth, in single precision.
float ClockSeconds();

// ---- Random numbers (random.cpp) ------------------------------------------

float Random();
void Reseed(double seed);

// ---- Program end (program_end.cpp) ----------------------------------------

// Silences the speaker, gives the display back and ends the program.
[[noreturn]] void EndProgram(int exitStatus = 0);
