// SPDX-License-Identifier: GPL-2.0-or-later
// Feeds arbitrary bytes to both replay readers, as a file's text and as a
// link. A reader must accept or refuse in one line; what it accepts must be
// sound and must write out and read back to the same replay in both forms.
// A crash, a hang, an empty or many-line error or a replay that does not
// survive its own writing is a failure.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host_common/replay_format.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "replay: %s: %s\n", what, detail.c_str());
    std::abort();
}

void Check(const ReplayReadResult& read) {
    if (!read.ok) {
        if (read.error.empty() || read.error.find('\n') != std::string::npos)
            Fail("not one line", read.error);
        return;
    }
    if (!ReplayProblem(read.replay).empty()) Fail("accepted an unsound replay", ReplayProblem(read.replay));
    const std::string text = ReplayToText(read.replay);
    const ReplayReadResult again = ReplayFromText(text);
    if (!again.ok || ReplayToText(again.replay) != text) Fail("the text does not read back", again.error);
    const ReplayReadResult fromLink = ReplayFromLink(ReplayToLink(read.replay));
    if (!fromLink.ok || ReplayToText(fromLink.replay) != text)
        Fail("the link does not read back", fromLink.error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    Check(ReplayFromText(input));
    Check(ReplayFromLink(input));
    return 0;
}
