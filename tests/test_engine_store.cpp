/*
 * Exercises a persistent key-value store on real files: setters change memory, flush saves the
 * whole store, and setting the file path loads it from disk again. The basic round is set, flush,
 * reload and compare; further tests damage the file, shut the folder, plant links or let several
 * processes save at once. The store is a single object for the whole process, so the fixture
 * points it at a new path before each test. Its messages on stderr are part of what is checked:
 * they are captured and their lines counted, since one problem must give one report.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "base/Crc32.h"
#include "platform/FileUtils.h"
#include "storage/UserDefault.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using eng::UserDefault;

namespace {

// Binary mode keeps the bytes exact. A file that cannot be opened gives an empty string, the same
// as an empty file, so tests that care about the difference ask fs::exists as well.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Replaces earlier content, and the temporary stream closes at the end of the statement, so the
// bytes can be read back at once.
void writeBytes(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The checksum as decimal text, the form in which the end line holds it.
std::string crc(const std::string& s) { return std::to_string(eng::crc32(0, s.data(), s.size())); }

// Counts line ends, so a last line without one is not counted: "a\nb" gives 1.
int lineCount(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

// Files in dir whose name starts with prefix.
std::vector<std::string> filesStartingWith(const std::string& dir, const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        // Searching backwards from position 0 can only match at the very start, which makes this a
        // starts-with test.
        if (name.rfind(prefix, 0) == 0) out.push_back(e.path().string());
    }
    // A directory is listed in no particular order; sorting lets callers compare the result with a
    // fixed list.
    std::sort(out.begin(), out.end());
    return out;
}

// Each test begins with an empty store bound to store.txt in its own folder. The file does not
// exist until the first flush that writes.
class Store : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // A fatal failure in the base only leaves the base's function, so it has to be asked for
        // here before the folder is used.
        if (HasFatalFailure()) return;  // no folder to work in
        path_ = dir_ + "/store.txt";
        UserDefault::instance().setFilePath(path_);
    }

    // What a fresh start of the game would see.
    UserDefault& reloaded() {
        // Setting the path reads the file again even when the path is the same, and drops values
        // that were not flushed. The object stays the same one, so references taken earlier see
        // the reloaded values too.
        UserDefault::instance().setFilePath(path_);
        return UserDefault::instance();
    }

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
    const std::string text = readBytes(path_);
    // rfind from position 0 requires the header to be the first thing in the file.
    EXPECT_EQ(text.rfind("hangets-store 2\n", 0), 0u);
    // The count of 8 is made up of two bools, four ints and two strings.
    EXPECT_NE(text.find("\nend 8 "), std::string::npos) << text;  // the entries and their checksum

    UserDefault& r = reloaded();
    // The defaults passed here differ from the stored values, so a key that was lost cannot pass
    // as one that was read.
    EXPECT_TRUE(r.getBool("yes", false));
    EXPECT_FALSE(r.getBool("no", true));
    EXPECT_EQ(r.getInt("zero", 5), 0);
    EXPECT_EQ(r.getInt("neg", 5), -1);
    EXPECT_EQ(r.getInt("min", 5), INT32_MIN);
    EXPECT_EQ(r.getInt("max", 5), INT32_MAX);
    // An empty string is a stored value; only hasKey or a non-empty default can tell it from a
    // missing key.
    EXPECT_TRUE(r.hasKey("empty"));
    EXPECT_EQ(r.getString("empty", "def"), "");
    EXPECT_EQ(r.getString("word", "def"), "hello");
}

TEST_F(Store, SettersStayInMemoryUntilFlush) {
    UserDefault& s = UserDefault::instance();
    s.setInt("level", 3);
    ASSERT_TRUE(s.flush());
    // Both changes come after the flush, so the reload must lose them: level goes back from 4 to
    // 3, and sound has no key at all.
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
    // Values are not converted between types: the string "12" asked for as an int gives the
    // default 5, not 12.
    EXPECT_EQ(s.getInt("k", 5), 5);
    EXPECT_TRUE(s.getBool("k", true));
    s.setInt("k", 3);  // replaces the type
    EXPECT_EQ(s.getString("k", "d"), "d");
    EXPECT_EQ(s.getInt("k", 5), 3);
    s.setBool("gone", true);
    // Removed before the flush, so the key must be absent from the file and not only from memory.
    s.removeKey("gone");
    ASSERT_TRUE(s.flush());

    UserDefault& r = reloaded();
    EXPECT_EQ(r.getInt("k", 5), 3);
    EXPECT_EQ(r.getString("k", "d"), "d");
    EXPECT_FALSE(r.hasKey("gone"));
    EXPECT_FALSE(r.getBool("gone", false));
}

TEST_F(Store, AwkwardKeysAndValuesRoundTrip) {
    // The cases aim at what a line-based text format uses for itself: spaces, line ends,
    // backslashes and text that looks like an escape, along with empty keys and bytes that are not
    // UTF-8. The control string is given its length of 4 because it contains a zero byte, which
    // would otherwise end it.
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
    // Ten entries give 12 lines only if the line breaks inside keys and values are escaped; a raw
    // one would add a line.
    EXPECT_EQ(lineCount(text), 2 + static_cast<int>(cases.size())) << text;  // header, entries, end
    EXPECT_NE(text.find("中文键 你好，世界"), std::string::npos) << text;

    UserDefault& r = reloaded();
    for (const auto& [k, v] : cases) {
        EXPECT_TRUE(r.hasKey(k)) << k;
        // The default equals none of the stored values, so the entry with the empty value is
        // really tested.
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
    // A hard link is a second name for the same inode, so a rewrite in place would show through
    // it. A rename only gives path_ a new inode.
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
    // A plain file used as a folder, so that opening a path below it fails for another reason than
    // a missing folder.
    writeBytes(dir_ + "/plainfile", "x");
    struct Case {
        std::string path;
        const char* reason;
    };
    std::vector<Case> cases = {
        {dir_ + "/missing/store.txt", "No such file or directory"},
        {dir_ + "/plainfile/store.txt", "Not a directory"},
    };
    if (geteuid() != 0) {  // root writes anywhere
        fs::create_directory(dir_ + "/readonly");
        // Without the write bit the folder can be entered and listed, but no temporary or lock
        // file can be made in it.
        fs::permissions(dir_ + "/readonly", fs::perms::owner_read | fs::perms::owner_exec);
        cases.push_back({dir_ + "/readonly/store.txt", "Permission denied"});
    }
    for (const Case& c : cases) {
        UserDefault& s = UserDefault::instance();
        // Capturing starts before the path is set, so a complaint made while loading would count
        // towards the single line allowed below.
        testing::internal::CaptureStderr();
        s.setFilePath(c.path);
        s.setInt("score", 99);
        s.setString("name", "p");
        EXPECT_FALSE(s.flush()) << c.path;
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(lineCount(err), 1) << err;
        EXPECT_NE(err.find(c.path), std::string::npos) << err;
        EXPECT_NE(err.find(c.reason), std::string::npos) << err;
        // A failed save does not cost the player the session: the values are still served from
        // memory.
        EXPECT_EQ(s.getInt("score", 0), 99);
        EXPECT_EQ(s.getString("name", ""), "p");
        EXPECT_FALSE(fs::exists(c.path + ".tmp"));
    }
    if (fs::exists(dir_ + "/readonly"))
        fs::permissions(dir_ + "/readonly", fs::perms::owner_all);  // lets TearDown remove it
}

TEST_F(Store, DefaultFileLivesInTheWritablePath) {
    // The test does not create this folder itself, so the flush below can succeed only if it gets
    // made on the way. With an explicit path, a missing folder is an error.
    eng::FileUtils::instance().setWritablePath(dir_ + "/data");
    UserDefault& s = UserDefault::instance();
    // An empty path selects the default file name inside the writable path.
    s.setFilePath("");
    EXPECT_EQ(s.filePath(), dir_ + "/data/store.txt");
    s.setBool("music", false);
    EXPECT_TRUE(s.flush());
    EXPECT_TRUE(fs::exists(dir_ + "/data/store.txt"));
    // The writable path is shared by the process and would otherwise go on pointing into a folder
    // that is removed after this test.
    eng::FileUtils::instance().setWritablePath("");
}

TEST_F(Store, MissingFileIsAnEmptyStoreWithoutComplaint) {
    testing::internal::CaptureStderr();
    // A first start has no file, which is normal: reading must not report it, create a file or
    // make a backup.
    UserDefault& r = reloaded();
    EXPECT_FALSE(r.hasKey("anything"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(fs::exists(path_));
    EXPECT_TRUE(filesStartingWith(dir_, "store.txt.damaged").empty());
}

// Stores written by earlier versions of the game must keep loading.
TEST_F(Store, FilesOfTheFirstFormatStillLoadAndAreRewrittenInTheNewOne) {
    // The first format has no end line. The string entry that looks like a number must stay a
    // string, \s in a key stands for a space, and \x01 for a control byte next to a raw UTF-8
    // character.
    writeBytes(path_,
               "hangets-store 1\n"
               "b soundEnabled false\n"
               "i trajectoryCount 2\n"
               "s 1234567 -98765\n"
               "s na\\sme \xE4\xB8\xAD\\x01\n");
    testing::internal::CaptureStderr();
    UserDefault& r = reloaded();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(r.getBool("soundEnabled", true));
    EXPECT_EQ(r.getInt("trajectoryCount", 0), 2);
    EXPECT_EQ(r.getString("1234567", ""), "-98765");
    EXPECT_EQ(r.getString("na me", ""), "\xE4\xB8\xAD\x01");
    // No setter was called since loading, so having read the old format must be enough for the
    // flush to write the new one.
    ASSERT_TRUE(r.flush());
    EXPECT_EQ(readBytes(path_).rfind("hangets-store 2\n", 0), 0u);
    // Reads the upgraded file, to show that the escaped key and value survive being written in the
    // new format.
    EXPECT_EQ(reloaded().getString("na me", ""), "\xE4\xB8\xAD\x01");
}

TEST_F(Store, DamagedFileIsMovedAsideReportedOnceAndNotOverwritten) {
    // The field what labels the case in failures, bytes is the whole file, and problem is a part
    // of the message that must appear.
    struct Case {
        const char* what;
        std::string bytes;
        const char* problem;
    };
    const std::string h = "hangets-store 1\n";
    // A whole store of the current format, then the same with one thing wrong.
    const std::string entries = "hangets-store 2\ni score 3\ns name pirate\n";
    // The checksum covers everything before the end line, header included.
    const std::string whole = entries + "end 2 " + crc(entries) + "\n";
    // Differs from entries in one digit and still parses, so only the checksum of the original
    // text can give it away.
    const std::string flipped = "hangets-store 2\ni score 4\ns name pirate\n";
    const Case cases[] = {
        {"empty file", "", "empty file"},
        {"binary garbage", std::string("\x89PNG\0\x01\xff\n", 8), "line 1: unreadable bytes"},
        {"no header", "i score 3\n", "line 1: not a hangets-store 1 or 2 header"},
        {"newer version", "hangets-store 3\ni score 3\n", "line 1:"},
        {"header with CR", "hangets-store 1\r\ni score 3\n", "line 1:"},
        {"entry without value", h + "i score\n", "line 2: bad entry"},
        {"cut short", h + "s name pir", "line 2: truncated line"},
        {"extra field", h + "s name a b\n", "line 2: bad entry"},
        {"blank line", h + "\n", "line 2: bad entry"},
        {"unknown type", h + "f speed 1.5\n", "line 2: bad entry"},
        {"bad int", h + "i score 1 2\n", "line 2: bad entry"},
        {"int with junk", h + "i score 12x\n", "line 2: bad int"},
        {"int with plus", h + "i score +12\n", "line 2: bad int"},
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
        {"end line in the first format", h + "end 0 0\n", "line 2: bad entry"},
        // The current format catches damage that still parses.
        {"cut at a line end", entries, "line 4: end line missing"},
        {"cut before the last entry", "hangets-store 2\ni score 3\n", "line 3: end line missing"},
        {"header alone", "hangets-store 2\n", "line 2: end line missing"},
        {"flipped digit", flipped + "end 2 " + crc(entries) + "\n", "line 4: checksum does not match"},
        {"entry lost", "hangets-store 2\ni score 3\nend 2 " + crc(entries) + "\n",
         "line 3: end line counts 2 entries, found 1"},
        {"bad end line", entries + "end two 5\n", "line 4: bad end line"},
        {"end line without checksum", entries + "end 2\n", "line 4: bad end line"},
        {"text after the end line", whole + "i late 1\n", "line 5: text after the end line"},
        {"end line cut short", whole.substr(0, whole.size() - 1), "line 4: truncated line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The prefix also matches backups and the lock file of the previous case; a leftover
        // backup would break the count of one below.
        for (const auto& f : filesStartingWith(dir_, "store.txt")) fs::remove(f);
        writeBytes(path_, c.bytes);

        testing::internal::CaptureStderr();
        UserDefault& s = reloaded();
        // A damaged file is refused as a whole. In several cases a good score line comes before
        // the damage, and it must not be loaded either.
        EXPECT_FALSE(s.hasKey("score"));
        EXPECT_EQ(s.getInt("score", 42), 42);
        EXPECT_EQ(s.getString("name", "def"), "def");
        std::string err = testing::internal::GetCapturedStderr();

        std::vector<std::string> backups = filesStartingWith(dir_, "store.txt.damaged-");
        // ASSERT, since backups[0] is read from here on.
        ASSERT_EQ(backups.size(), 1u);
        // The backup has to hold the damaged bytes exactly, so that nothing the player might still
        // recover is lost.
        EXPECT_EQ(readBytes(backups[0]), c.bytes);
        EXPECT_FALSE(fs::exists(path_));  // nothing written until the game flushes
        EXPECT_EQ(lineCount(err), 1) << err;
        EXPECT_NE(err.find("store " + path_ + " is damaged ("), std::string::npos) << err;
        EXPECT_NE(err.find(c.problem), std::string::npos) << err;
        EXPECT_NE(err.find("kept as " + backups[0] + ";"), std::string::npos) << err;
        EXPECT_NE(err.find("starting from defaults"), std::string::npos) << err;

        s.setInt("score", 5);
        // The first save after the damage makes a new store.txt and must leave the backup as it
        // was.
        ASSERT_TRUE(s.flush());
        EXPECT_EQ(readBytes(backups[0]), c.bytes);
        // A second start finds a whole file, so the damage must not be mentioned again.
        testing::internal::CaptureStderr();
        EXPECT_EQ(reloaded().getInt("score", 0), 5);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
}

TEST_F(Store, TwoDamagedFilesInOneSecondKeepSeparateBackups) {
    testing::internal::CaptureStderr();
    writeBytes(path_, "first junk\n");
    // Each reload moves the junk aside, so the second one must find a backup name that is still
    // free even if the clock has not moved on.
    reloaded();
    writeBytes(path_, "second junk\n");
    reloaded();
    // Ends the capture; the two reports are dropped because only the files matter here.
    testing::internal::GetCapturedStderr();
    std::vector<std::string> backups = filesStartingWith(dir_, "store.txt.damaged-");
    ASSERT_EQ(backups.size(), 2u);
    std::vector<std::string> contents = {readBytes(backups[0]), readBytes(backups[1])};
    // The backups are sorted by name, and the test does not assume which name comes first, so the
    // contents are compared in sorted order.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"first junk\n", "second junk\n"}));
}

// Neither a FIFO (opening it blocks), nor a device (endless), nor a huge file (read whole)
// is a store: each is called damaged at once, moved aside, and a fresh store is saved.
TEST_F(Store, OnlyRegularFilesOfModestSizeAreRead) {
    struct Case {
        const char* what;
        // Puts the case's object at the store's path; it runs after the old files are gone, as
        // creating a FIFO, link or folder needs a free name.
        std::function<void(const std::string&)> make;
        const char* problem;
    };
    const Case cases[] = {
        {"FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "not a regular file"},
        {"link to /dev/zero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }, "not a regular file"},
        {"link to /dev/null", [](const std::string& p) { fs::create_symlink("/dev/null", p); }, "not a regular file"},
        {"directory", [](const std::string& p) { fs::create_directory(p); }, "not a regular file"},
        {"2 MiB file",
         [](const std::string& p) {
             // The text is valid first-format content, so size is the only ground for refusing it.
             // Each entry takes 5 + 8 + 3 = 16 bytes, so 131,072 of them make 2 MiB, with the
             // 16-byte header on top.
             std::ofstream out(p, std::ios::binary);
             out << "hangets-store 1\n";
             for (int i = 0; i < 2 * 1024 * 1024 / 16; ++i)
                 out << "i key" << std::setw(8) << std::setfill('0') << i << " 1\n";
         },
         "larger than 1 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing a link removes only the link, so the devices are not touched.
        for (const auto& f : filesStartingWith(dir_, "store.txt")) fs::remove_all(f);
        c.make(path_);
        testing::internal::CaptureStderr();
        UserDefault& s = reloaded();
        // This key is in the oversized file, so finding it would mean that the file had been read
        // after all.
        EXPECT_FALSE(s.hasKey("key00000001"));
        s.setInt("score", 7);
        EXPECT_TRUE(s.flush());
        const std::string err = testing::internal::GetCapturedStderr();
        // The capture spans both the load and the flush, so the save must not add a message of its
        // own.
        EXPECT_EQ(lineCount(err), 1) << err;
        EXPECT_NE(err.find(std::string("is damaged (") + c.problem + ")"), std::string::npos) << err;
        EXPECT_EQ(filesStartingWith(dir_, "store.txt.damaged-").size(), 1u);
        // symlink_status looks at the name itself and does not follow a link. A save that went
        // through the link to /dev/null would leave a link here.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path_)));
        EXPECT_EQ(reloaded().getInt("score", 0), 7);
    }
}

// Runs the rest of the scope as an ordinary user: root reads and writes anything.
class AsUnprivileged {
public:
    AsUnprivileged() {
        // The group is changed first, because after giving up user 0 the process may no longer
        // change its group. For a process that is not root nothing happens, as file permissions
        // already apply to it.
        if (::geteuid() == 0) active_ = ::setegid(65534) == 0 && ::seteuid(65534) == 0;
    }
    ~AsUnprivileged() {
        if (active_) {
            // The reverse order: the user has to be 0 again before the group may be set back.
            EXPECT_EQ(::seteuid(0), 0);
            EXPECT_EQ(::setegid(0), 0);
        }
    }
    // A copy would restore the ids a second time, possibly while the original scope is still
    // running.
    AsUnprivileged(const AsUnprivileged&) = delete;
    AsUnprivileged& operator=(const AsUnprivileged&) = delete;

private:
    // True only when both ids were switched, so the destructor does not touch ids that were left
    // alone.
    bool active_ = false;
};

TEST_F(Store, AStoreWeMayNotReadIsReportedOnceLeftInPlaceAndNeverOverwritten) {
    UserDefault& s = UserDefault::instance();
    s.setInt("score", 12);
    ASSERT_TRUE(s.flush());
    const std::string saved = readBytes(path_);
    fs::permissions(dir_, fs::perms::all);  // others may write the folder: only the file is shut
    // With the folder open, the store could still be renamed or replaced, so leaving it in place
    // is the store's own doing and not forced by permissions.
    fs::permissions(path_, fs::perms::none);
    {
        AsUnprivileged user;
        testing::internal::CaptureStderr();
        UserDefault& r = reloaded();
        EXPECT_EQ(r.getInt("score", 0), 0);  // defaults for this run
        r.setInt("score", 1);
        // Each flush has to report failure to its caller, while the log gets one line for the load
        // and all five attempts together.
        for (int i = 0; i < 5; ++i) EXPECT_FALSE(r.flush());
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(lineCount(err), 1) << err;
        EXPECT_NE(err.find("store " + path_ + " cannot be read (Permission denied)"), std::string::npos) << err;
        EXPECT_NE(err.find("will not be overwritten"), std::string::npos) << err;
        // Unreadable is not the same as damaged: the content may be whole, so it must not be moved
        // aside as a backup.
        EXPECT_EQ(err.find("damaged"), std::string::npos) << err;
    }
    EXPECT_TRUE(filesStartingWith(dir_, "store.txt.damaged").empty());
    // Runs after the scope has ended, when the owner's rights are back; the file can then be
    // opened and compared.
    fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(readBytes(path_), saved);
    // The 1 set during the blocked run existed only in memory; the file still says 12.
    EXPECT_EQ(reloaded().getInt("score", 0), 12);
}

TEST_F(Store, AFolderWeCannotWriteIsReportedOncePerRun) {
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    // No one has the write bit, so neither the lock nor a temporary file can be created, although
    // the folder can be read.
    fs::permissions(dir_, readOnly);
    std::string err;
    UserDefault& s = UserDefault::instance();
    {
        AsUnprivileged user;
        testing::internal::CaptureStderr();
        // Reloads once, before the loop, because the five failing flushes must count as one run
        // with one report.
        reloaded();
        for (int i = 0; i < 5; ++i) {
            s.setInt("score", i);
            EXPECT_FALSE(s.flush());
        }
        err = testing::internal::GetCapturedStderr();
    }
    // Placed after the scope because the unprivileged user may not change a folder it does not
    // own, and before the checks so that a failure cannot leave the folder shut.
    fs::permissions(dir_, fs::perms::owner_all);  // lets TearDown remove it
    EXPECT_EQ(lineCount(err), 1) << err;
    EXPECT_NE(err.find("cannot save store " + path_), std::string::npos) << err;
    EXPECT_NE(err.find("Permission denied"), std::string::npos) << err;
    // The last value of the loop is still in memory.
    EXPECT_EQ(s.getInt("score", -1), 4);
}

// Someone who may write the folder plants links where a save might write.
TEST_F(Store, SavingNeverWritesThroughALink) {
    const std::string victim = dir_ + "/victim";
    writeBytes(victim, "precious");
    fs::create_symlink(victim, path_ + ".tmp");  // the fixed name earlier versions wrote to
    UserDefault& s = UserDefault::instance();
    s.setInt("score", 3);
    ASSERT_TRUE(s.flush());
    // The target must be neither written nor truncated; opening the link for writing would have
    // done at least one of these.
    EXPECT_EQ(readBytes(victim), "precious");
    EXPECT_EQ(reloaded().getInt("score", 0), 3);
    // symlink_status asks about the link itself, so the answer does not depend on whether its
    // target exists.
    EXPECT_FALSE(fs::exists(fs::symlink_status(path_ + ".tmp")));

    // A link at the lock's name: no save rather than a file made at its target.
    const std::string elsewhere = dir_ + "/elsewhere";
    // The save above may have left its lock file, and a link cannot be created over a name in use.
    fs::remove(path_ + ".lock");
    // The target does not exist, so opening the lock with plain create-if-missing would follow the
    // link and make the file there.
    fs::create_symlink(elsewhere, path_ + ".lock");
    testing::internal::CaptureStderr();
    s.setInt("score", 4);
    EXPECT_FALSE(s.flush());
    EXPECT_NE(testing::internal::GetCapturedStderr().find(".lock"), std::string::npos);
    EXPECT_FALSE(fs::exists(elsewhere));
    // The reload drops the 4 that could not be saved and finds the 3 of the last good save.
    EXPECT_EQ(reloaded().getInt("score", 0), 3);
}

TEST_F(Store, TemporaryFilesOfInterruptedSavesAreCleanedUp) {
    // Old enough to be left by a save that was cut short...
    const auto ageBy = [](const std::string& file, int seconds) {
        // Moves the modification time back, so the test need not wait for a file to grow old.
        fs::last_write_time(file, fs::last_write_time(file) - std::chrono::seconds(seconds));
    };
    // A name of the kind a save makes: .tmp- and six characters. At two minutes old it counts as
    // abandoned.
    writeBytes(path_ + ".tmp-Ab12Cd", "half a store");
    ageBy(path_ + ".tmp-Ab12Cd", 120);
    // The fixed old name is removed without regard to age: it is fresh here and yet missing from
    // the expected list.
    writeBytes(path_ + ".tmp", "half a store from an older version");
    // An hour old, but the part after .tmp- has the wrong length, so age alone must not get a file
    // deleted.
    writeBytes(path_ + ".tmp-notours-long", "kept: not a name we make");
    ageBy(path_ + ".tmp-notours-long", 3600);
    // ...while a fresh one may be another copy's save in progress (one that gave up waiting
    // for the lock): removing it would make that save fail.
    writeBytes(path_ + ".tmp-Ef34Gh", "another copy writing");
    UserDefault& s = UserDefault::instance();
    s.setInt("score", 1);
    ASSERT_TRUE(s.flush());
    std::vector<std::string> left = filesStartingWith(dir_, "store.txt.tmp");
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{path_ + ".tmp-Ef34Gh", path_ + ".tmp-notours-long"}));
}

// Several copies of the game on one folder: each saves whole files one at a time, so a
// reader polling the store never sees an empty or torn one, and the last save wins.
TEST_F(Store, CopiesSavingAtOnceNeverTearTheStore) {
    // Four writers with 150 saves each, enough for saves to overlap one another and the reads
    // below.
    constexpr int kCopies = 4, kSaves = 150;
    UserDefault& s = UserDefault::instance();
    s.setInt("copy", -1);
    // A whole store exists before the first fork; otherwise an early read would find nothing and
    // count as torn.
    ASSERT_TRUE(s.flush());
    std::vector<pid_t> children;
    for (int c = 0; c < kCopies; ++c) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The child works on its own copy of the store, path included, so the processes share
            // nothing but the files.
            UserDefault& mine = UserDefault::instance();
            int failed = 0;
            for (int i = 0; i < kSaves; ++i) {
                mine.setInt("copy", c);
                mine.setInt("save", i);
                // Gives each copy its own length, 50, 147, 244 or 341 characters, so a mixture of
                // two saves would not parse.
                mine.setString("padding", std::string(static_cast<size_t>(50 + 97 * c % 300), 'x'));
                // Failures are counted and returned as the exit status, because a gtest failure
                // recorded in the child would not reach the parent.
                if (!mine.flush()) ++failed;
            }
            ::_exit(failed == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    int reads = 0, torn = 0, running = kCopies;
    while (running > 0) {
        eng::store::Entries entries;
        // Parses the bytes directly instead of going through UserDefault, which would move a torn
        // file aside and disturb the writers. An empty result means that the store was whole.
        const std::string problem = eng::store::parse(readBytes(path_), entries);
        ++reads;
        if (!problem.empty()) ++torn;
        for (pid_t& pid : children) {
            int status = 0;
            // WNOHANG returns at once while a child is still running, so the reading goes on
            // between the checks.
            if (pid > 0 && ::waitpid(pid, &status, WNOHANG) == pid) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
                // Marks the child as collected, so it is neither waited for nor counted twice.
                pid = 0;
                --running;
            }
        }
    }
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    // Guards against passing with hardly any reads made while the copies were saving.
    EXPECT_GT(reads, 10);
    UserDefault& r = reloaded();
    // Whichever copy saves last is on its final round, so save must be 149.
    EXPECT_EQ(r.getInt("save", -1), kSaves - 1);  // the last save of some copy, whole
    // The parent wrote -1 before the forks, so any other number comes from a child.
    EXPECT_GE(r.getInt("copy", -1), 0);
    EXPECT_TRUE(filesStartingWith(dir_, "store.txt.tmp").empty());
}

// A copy stopped while it holds the lock (a debugger, Ctrl-Z) delays a save but cannot
// freeze the game; without the lock nobody else's temporary file is touched.
TEST_F(Store, ACopyHoldingTheLockDelaysASaveButCannotStopIt) {
    // An flock belongs to the open file description, so this descriptor blocks a separate open of
    // the same file even within one process. That lets the test play the other copy without a
    // fork.
    const int held = ::open((path_ + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const std::string theirs = path_ + ".tmp-Zz99Yy";
    writeBytes(theirs, "another copy's save in progress");
    UserDefault& s = UserDefault::instance();
    s.setInt("score", 5);
    // A steady clock, so a change of the system time cannot falsify the wait.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(s.flush());
    // The save must really have waited for the lock before going on without it; the bound is a
    // minimum only.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    EXPECT_TRUE(fs::exists(theirs));
    EXPECT_EQ(reloaded().getInt("score", 0), 5);
    ::close(held);
}

TEST_F(Store, FlushesInABatchMakeOneSave) {
    UserDefault& s = UserDefault::instance();
    // The counter runs on across tests, so only its difference from here means anything.
    const unsigned long before = s.saveCount();
    {
        UserDefault::FlushBatch outer;
        s.setInt("a", 1);
        // Inside a batch, flush answers true without writing; the save is put off until the batch
        // ends.
        EXPECT_TRUE(s.flush());
        {
            UserDefault::FlushBatch inner;
            s.setInt("b", 2);
            EXPECT_TRUE(s.flush());
        }
        // The inner batch has ended, but the outer one is still open, so nothing may be saved yet.
        EXPECT_EQ(s.saveCount(), before);
        EXPECT_FALSE(fs::exists(path_));
    }
    // The end of the outer batch makes a single save that holds the values of both flushes.
    EXPECT_EQ(s.saveCount(), before + 1);
    EXPECT_EQ(reloaded().getInt("b", 0), 2);
    { UserDefault::FlushBatch nothingToSave; }
    // A batch in which no flush was asked for must not write at all.
    EXPECT_EQ(s.saveCount(), before + 1);
}

}  // namespace
