// SPDX-License-Identifier: GPL-2.0-or-later
// A failed test that ran the program (the host was polled during it) leaves
// the last picture as <suite>.<test>.png, so that the screen at the failure
// can be looked at: in ZIRK_TEST_PICTURE_DIR when set (ctest sets it to the
// folder of its log, Testing/Temporary), else in the working directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "headless/headless_host.h"

namespace {

class FailedTestPicture : public testing::EmptyTestEventListener {
    // The host's state outlives a test that does not reset it.
    int64_t pollsAtStart = 0;

    void OnTestStart(const testing::TestInfo& /*test*/) override { pollsAtStart = HeadlessPollCount(); }

    void OnTestEnd(const testing::TestInfo& test) override {
        if (!test.result()->Failed() || HeadlessPollCount() == pollsAtStart) return;
        std::string name = std::string(test.test_suite_name()) + "." + test.name() + ".png";
        std::replace(name.begin(), name.end(), '/', '_');  // parameterised tests
        const char* folder = std::getenv("ZIRK_TEST_PICTURE_DIR");
        const std::filesystem::path directory = folder != nullptr && *folder != '\0'
                                                    ? std::filesystem::path(folder)
                                                    : std::filesystem::current_path();
        const std::string path = (directory / name).string();
        const std::string error = HeadlessWritePng(path);
        if (error.empty()) {
            std::printf("the last picture: %s\n", path.c_str());
        } else {
            std::printf("the last picture could not be written to %s: %s\n", path.c_str(), error.c_str());
        }
    }
};

// Registered before gtest_main runs the tests; GoogleTest owns and deletes it.
[[maybe_unused]] const bool registered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new FailedTestPicture);
    return true;
}();

}  // namespace
