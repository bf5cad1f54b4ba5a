#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/FileUtils.h"
#include "storage/UserDefault.h"

namespace fs = std::filesystem;
using eng::UserDefault;

namespace {

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

int lineCount(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

// Files in dir whose name starts with prefix.
std::vector<std::string> filesStartingWith(const std::string& dir, const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        if (name.rfind(prefix, 0) == 0) out.push_back(e.path().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

class Store : public ::testing::Test {
protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "hangets-store-XXXXXX").string();
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        dir_ = templ;
        path_ = dir_ + "/store.txt";
        UserDefault::instance().setFilePath(path_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // What a fresh start of the game would see.
    UserDefault& reloaded() {
        UserDefault::instance().setFilePath(path_);
        return UserDefault::instance();
    }

    std::string dir_;
    std::string path_;
};

TEST_F(Store, EveryTypeRoundTripsThroughTheFile) {
    UserDefault& s = UserDefault::instance();
    s.setBool("yes", true);
    s.setBool("no", false);
    s.setInt("zero", 0);
    s.setInt("neg", -1);
    s.setInt("min", INT32_MIN);
    s.setInt("max", INT32_MAX);
    s.setString("empty", "");
    s.setString("word", "hello");
    ASSERT_TRUE(s.flush());
    EXPECT_EQ(readBytes(path_).rfind("hangets-store 1\n", 0), 0u);

    UserDefault& r = reloaded();
    EXPECT_TRUE(r.getBool("yes", false));
    EXPECT_FALSE(r.getBool("no", true));
    EXPECT_EQ(r.getInt("zero", 5), 0);
    EXPECT_EQ(r.getInt("neg", 5), -1);
    EXPECT_EQ(r.getInt("min", 5), INT32_MIN);
    EXPECT_EQ(r.getInt("max", 5), INT32_MAX);
    EXPECT_TRUE(r.hasKey("empty"));
    EXPECT_EQ(r.getString("empty", "def"), "");
    EXPECT_EQ(r.getString("word", "def"), "hello");
}

TEST_F(Store, SettersStayInMemoryUntilFlush) {
    UserDefault& s = UserDefault::instance();
    s.setInt("level", 3);
    ASSERT_TRUE(s.flush());
    s.setInt("level", 4);
    s.setBool("sound", true);
    EXPECT_EQ(s.getInt("level", 0), 4);
    UserDefault& r = reloaded();
    EXPECT_EQ(r.getInt("level", 0), 3);
    EXPECT_FALSE(r.hasKey("sound"));
}

TEST_F(Store, MissingKeysAndOtherTypesGiveTheDefault) {
    UserDefault& s = UserDefault::instance();
    EXPECT_FALSE(s.hasKey("nothing"));
    EXPECT_EQ(s.getInt("nothing", 7), 7);
    EXPECT_TRUE(s.getBool("nothing", true));
    EXPECT_EQ(s.getString("nothing", "d"), "d");

    s.setString("k", "12");
    EXPECT_EQ(s.getInt("k", 5), 5);
    EXPECT_TRUE(s.getBool("k", true));
    s.setInt("k", 3);  // replaces the type
    EXPECT_EQ(s.getString("k", "d"), "d");
    EXPECT_EQ(s.getInt("k", 5), 3);
    s.setBool("gone", true);
    s.removeKey("gone");
    ASSERT_TRUE(s.flush());

    UserDefault& r = reloaded();
    EXPECT_EQ(r.getInt("k", 5), 3);
    EXPECT_EQ(r.getString("k", "d"), "d");
    EXPECT_FALSE(r.hasKey("gone"));
    EXPECT_FALSE(r.getBool("gone", false));
}

TEST_F(Store, AwkwardKeysAndValuesRoundTrip) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"key with spaces", "value\twith\ttabs"},
        {"line\nbreak", "a\\b\\\\c"},
        {"中文键", "你好，世界"},
        {"", ""},
        {"trailing\\", " lead and trail "},
        {"\\s literal", "\\n\\x41"},
        {"crlf", "one\r\ntwo\n"},
        {"control", std::string("\x01\x7f\0z", 4)},
        {"not utf-8", "\xff\xfe\xc3"},
        {"emoji 🎯", "🏴‍☠️"},
    };
    UserDefault& s = UserDefault::instance();
    for (const auto& [k, v] : cases) s.setString(k, v);
    ASSERT_TRUE(s.flush());

    // One line per entry and valid text readable by people: Chinese stays as it is.
    std::string text = readBytes(path_);
    EXPECT_EQ(lineCount(text), 1 + static_cast<int>(cases.size())) << text;
    EXPECT_NE(text.find("中文键 你好，世界"), std::string::npos) << text;

    UserDefault& r = reloaded();
    for (const auto& [k, v] : cases) {
        EXPECT_TRUE(r.hasKey(k)) << k;
        EXPECT_EQ(r.getString(k, "<default>"), v) << k;
    }
}

TEST_F(Store, FlushReplacesTheFileInsteadOfRewritingIt) {
    UserDefault& s = UserDefault::instance();
    s.setInt("score", 1);
    ASSERT_TRUE(s.flush());
    const std::string first = readBytes(path_);

    // A crash while writing must leave the old file whole: the old inode keeps the old
    // bytes, so the new content went into a separate file that was renamed over it.
    const std::string link = dir_ + "/old-inode";
    ASSERT_EQ(::link(path_.c_str(), link.c_str()), 0);
    // Leftover of an earlier crash mid-flush: ignored and replaced.
    writeBytes(path_ + ".tmp", "half-written garbage");
    s.setInt("score", 2);
    ASSERT_TRUE(s.flush());
    EXPECT_EQ(readBytes(link), first);
    EXPECT_NE(readBytes(path_), first);
    EXPECT_FALSE(fs::exists(path_ + ".tmp"));
    EXPECT_EQ(reloaded().getInt("score", 0), 2);
}

TEST_F(Store, FlushThatCannotWriteFailsAndKeepsValues) {
    writeBytes(dir_ + "/plainfile", "x");
    struct Case { std::string path; const char* reason; };
    std::vector<Case> cases = {
        {dir_ + "/missing/store.txt", "No such file or directory"},
        {dir_ + "/plainfile/store.txt", "Not a directory"},
    };
    if (geteuid() != 0) {  // root writes anywhere
        fs::create_directory(dir_ + "/readonly");
        fs::permissions(dir_ + "/readonly", fs::perms::owner_read | fs::perms::owner_exec);
        cases.push_back({dir_ + "/readonly/store.txt", "Permission denied"});
    }
    for (const Case& c : cases) {
        UserDefault& s = UserDefault::instance();
        testing::internal::CaptureStderr();
        s.setFilePath(c.path);
        s.setInt("score", 99);
        s.setString("name", "p");
        EXPECT_FALSE(s.flush()) << c.path;
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(lineCount(err), 1) << err;
        EXPECT_NE(err.find(c.path), std::string::npos) << err;
        EXPECT_NE(err.find(c.reason), std::string::npos) << err;
        EXPECT_EQ(s.getInt("score", 0), 99);
        EXPECT_EQ(s.getString("name", ""), "p");
        EXPECT_FALSE(fs::exists(c.path + ".tmp"));
    }
    if (fs::exists(dir_ + "/readonly"))
        fs::permissions(dir_ + "/readonly", fs::perms::owner_all);  // lets TearDown remove it
}

TEST_F(Store, DefaultFileLivesInTheWritablePath) {
    eng::FileUtils::instance().setWritablePath(dir_ + "/data");
    UserDefault& s = UserDefault::instance();
    s.setFilePath("");
    EXPECT_EQ(s.filePath(), dir_ + "/data/store.txt");
    s.setBool("music", false);
    EXPECT_TRUE(s.flush());
    EXPECT_TRUE(fs::exists(dir_ + "/data/store.txt"));
    eng::FileUtils::instance().setWritablePath("");
}

TEST_F(Store, MissingOrEmptyFileIsAnEmptyStoreWithoutComplaint) {
    for (bool empty : {false, true}) {
        if (empty) writeBytes(path_, "");
        testing::internal::CaptureStderr();
        UserDefault& r = reloaded();
        EXPECT_FALSE(r.hasKey("anything"));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(fs::exists(path_), empty);
        EXPECT_TRUE(filesStartingWith(dir_, "store.txt.damaged").empty());
    }
}

TEST_F(Store, DamagedFileIsMovedAsideReportedOnceAndNotOverwritten) {
    struct Case { const char* what; std::string bytes; const char* problem; };
    const std::string h = "hangets-store 1\n";
    const Case cases[] = {
        {"binary garbage", std::string("\x89PNG\0\x01\xff\n", 8), "line 1: unreadable bytes"},
        {"no header", "i score 3\n", "line 1: not a hangets-store 1 header"},
        {"newer version", "hangets-store 2\ni score 3\n", "line 1:"},
        {"header with CR", "hangets-store 1\r\ni score 3\n", "line 1:"},
        {"entry without value", h + "i score\n", "line 2: bad entry"},
        {"cut short", h + "s name pir", "line 2: truncated line"},
        {"extra field", h + "s name a b\n", "line 2: bad entry"},
        {"blank line", h + "\n", "line 2: bad entry"},
        {"unknown type", h + "f speed 1.5\n", "line 2: bad entry"},
        {"bad int", h + "i score 1 2\n", "line 2: bad entry"},
        {"int with junk", h + "i score 12x\n", "line 2: bad int"},
        {"empty int", h + "i score \n", "line 2: bad int"},
        {"int too big", h + "i score 2147483648\n", "line 2: int out of range"},
        {"int too small", h + "i score -2147483649\n", "line 2: int out of range"},
        {"bad bool", h + "b sound yes\n", "line 2: bad bool"},
        {"bad escape", h + "i ok 1\ns name a\\qb\n", "line 3: invalid escape"},
        {"cut escape", h + "s name ab\\\n", "line 2: invalid escape"},
        {"bad hex escape", h + "s name \\x4\n", "line 2: invalid escape"},
        {"raw tab", h + "s name a\tb\n", "line 2: unreadable bytes"},
        {"broken UTF-8", h + "s name \xe4\xb8\n", "line 2: unreadable bytes"},
        {"duplicate key", h + "i score 1\ni score 2\n", "line 3: duplicate key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& f : filesStartingWith(dir_, "store.txt")) fs::remove(f);
        writeBytes(path_, c.bytes);

        testing::internal::CaptureStderr();
        UserDefault& s = reloaded();
        EXPECT_FALSE(s.hasKey("score"));
        EXPECT_EQ(s.getInt("score", 42), 42);
        EXPECT_EQ(s.getString("name", "def"), "def");
        std::string err = testing::internal::GetCapturedStderr();

        std::vector<std::string> backups = filesStartingWith(dir_, "store.txt.damaged-");
        ASSERT_EQ(backups.size(), 1u);
        EXPECT_EQ(readBytes(backups[0]), c.bytes);
        EXPECT_FALSE(fs::exists(path_));  // nothing written until the game flushes
        EXPECT_EQ(lineCount(err), 1) << err;
        EXPECT_NE(err.find("store " + path_ + " is damaged ("), std::string::npos) << err;
        EXPECT_NE(err.find(c.problem), std::string::npos) << err;
        EXPECT_NE(err.find("kept as " + backups[0] + ";"), std::string::npos) << err;
        EXPECT_NE(err.find("starting from defaults"), std::string::npos) << err;

        s.setInt("score", 5);
        ASSERT_TRUE(s.flush());
        EXPECT_EQ(readBytes(backups[0]), c.bytes);
        testing::internal::CaptureStderr();
        EXPECT_EQ(reloaded().getInt("score", 0), 5);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
}

TEST_F(Store, TwoDamagedFilesInOneSecondKeepSeparateBackups) {
    testing::internal::CaptureStderr();
    writeBytes(path_, "first junk\n");
    reloaded();
    writeBytes(path_, "second junk\n");
    reloaded();
    testing::internal::GetCapturedStderr();
    std::vector<std::string> backups = filesStartingWith(dir_, "store.txt.damaged-");
    ASSERT_EQ(backups.size(), 2u);
    std::vector<std::string> contents = {readBytes(backups[0]), readBytes(backups[1])};
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"first junk\n", "second junk\n"}));
}

}  // namespace
