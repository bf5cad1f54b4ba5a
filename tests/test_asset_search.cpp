// The order in which the game looks for its assets, on a tree of made-up folders.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AssetSearch.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own tree of folders, built in SetUp and deleted in TearDown. A folder counts
// as an assets folder here only if withMarker put fonts/w12_p.ttf in it, so the tree mixes folders
// with the marker, folders without it and folders that are empty.
class AssetSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps two test processes running at once from sharing, and deleting, each
        // other's tree.
        root = fs::temp_directory_path() / ("hangets-assets-" + std::to_string(::getpid()));
        // A run that died before TearDown may have left a tree under the same process id, and
        // stale markers would change what is found.
        fs::remove_all(root);
        // "custom" is an assets folder itself while "holder" only contains one, which gives the
        // option both forms it may take.
        for (const char* dir : {"copy/assets", "prefix/share/hangets/assets", "src/assets", "custom", "holder/assets"})
            withMarker(dir);
        fs::create_directories(root / "copy" / "share" / "hangets" / "assets");  // a copy may have both
        withMarker("copy/share/hangets/assets");
        fs::create_directories(root / "prefix" / "bin");
        fs::create_directories(root / "lonely" / "bin");
        fs::create_directories(root / "empty");
        fs::create_directories(root / "hollow" / "assets" / "fonts");  // the folders, not the file
    }
    void TearDown() override { fs::remove_all(root); }

    // The folders come first because std::ofstream creates a file but not its parent directories.
    void withMarker(const std::string& dir) {
        fs::create_directories(root / dir / "fonts");
        std::ofstream(root / dir / "fonts" / "w12_p.ttf") << "font";
    }
    // Normalising is purely textual, so it also works for folders that do not exist, such as
    // lonely/bin/assets, and the results can be compared as plain strings.
    std::string at(const std::string& rel) const { return (root / rel).lexically_normal().string(); }

    fs::path root;
};

TEST_F(AssetSearchTest, FollowsTheDocumentedOrder) {
    struct Case {
        const char* what;
        // An empty string means the source is not given; exeDir is filled in for each case.
        std::string option, environment, exeDir, devDir;
        std::string found;                  // "" when nothing is found
        std::vector<std::string> searched;  // relative to the tree
    };
    const Case cases[] = {
        {"--assets names the assets folder", "custom", "", "copy", "src", "custom", {"custom"}},
        {"--assets names the folder holding assets/",
         "holder",
         "",
         "copy",
         "",
         "holder/assets",
         {"holder", "holder/assets"}},
        {"--assets that holds nothing stops the search", "empty", "", "copy", "src", "", {"empty", "empty/assets"}},
        {"an assets folder without the marker is no assets folder",
         "hollow",
         "",
         "copy",
         "",
         "",
         {"hollow", "hollow/assets"}},
        {"the environment stands in for --assets", "", "custom", "copy", "", "custom", {"custom"}},
        {"--assets wins over the environment", "custom", "empty", "copy", "", "custom", {"custom"}},
        {"beside the executable comes first", "", "", "copy", "src", "copy/assets", {"copy/assets"}},
        {"then the data folder relative to it",
         "",
         "",
         "prefix/bin",
         "src",
         "prefix/share/hangets/assets",
         {"prefix/bin/assets", "prefix/share/hangets/assets"}},
        {"then the source tree of a development build",
         "",
         "",
         "lonely/bin",
         "src",
         "src/assets",
         {"lonely/bin/assets", "lonely/share/hangets/assets", "src/assets"}},
        {"nothing anywhere", "", "", "lonely/bin", "", "", {"lonely/bin/assets", "lonely/share/hangets/assets"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AssetSearch search;
        // Empty entries stay empty and bypass at(), because at("") would yield the tree's root and
        // the search would take that as a given folder.
        search.option = c.option.empty() ? "" : at(c.option) + "/";  // a trailing slash changes nothing
        search.environment = c.environment.empty() ? "" : at(c.environment);
        search.exeDir = at(c.exeDir);
        search.devDir = c.devDir.empty() ? "" : at(c.devDir);
        const AssetLocation location = findAssets(search);
        EXPECT_EQ(location.found, !c.found.empty());
        EXPECT_EQ(location.assets, c.found.empty() ? "" : at(c.found));
        std::vector<std::string> searched;
        for (const std::string& s : c.searched) searched.push_back(at(s));
        // Comparing whole vectors checks the order too, and that the search stops at the first
        // hit: "copy" has both layouts, yet only copy/assets may be listed.
        EXPECT_EQ(location.searched, searched);
    }
}

TEST_F(AssetSearchTest, RelativeFoldersAreMadeAbsoluteAndNormalised) {
    const fs::path saved = fs::current_path();
    fs::current_path(root / "lonely");
    AssetSearch search;
    // From lonely this resolves to lonely/../custom/../custom, which normalises to custom directly
    // under the root.
    search.option = "../custom/../custom";
    const AssetLocation location = findAssets(search);
    // The working directory belongs to the whole process, so it is restored before the checks and
    // before TearDown deletes the folder it pointed into.
    fs::current_path(saved);
    EXPECT_TRUE(location.found);
    EXPECT_EQ(location.assets, at("custom"));
}

TEST_F(AssetSearchTest, TheMessageNamesTheMarkerEveryFolderAndTheWayOut) {
    AssetSearch search;
    search.exeDir = at("lonely/bin");
    std::string text = describeNotFound(search, findAssets(search));
    EXPECT_NE(text.find("fonts/w12_p.ttf"), std::string::npos) << text;
    // The closing bracket right after the second folder proves that the list ends there, with the
    // folders in search order and joined by a comma and a space.
    EXPECT_NE(text.find(at("lonely/bin/assets") + ", " + at("lonely/share/hangets/assets") + ")"), std::string::npos)
        << text;
    EXPECT_NE(text.find("--assets DIR"), std::string::npos) << text;

    // exeDir is still set from above, so the final check shows that a given option keeps the
    // executable's folders out of the message.
    search.option = at("empty");
    text = describeNotFound(search, findAssets(search));
    EXPECT_NE(text.find(at("empty") + ", " + at("empty/assets") + ")"), std::string::npos) << text;
    EXPECT_EQ(text.find("lonely"), std::string::npos) << "only the given folder is searched: " << text;
}

}  // namespace
