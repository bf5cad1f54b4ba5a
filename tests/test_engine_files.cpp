/*
 * Checks how file names become paths, against real files in a temporary folder: the search order,
 * how folders are normalised, reading, and where user data is written. FileUtils is a singleton,
 * so the fixture saves its resource root and search paths, gives each test an empty state and puts
 * the old one back. The last test needs no fixture, because the rules for the user data folder are
 * a static function that gets the environment as arguments.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/FileUtils.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using eng::FileUtils;

namespace {

// Creates the parent folders first, since a stream does not. The unnamed stream closes at the end
// of its statement, so the bytes are on disk when the function returns.
void writeFile(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Each test gets a fresh folder as resource root and no search paths; the singleton's
// previous state comes back afterwards.
class Files : public ::testing::Test {
protected:
    void SetUp() override {
        FileUtils& fu = FileUtils::instance();
        // The state must be read before the lines below replace it, or TearDown would restore the
        // test's own folder.
        savedRoot_ = fu.resourceRoot();
        savedPaths_ = fu.searchPaths();
        root_ = makeTempDir("hangets-files");
        fu.setResourceRoot(root_);
        fu.clearSearchPaths();
    }
    void TearDown() override {
        FileUtils& fu = FileUtils::instance();
        fu.setResourceRoot(savedRoot_);
        fu.clearSearchPaths();
        // Paths are added at the back, so going through them in order restores the order too.
        for (const auto& p : savedPaths_) fu.addSearchPath(p);
        // An empty path ends any override, so later code is not sent to the folder deleted next.
        fu.setWritablePath("");
        fs::remove_all(root_);
    }
    std::string root_;
    std::string savedRoot_;
    std::vector<std::string> savedPaths_;
};

TEST_F(Files, ResolvesThroughSearchPathsInOrderThenRoot) {
    writeFile(root_ + "/assets/a.png", "assets");
    writeFile(root_ + "/hd/a.png", "hd");
    writeFile(root_ + "/assets/sub/b.txt", "b");
    writeFile(root_ + "/only_root.txt", "r");
    FileUtils& fu = FileUtils::instance();
    fu.addSearchPath("assets");
    // The second argument puts the folder in front, so hd is searched before assets although it
    // was added later.
    fu.addSearchPath("hd", true);
    ASSERT_EQ(fu.searchPaths(), (std::vector<std::string>{root_ + "/hd/", root_ + "/assets/"}));

    struct Case {
        const char* name;
        std::string expected;
    };
    const Case cases[] = {
        {"a.png", root_ + "/hd/a.png"},               // front path wins
        {"sub/b.txt", root_ + "/assets/sub/b.txt"},   // nested names
        {"only_root.txt", root_ + "/only_root.txt"},  // root is the last resort
        {"sub", ""},                                  // folders are not files
        {"missing.png", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fu.fullPathForFilename(c.name), c.expected) << c.name;
        // Both queries must agree: a file exists exactly when its name resolves to a path.
        EXPECT_EQ(fu.isFileExist(c.name), !c.expected.empty()) << c.name;
    }

    // Absolute names bypass the search, whether or not the file is there.
    EXPECT_EQ(fu.fullPathForFilename(root_ + "/only_root.txt"), root_ + "/only_root.txt");
    EXPECT_EQ(fu.fullPathForFilename(root_ + "/nope.txt"), "");
    EXPECT_EQ(fu.fullPathForFilename(root_ + "/assets/sub"), "");
}

TEST_F(Files, SearchPathsAreNormalisedAndNotDuplicated) {
    FileUtils& fu = FileUtils::instance();
    // Reduces to "assets/", the same folder as the next call adds, so the two calls leave one
    // entry.
    fu.addSearchPath("./assets//x/../");
    fu.addSearchPath("assets");
    fu.addSearchPath(root_ + "/abs");
    // An empty path stands for the resource root itself. Four calls thus give three entries.
    fu.addSearchPath("");
    EXPECT_EQ(fu.searchPaths(), (std::vector<std::string>{root_ + "/assets/", root_ + "/abs/", root_ + "/"}));
    EXPECT_EQ(fu.resourceRoot(), root_ + "/");

    // Relative paths resolve against the root in force when they are added.
    fu.clearSearchPaths();
    EXPECT_TRUE(fu.searchPaths().empty());
    fu.setResourceRoot(root_ + "/other/");
    // The same relative name as before now lands under the new root.
    fu.addSearchPath("assets");
    EXPECT_EQ(fu.searchPaths(), (std::vector<std::string>{root_ + "/other/assets/"}));
}

TEST_F(Files, DescribeMissingNamesEveryFolderSearched) {
    FileUtils& fu = FileUtils::instance();
    fu.addSearchPath("assets");
    EXPECT_EQ(fu.describeMissing("elements/ground.png"),
              "cannot find 'elements/ground.png' (searched: " + root_ + "/assets/, " + root_ + "/)");
    // The root is not listed twice when it is also a search path.
    fu.addSearchPath(root_);
    EXPECT_EQ(fu.describeMissing("x.png"), "cannot find 'x.png' (searched: " + root_ + "/assets/, " + root_ + "/)");
    // An absolute name is reported in the same way, quoted as it was given.
    EXPECT_NE(fu.describeMissing("/abs/x.png").find("'/abs/x.png'"), std::string::npos);
}

TEST_F(Files, ReadFileIsBinaryAndFailsWithoutTouchingOutput) {
    // The length has to be given because the first byte is zero, where a plain C string would end.
    // The line break and the bytes above 0x7F would show up any text conversion.
    const std::string bytes("\0\x01\r\n\xff\xfe end", 10);
    writeFile(root_ + "/assets/data.bin", bytes);
    writeFile(root_ + "/assets/empty.bin", "");
    FileUtils& fu = FileUtils::instance();
    fu.addSearchPath("assets");

    std::string out = "previous";
    ASSERT_TRUE(fu.readFile("data.bin", out));
    EXPECT_EQ(out, bytes);
    // An empty file is a success and replaces the old content, unlike the failures below, which
    // leave the output alone.
    ASSERT_TRUE(fu.readFile("empty.bin", out));
    EXPECT_EQ(out, "");

    out = "kept";
    EXPECT_FALSE(fu.readFile("missing.bin", out));
    // A folder cannot be read as a file, even though the path exists.
    EXPECT_FALSE(fu.readFile(root_ + "/assets", out));
    EXPECT_EQ(out, "kept");
}

TEST_F(Files, WritablePathOverrideIsCreatedWithParents) {
    FileUtils& fu = FileUtils::instance();
    const std::string dir = root_ + "/data/a/b";
    ASSERT_TRUE(fu.setWritablePath(dir));
    EXPECT_EQ(fu.writablePath(), dir + "/");
    EXPECT_TRUE(fs::is_directory(dir));

    // Removed behind our back: made again when asked for.
    fs::remove_all(root_ + "/data");
    EXPECT_EQ(fu.writablePath(), dir + "/");
    EXPECT_TRUE(fs::is_directory(dir));
}

TEST_F(Files, WritablePathThatCannotBeCreatedIsReported) {
    // A plain file where a parent folder is needed makes the creation fail whatever the user's
    // permissions are.
    writeFile(root_ + "/plainfile", "x");
    const std::string dir = root_ + "/plainfile/sub";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(FileUtils::instance().setWritablePath(dir));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("cannot create data folder " + dir), std::string::npos) << err;
    // One line break means one message: the failure is reported once.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

TEST_F(Files, DefaultWritablePathIsThePerUserDataFolder) {
    const char* old = getenv("XDG_DATA_HOME");
    // Copied, because setenv may invalidate the pointer that getenv returned.
    std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", (root_ + "/xdg").c_str(), 1);
    FileUtils::instance().setWritablePath("");
    std::string dir = FileUtils::instance().writablePath();
    // Restored before the checks; a variable that was not set is removed again rather than left
    // empty, so the environment ends as it began.
    if (old)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");

    // Searching backwards from position 0 can match only there, so this tests for a prefix.
    EXPECT_EQ(dir.rfind(root_ + "/xdg/", 0), 0u) << dir;
    EXPECT_EQ(dir.back(), '/');
    EXPECT_TRUE(fs::is_directory(dir));
}

}  // namespace

namespace {

// The XDG base directory rules for the per-user data folder, with what each environment
// gives (null: the variable is not set; "" for passwd: no entry or no home there).
TEST(UserDataFolder, FollowsTheXdgRulesAndNeverTheCurrentFolderOrTheRoot) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* passwd;
        const char* folder;  // "" when there is none
    };
    // The first absolute path wins, in the order XDG, HOME, password entry. An XDG path is used as
    // it is, the other two get ".local/share" added. In the last row all three are relative, so
    // there is no folder.
    const Case cases[] = {
        {"/x/data", "/home/p", "/home/pw", "/x/data/org/app/"},
        {"/x/data/", "/home/p", "", "/x/data/org/app/"},
        {"", "/home/p", "/home/pw", "/home/p/.local/share/org/app/"},  // empty: ignored
        {"rel/data", "/home/p", "", "/home/p/.local/share/org/app/"},  // relative: ignored
        {".", "/home/p", "", "/home/p/.local/share/org/app/"},
        {nullptr, "/home/p", "/home/pw", "/home/p/.local/share/org/app/"},
        {nullptr, "/home/p/", "", "/home/p/.local/share/org/app/"},
        {nullptr, nullptr, "/home/pw", "/home/pw/.local/share/org/app/"},  // HOME unset
        {nullptr, "", "/home/pw", "/home/pw/.local/share/org/app/"},       // HOME empty
        {"", "relative", "/home/pw", "/home/pw/.local/share/org/app/"},    // HOME relative
        {nullptr, "/", "", "/.local/share/org/app/"},                      // a home at the root is a home
        {nullptr, nullptr, "", ""},
        {"", "", "", ""},
        {"rel", "rel", "rel", ""},
    };
    for (const Case& c : cases) {
        // Null pointers are replaced by a word first, since building a string from null is
        // undefined.
        SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " | " + (c.home ? c.home : "(unset)") + " | " + c.passwd);
        std::string why;
        EXPECT_EQ(FileUtils::userDataFolder(c.xdg, c.home, c.passwd, "org", "app", &why), c.folder);
        // The reason is filled in exactly when no folder is found.
        EXPECT_EQ(why.empty(), c.folder[0] != 0) << why;
    }
    std::string why;
    // An empty organisation leaves out its level instead of producing a double slash.
    EXPECT_EQ(FileUtils::userDataFolder(nullptr, "/home/p", "", "", "app", &why), "/home/p/.local/share/app/");
    // The message tells a variable that is not set from one that is empty, which needs one of
    // each.
    FileUtils::userDataFolder(nullptr, "", "", "org", "app", &why);
    EXPECT_EQ(why,
              "neither XDG_DATA_HOME (not set) nor HOME (empty) names a folder, and the password database has "
              "no home folder for this user");
}

}  // namespace
