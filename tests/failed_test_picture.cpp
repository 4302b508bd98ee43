// SPDX-License-Identifier: GPL-2.0-or-later
// A failed test that ran the program (it polled the host) leaves the last
// picture as <suite>.<test>.png in the test's working directory, beside its
// log, so that the screen at the failure can be looked at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "headless/headless_host.h"

namespace {

class FailedTestPicture : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo& test) override {
        if (!test.result()->Failed() || HeadlessPollCount() == 0) return;
        std::string name = std::string(test.test_suite_name()) + "." + test.name() + ".png";
        std::replace(name.begin(), name.end(), '/', '_');  // parameterised tests
        const std::string path = (std::filesystem::current_path() / name).string();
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
