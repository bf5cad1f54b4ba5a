#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <utility>

// A new, empty folder under the system's temporary directory, named prefix-XXXXXX; empty
// (and a failure of the test) when none can be made. The caller removes it.
inline std::string makeTempDir(const std::string& prefix) {
    std::string templ = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (mkdtemp(templ.data()) == nullptr) {
        ADD_FAILURE() << "cannot make a temporary folder " << templ;
        return "";
    }
    return templ;
}

// A test with a fresh temporary folder dir_ of its own, removed after the test.
class TempDirTest : public ::testing::Test {
protected:
    explicit TempDirTest(std::string prefix = "hangets-test") : prefix_(std::move(prefix)) {}
    void SetUp() override {
        dir_ = makeTempDir(prefix_);
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override {
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }

    std::string dir_;

private:
    std::string prefix_;
};
