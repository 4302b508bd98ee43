// SPDX-License-Identifier: GPL-2.0-or-later
// A long page keeps the window alive: while it is read and printed the host
// is offered a keep-alive at every line and at every block read, so that the
// close button and signals are honoured during the print of a page that
// never ends, and keys typed meanwhile stay queued for the wait for Esc.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "headless/headless_host.h"
#include "headless/screen_text.h"
#include "services/machine.h"
#include "services/pc_keys.h"
#include "shell/text_pages.h"

namespace {

namespace fs = std::filesystem;

constexpr int16_t kFileNumber = 1;
// What a program that is waiting in vain for Esc runs into.
constexpr int64_t kTimeLimitMicros = 5 * 1000000;

class PageKeepAlive : public ::testing::Test {
protected:
    void SetUp() override {
        HeadlessReset();
        HeadlessSetTimeLimit(kTimeLimitMicros);
        SetGraphicsMode();
        previousDirectory_ = fs::current_path();
        std::string pattern = (fs::temp_directory_path() / "zirk-keep-alive-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        directory_ = pattern;
        fs::current_path(directory_);
    }
    void TearDown() override {
        CloseAllTextFiles();
        fs::current_path(previousDirectory_);
        fs::remove_all(directory_);
    }

    fs::path previousDirectory_;
    fs::path directory_;
};

std::string Line(int n) { return "Zeile " + std::to_string(n); }

TEST_F(PageKeepAlive, EveryLineOffersAKeepAliveAndKeysTypedMeanwhileStayQueued) {
    constexpr int kLines = 3000;
    {
        std::ofstream page("hilfe.dat", std::ios::binary);
        for (int n = 1; n <= kLines; ++n) page << Line(n) << "\r\n";
    }
    // Esc typed while the page is still being printed.
    HeadlessOnKeepAlive([] {
        if (HeadlessKeepAliveCount() == kLines / 2) KeyboardPush(PcCharacterKey(kPcEscape));
    });
    ShowTextPage("hilfe.dat", kFileNumber);
    EXPECT_GE(HeadlessKeepAliveCount(), kLines);
    // The whole page was printed before the queued Esc ended the wait.
    EXPECT_EQ(TextRow(28), Line(kLines) + std::string(80 - Line(kLines).size(), ' '));
    EXPECT_EQ(KeyboardPending(), 0);
}

// What the close button does: the program ends from within the keep-alive.
struct EndingCase {
    const char* what;
    bool growing;  // the file grows by a line at every keep-alive
};

void PrintTo(const EndingCase& ending, std::ostream* out) { *out << ending.what; }

class EndlessPage : public PageKeepAlive, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(EndlessPage, TheProgramCanBeEndedWhileThePageIsRead) {
    constexpr int kKeepAlivesBeforeClose = 2000;
    if (GetParam().growing) {
        std::ofstream("hilfe.dat", std::ios::binary) << Line(0) << "\r\n";
    } else {
        // One line of NUL bytes without end, 4 MB long: nothing to print.
        std::ofstream("hilfe.dat", std::ios::binary) << std::string(4 << 20, '\0');
    }
    std::ofstream growing;
    if (GetParam().growing) growing.open("hilfe.dat", std::ios::binary | std::ios::app);
    HeadlessOnKeepAlive([&growing] {
        if (growing.is_open()) growing << Line(int(HeadlessKeepAliveCount())) << "\r\n" << std::flush;
        if (HeadlessKeepAliveCount() == kKeepAlivesBeforeClose) EndProgram(0);
    });
    const int status = HeadlessRunProgram([] { ShowTextPage("hilfe.dat", kFileNumber); });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(HeadlessKeepAliveCount(), kKeepAlivesBeforeClose);
}

INSTANTIATE_TEST_SUITE_P(Pages, EndlessPage,
                         ::testing::Values(EndingCase{"GrowingWithoutEnd", true},
                                           EndingCase{"OneEndlessLineOfNulBytes", false}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
