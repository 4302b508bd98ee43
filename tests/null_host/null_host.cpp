// SPDX-License-Identifier: GPL-2.0-or-later
#include "null_host/null_host.h"

#include <string>
#include <string_view>
#include <vector>

#include "services/host.h"

namespace {

std::vector<ToneEntry> tones;

}  // namespace

const std::vector<ToneEntry>& NullHostTones() { return tones; }

void NullHostClearTones() { tones.clear(); }

bool HostOpenDisplay() { return true; }

void HostPoll() {}

void HostKeepAlive() {}

// The audio clock jumps to the end of the entry now playing (or one frame
// on, to let a waiting entry begin).
void HostWaitForSound() {
    const int64_t frames = SoundFramesToNextChange();
    SoundAdvance(frames > 0 ? frames : 1);
}

int32_t HostTimeOfDayCentiseconds() { return 0; }

void HostToneStarted(const ToneEntry& entry) { tones.push_back(entry); }

void HostGameStarted(int16_t /*difficulty*/) {}
void HostLevelStarted(int16_t /*level*/) {}
void HostGameTally(const int32_t* /*levelTimes*/, int /*levelCount*/) {}
void HostGameEnded() {}

void HostReportLine(std::string_view /*line*/) {}

std::vector<std::string> HostPageDirectories() { return {""}; }

void HostEnd(int exitStatus) { throw NullHostProgramEnded{exitStatus}; }
