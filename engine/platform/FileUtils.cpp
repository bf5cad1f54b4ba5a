/*
 * Resolves asset names to real files and picks the folder for saves. Lookups go through
 * fullPathForFilename, which tries the search paths in order and then the resource root; readFile
 * builds on it. Folders are stored normalised and ending in '/', so joining is plain concatenation
 * and duplicates show up by comparing strings. A relative search path is resolved once, when
 * added, so the resource root has to be set before it. The writable folder is worked out again on
 * each request unless an override is set.
 */
#include "platform/FileUtils.h"

#include <SDL.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "base/AppInfo.h"
#include "base/Log.h"

namespace fs = std::filesystem;

namespace eng {

namespace {

bool isRegularFile(const std::string& path) {
    struct stat st;
    // stat follows symbolic links, so a link to a file counts, while a folder with the wanted name
    // does not and the search goes on.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string withSlash(std::string dir) {
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

// Creates dir and its parents; "" on success, else the reason.
std::string makeDirs(const std::string& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return ec.message();
    if (!fs::is_directory(dir, ec)) return "not a directory";
    return {};
}

}  // namespace

FileUtils& FileUtils::instance() {
    static FileUtils utils;
    return utils;
}

FileUtils::FileUtils() {
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    _resourceRoot = withSlash(ec ? std::string(".") : cwd.string());
}

std::string FileUtils::absoluteDir(const std::string& dir) const {
    fs::path p(dir.empty() ? std::string(".") : dir);
    if (p.is_relative()) p = fs::path(_resourceRoot) / p;
    // Normalising is purely textual, so the folder need not exist yet: with the root "/game/",
    // "../data" becomes "/data/", and an empty name gives the root itself.
    std::string s = p.lexically_normal().string();
    return withSlash(s);
}

void FileUtils::setResourceRoot(const std::string& dir) {
    fs::path p(dir.empty() ? std::string(".") : dir);
    if (p.is_relative()) {
        std::error_code ec;
        fs::path cwd = fs::current_path(ec);
        if (!ec) p = cwd / p;
    }
    _resourceRoot = withSlash(p.lexically_normal().string());
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::string dir = absoluteDir(path);
    // A path already present keeps its old place, even when `front` asks for the first one.
    if (std::find(_searchPaths.begin(), _searchPaths.end(), dir) != _searchPaths.end()) return;
    if (front)
        _searchPaths.insert(_searchPaths.begin(), dir);
    else
        _searchPaths.push_back(dir);
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    // Runs before any check, so empty names and names that are not found are seen too.
    if (_observer) _observer(name);
    if (name.empty()) return {};
    if (name[0] == '/') return isRegularFile(name) ? name : std::string();
    for (const std::string& dir : _searchPaths) {
        std::string candidate = dir + name;
        if (isRegularFile(candidate)) return candidate;
    }
    std::string candidate = _resourceRoot + name;
    if (isRegularFile(candidate)) return candidate;
    return {};
}

std::string FileUtils::describeMissing(const std::string& name) const {
    if (name.empty()) return "cannot find a file with an empty name";
    if (name[0] == '/') return "cannot find '" + name + "' (no such file)";
    std::string msg = "cannot find '" + name + "' (searched: ";
    bool rootListed = false;
    for (const std::string& dir : _searchPaths) {
        msg += dir;
        msg += ", ";
        if (dir == _resourceRoot) rootListed = true;
    }
    // When the root is itself a search path it is already in the list, so only the last ", " has
    // to be cut; that flag is set only inside the loop, so those two characters are there.
    if (!rootListed)
        msg += _resourceRoot;
    else
        msg.resize(msg.size() - 2);
    msg += ')';
    return msg;
}

bool FileUtils::readFile(const std::string& name, std::string& out) const {
    std::string path = fullPathForFilename(name);
    if (path.empty()) return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        log("cannot open '%s' (%s)", path.c_str(), std::strerror(errno));
        return false;
    }
    // Collected apart and swapped in at the end, so a read that fails halfway leaves `out` as it
    // was.
    std::string data;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
    bool failed = std::ferror(f) != 0;
    // Kept before fclose, which may overwrite errno.
    int err = errno;
    std::fclose(f);
    if (failed) {
        log("cannot read '%s' (%s)", path.c_str(), std::strerror(err));
        return false;
    }
    out.swap(data);
    return true;
}

std::string FileUtils::userDataFolder(const char* xdgDataHome, const char* home, const std::string& passwordHome,
                                      const std::string& organisation, const std::string& name, std::string* why) {
    // An empty or relative value would make the folder depend on where the program was started.
    auto usable = [](const char* dir) { return dir && dir[0] == '/'; };
    std::string base;
    if (usable(xdgDataHome)) {
        base = withSlash(xdgDataHome);
    } else {
        std::string homeDir;
        if (usable(home))
            homeDir = home;
        else if (usable(passwordHome.c_str()))
            homeDir = passwordHome;
        if (homeDir.empty()) {
            // Values starting with '/' were accepted above, so what is left is null, empty or
            // relative: XDG_DATA_HOME unset and HOME "" read as "(not set)" and "(empty)".
            auto state = [](const char* v) -> std::string {
                if (!v) return "not set";
                return v[0] ? "relative" : "empty";
            };
            if (why)
                *why = "neither XDG_DATA_HOME (" + state(xdgDataHome) + ") nor HOME (" + state(home) +
                       ") names a folder, and the password database has no home folder for this user";
            return {};
        }
        base = withSlash(homeDir) + ".local/share/";
    }
    // An empty organisation is left out, as withSlash would turn it into a second '/'. With the
    // home "/home/u", organisation "Org" and name "Game" the result is
    // "/home/u/.local/share/Org/Game/".
    if (!organisation.empty()) base += withSlash(organisation);
    return withSlash(base + name);
}

std::string FileUtils::writablePath() const {
    if (!_writableOverride.empty()) {
        // Recreated if someone removed it while we run; setWritablePath reported failures.
        makeDirs(_writableOverride);
        return _writableOverride;
    }
    // Asked each time so a changed environment (tests, XDG_DATA_HOME) is seen.
    std::string dir, why;
#ifdef __EMSCRIPTEN__
    // The page keeps SDL's folder in IndexedDB (web/pre.js).
    if (char* pref = SDL_GetPrefPath(appInfo().organisation.c_str(), appInfo().name.c_str())) {
        dir = withSlash(pref);
        SDL_free(pref);
    } else {
        why = SDL_GetError();
    }
#else
    std::string passwordHome;
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    // getpwuid_r also returns 0 when the user has no entry, leaving `found` null, so both are
    // checked. The text of pw_dir lies in `buffer`, hence the copy into a string.
    if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
        passwordHome = found->pw_dir;
    dir = userDataFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), passwordHome, appInfo().organisation,
                         appInfo().name, &why);
    if (!dir.empty()) {
        const std::string err = makeDirs(dir);
        // The path is returned even when it cannot be created, and creation is tried again on the
        // next call; only the message is held to one, through the flag shared with the report
        // below.
        if (!err.empty() && !_writableReported) {
            log("cannot create data folder %s (%s)", dir.c_str(), err.c_str());
            _writableReported = true;
        }
    }
#endif
    _writableProblem = why;
    if (dir.empty() && !_writableReported) {
        log("no data folder (%s); progress and settings will not be saved", why.c_str());
        _writableReported = true;
    }
    return dir;
}

std::string FileUtils::writablePathProblem() const {
    // With no override set, this works the folder out again, so the reason fits the environment as
    // it is now.
    writablePath();
    return _writableProblem;
}

bool FileUtils::setWritablePath(const std::string& dir) {
    if (dir.empty()) {
        _writableOverride.clear();
        // Back on the default folder, a problem with it may be logged once more.
        _writableReported = false;
        _writableProblem.clear();
        return true;
    }
    fs::path p(dir);
    if (p.is_relative()) {
        std::error_code ec;
        fs::path cwd = fs::current_path(ec);
        if (!ec) p = cwd / p;
    }
    // Stored before the folder is created and kept if that fails: writablePath goes on returning
    // it and tries to create it each time.
    _writableOverride = withSlash(p.lexically_normal().string());
    std::string err = makeDirs(_writableOverride);
    if (!err.empty()) {
        log("cannot create data folder %s (%s)", _writableOverride.c_str(), err.c_str());
        return false;
    }
    return true;
}

}  // namespace eng
