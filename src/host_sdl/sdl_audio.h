// SPDX-License-Identifier: GPL-2.0-or-later
// The speaker: the audio device fed by the machine's tone player, open only
// while the game sounds. Without a device (none there, muted, closed while
// silent, or one that stopped answering) the tone player follows the
// steady clock instead, so every wait on sound keeps its length.
#pragma once

#include <cstdint>

// Brings up SDL's audio; the device itself opens at the first tone. A
// missing audio system leaves the game silent.
void OpenSpeaker();

// At every poll and sound wait, on the program thread: opens the device
// when a tone is under way, closes it after a few seconds of silence,
// gives up on a device that takes no samples, and advances the tone player
// by the clock while there is no device.
void ServiceSpeaker();

// How long until ServiceSpeaker has something to do if nothing else
// happens meanwhile (the device's close after silence, a look at a device
// playing); -1: nothing, no device is open.
int64_t SpeakerChoreMicros();

// Closes the device at the program's end. False when the device did not
// let go within a short time (a stuck sound server): SDL's audio must then
// be left alone to the process's end.
bool CloseSpeaker();

// Muting closes the device and lets the tone player run by the clock; the
// next tone after unmuting opens it again.
void SdlAudioSetMuted(bool muted);
bool SdlAudioMuted();
