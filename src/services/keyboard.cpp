// SPDX-License-Identifier: GPL-2.0-or-later
// The keyboard's type-ahead queue: 15 key presses, oldest first, as on a PC.
#include <array>
#include <string>
#include <utility>

#include "services/host.h"
#include "services/machine_host.h"
#include "services/unit_reset.h"

namespace {

// A ring of pending keys, each one or two bytes as the PC delivers it.
std::array<std::string, kTypeAheadKeys> queue;
int oldest = 0;
int pending = 0;

}  // namespace

std::string PollKey() {
    HostPoll();
    if (pending == 0) return "";
    std::string key = std::move(queue[oldest]);
    queue[oldest].clear();
    oldest = (oldest + 1) % kTypeAheadKeys;
    --pending;
    return key;
}

bool KeyboardPush(std::string_view keyBytes) {
    // Only one character or NUL and a scan code make a key.
    if (keyBytes.empty() || keyBytes.size() > 2) return false;
    if (pending == kTypeAheadKeys) return false;  // lost, as on a PC
    queue[(oldest + pending) % kTypeAheadKeys] = std::string(keyBytes);
    ++pending;
    return true;
}

int KeyboardPending() { return pending; }

void ResetKeyboardUnit() {
    for (std::string& key : queue) key.clear();
    oldest = 0;
    pending = 0;
}
