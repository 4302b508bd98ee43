// SPDX-License-Identifier: GPL-2.0-or-later
// The speaker: one audio stream for the whole run, fed by the machine's
// tone player. Without an audio device the tone player follows the wall
// clock instead, so every wait on sound keeps its length.
#pragma once

// Opens the audio device (48000 Hz mono, 16-bit, 10 ms buffers) and starts
// it. Called once; a device that cannot be opened leaves the game silent.
void OpenSpeaker();
// Stops the stream (the end of the program).
void CloseSpeaker();
// Without a device: advances the tone player by the time passed since the
// last call. While the player is idle the time passes unused, so a tone
// queued later plays from its start. Does nothing when a device plays.
void AdvanceSilentSpeaker();
