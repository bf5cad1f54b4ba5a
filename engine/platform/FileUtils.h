#pragma once

#include <functional>
#include <string>
#include <vector>

namespace eng {

// Finds asset files by name through an ordered list of search folders, and owns the
// folder where the game may write (saves, settings).
class FileUtils {
public:
    static FileUtils& instance();

    // Folder against which relative search paths resolve; defaults to the current
    // directory at start-up. Stored absolute, with a trailing '/'.
    void setResourceRoot(const std::string& dir);
    const std::string& resourceRoot() const { return _resourceRoot; }

    // A relative path resolves under the resource root at the time it is added.
    // Stored normalised with a trailing '/'; a path already present is not added twice.
    void addSearchPath(const std::string& path, bool front = false);
    const std::vector<std::string>& searchPaths() const { return _searchPaths; }
    void clearSearchPaths() { _searchPaths.clear(); }

    // An existing absolute name as is, else the first search path holding the name as a
    // regular file, else the name under the resource root; "" when none has it.
    std::string fullPathForFilename(const std::string& name) const;
    // One line telling which folders were searched, for error messages.
    std::string describeMissing(const std::string& name) const;

    // Told every name fullPathForFilename is asked for, found or not (a tool or test that
    // lists the files a program really opens); an empty function stops it.
    void setLookupObserver(std::function<void(const std::string& name)> observer) { _observer = std::move(observer); }

    bool isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }
    // Whole file, binary. False (and `out` untouched) when it is missing or unreadable;
    // a file that exists but cannot be read is also reported on stderr.
    bool readFile(const std::string& name, std::string& out) const;

    // The user's data folder with a trailing '/', created if missing. By default the
    // per-user folder named by appInfo() (userDataFolder below), "" when there is none (said
    // once on stderr; writablePathProblem() tells why); setWritablePath overrides it and an
    // empty string returns to the default. setWritablePath reports on stderr and returns
    // false when the folder cannot be created.
    std::string writablePath() const;
    bool setWritablePath(const std::string& dir);
    std::string writablePathProblem() const;

    // The XDG base directory rules: $XDG_DATA_HOME when it is an absolute path (an empty or
    // relative one is ignored), else <home>/.local/share with the home from HOME when that is
    // absolute, else the password database's; then <organisation>/<name>/. With no home at
    // all: "" and the reason in `why`, never the current folder or the root. Null means unset.
    static std::string userDataFolder(const char* xdgDataHome, const char* home, const std::string& passwordHome,
                                      const std::string& organisation, const std::string& name, std::string* why);

private:
    FileUtils();
    std::string absoluteDir(const std::string& dir) const;

    std::string _resourceRoot;
    std::vector<std::string> _searchPaths;
    std::string _writableOverride;
    mutable bool _writableReported = false;
    std::function<void(const std::string&)> _observer;
    mutable std::string _writableProblem;
};

}  // namespace eng
