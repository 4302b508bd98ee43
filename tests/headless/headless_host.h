// SPDX-License-Identifier: GPL-2.0-or-later
// The headless host: the machine's real-world side for the tests. Keys come
// from a script on a virtual clock, every poll advances that clock by a small
// fixed step, a wait on sound advances it by the wait, every tone and silence
// is recorded, and the end of the program is an exception the test catches.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host_common/replay_format.h"
#include "services/machine_host.h"

// Thrown by EndProgram in place of ending the test process.
struct ProgramEnded {
    int exitStatus;
};

// Thrown when the virtual clock passes the time limit: the program was still
// waiting when the script expected it to be done.
struct VirtualTimeLimitReached {
    int64_t virtualMicros;
};

struct RecordedTone {
    int64_t startUnits;  // sound units since the headless host was reset
    int32_t divisor;     // 0 for a silence
    int32_t units;
    double FrequencyHz() const { return divisor == 0 ? 0.0 : double(kSpeakerClockHz) / divisor; }
};

struct ScriptedKey {
    int64_t atMicros;  // virtual time at which the key is pressed
    std::string bytes;
};

// Machine and host back to program start. The clock starts at the given
// time of day (hundredths of a second since midnight).
void HeadlessReset(int32_t startCentiseconds = 12 * 360000);

// Key presses, each at the given virtual time.
void HeadlessScriptKeys(const std::vector<ScriptedKey>& keys);
// One key press so many microseconds after the previous scripted one (or
// after now).
void HeadlessPressKey(std::string bytes, int64_t afterMicros = 20000);
// The key-script helpers for the PC's two-byte keys.
std::string ExtendedKey(uint8_t scanCode);

// What HostPageDirectories answers: each "" or ending in "/" ({""}, the
// working directory alone, at reset).
void HeadlessSetPageDirectories(std::vector<std::string> directories);
void HeadlessSetPollStep(int64_t micros);
void HeadlessSetTimeLimit(int64_t micros);
// Runs at every poll, after the keys due have been delivered.
void HeadlessOnPoll(std::function<void()> hook);
// Runs at every keep-alive (HostKeepAlive), which takes no virtual time.
void HeadlessOnKeepAlive(std::function<void()> hook);
int64_t HeadlessKeepAliveCount();

int64_t HeadlessNowMicros();
int64_t HeadlessPollCount();
bool HeadlessDisplayOpen();
const std::vector<RecordedTone>& HeadlessTones();
// Lines the program reported outside the window.
const std::vector<std::string>& HeadlessReportedLines();

// Every game is recorded; the last one that reached its tally, if any.
const Replay* HeadlessLastReplay();
// The next game plays the replay: its keys at their polls, its clock
// readings, its generator state. Scripted keys that come due while it plays
// are dropped, as a player's keys are; after the tally they go in again.
void HeadlessPlayReplay(Replay replay);
// What the last played-back game's tally showed against the replay.
bool HeadlessReplayChecked();
// Runs at every level start and at the tally, once the picture is drawn.
void HeadlessOnGameCheckpoint(std::function<void()> hook);

// Runs the body until the program ends; returns its exit status.
int HeadlessRunProgram(const std::function<void()>& body);

// The picture as the display would show it, written as an indexed PNG with
// the palette's 16 colours. Empty on success, else what went wrong.
std::string HeadlessWritePng(const std::string& path);
// One pixel's colour as shown, 0xRRGGBB in 8-bit levels.
uint32_t HeadlessShownColour(int x, int y);
