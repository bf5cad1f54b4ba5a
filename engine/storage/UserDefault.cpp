#include "storage/UserDefault.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <thread>

#include "base/Log.h"
#include "platform/FileUtils.h"

namespace eng {

namespace {

std::string errorText(int err) { return std::strerror(err); }

bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string dirOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The store's folder again, when someone removed it while we run.
void makeFolderOf(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(dirOf(path), ec);
}

// A save holds the lock for milliseconds, several copies saving at once for a few times that.
// A wait that runs out leaves the changes pending; once one has, the next tries only look
// briefly, so a copy stopped while holding the lock (a debugger, Ctrl-Z) does not freeze us
// at every save. The last try before exit waits longest.
constexpr double kLockWait = 1.0;
constexpr double kLockRetryWait = 0.1;
constexpr double kExitLockWait = 3.0;
// While the store keeps changing, the copy holding the lock is not stuck: waits stretch up to
// this.
constexpr double kLockMostWait = 10.0;

// A save writes its temporary file in milliseconds; one this old was left by a save that a
// crash or a kill cut short. Younger ones may belong to a save in progress of an older
// version of the program, which wrote without the lock when it tired of waiting.
constexpr time_t kStaleTemporaryAge = 60;

// Temporary files of interrupted saves. Called under the lock.
void removeStaleTemporaries(const std::string& path) {
    const std::string dir = dirOf(path);
    const std::string prefix = baseOf(path) + ".tmp";
    const std::string lockPrefix = baseOf(path) + ".lock.new-";
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        // "<store>.tmp" is the fixed name earlier versions used, "<store>.tmp-XXXXXX" ours, and
        // "<store>.lock.new-XXXXXX" a lock file being put in place of one we could not use.
        const bool ours = name == prefix ||
                          (name.size() == prefix.size() + 7 && name.compare(0, prefix.size() + 1, prefix + "-") == 0) ||
                          (name.size() == lockPrefix.size() + 6 && name.compare(0, lockPrefix.size(), lockPrefix) == 0);
        if (!ours) continue;
        const std::string file = dir + "/" + name;
        struct stat st {};
        if (::lstat(file.c_str(), &st) != 0) continue;
        // The fixed name and anything but a regular file (a planted link) are never a save of
        // ours in progress.
        const bool mayBeInUse = name != prefix && S_ISREG(st.st_mode);
        if (mayBeInUse && std::time(nullptr) - st.st_mtime < kStaleTemporaryAge) continue;
        ::unlink(file.c_str());  // a link goes, not what it points to
    }
    ::closedir(d);
}

// The flock on "<store>.lock" while it lives.
class Lock {
public:
    Lock() = default;
    ~Lock() {
        if (_fd >= 0) ::close(_fd);
    }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

    enum class Result { Taken, Busy, Failed };

    // Waits up to `wait` seconds, longer while the store at `storePath` keeps changing (other
    // copies take turns saving, and this one has not had its turn yet) but never past
    // kLockMostWait. notes: what was done about a lock file we could not use, to report.
    Result take(const std::string& storePath, double wait, std::string& problem, std::string& notes) {
        const std::string lockPath = storePath + ".lock";
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        auto deadline = start + std::chrono::duration<double>(wait);
        const auto latest = start + std::chrono::duration<double>(std::max(wait, kLockMostWait));
        auto nextLook = start;
        StoreState seen = stateOf(storePath);
        for (int reopen = 0; reopen < 20; ++reopen) {
            _fd = open(lockPath, problem, notes);
            if (_fd < 0) return Result::Failed;
            for (;;) {
                if (::flock(_fd, LOCK_EX | LOCK_NB) == 0) break;
                const int err = errno;
                if (err != EWOULDBLOCK && err != EINTR) {
                    // No locks on this file system: saving unlocked is all there is.
                    notes += "the file system of " + lockPath + " has no locks (" + errorText(err) + ")";
                    return Result::Taken;
                }
                const auto now = Clock::now();
                if (wait > 0 && now >= nextLook) {
                    nextLook = now + std::chrono::milliseconds(20);
                    const StoreState state = stateOf(storePath);
                    if (!(state == seen))
                        deadline = std::min(latest, std::max(deadline, now + std::chrono::duration<double>(wait)));
                    seen = state;
                }
                if (now >= deadline) return Result::Busy;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            // Someone may have put a new lock file in place of the one we opened: the lock is
            // only ours if the name still leads to what we locked.
            struct stat held {
            }, named{};
            if (::fstat(_fd, &held) == 0 && ::lstat(lockPath.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
                held.st_ino == named.st_ino)
                return Result::Taken;
            ::close(_fd);
            _fd = -1;
        }
        problem = "the lock file " + lockPath + " keeps being replaced";
        return Result::Failed;
    }

private:
    struct StoreState {
        long long ino = 0, size = -1, sec = 0, nsec = 0;
        bool operator==(const StoreState& o) const {
            return ino == o.ino && size == o.size && sec == o.sec && nsec == o.nsec;
        }
    };
    static StoreState stateOf(const std::string& path) {
        struct stat st;
        if (::stat(path.c_str(), &st) != 0) return {};
        return {static_cast<long long>(st.st_ino), static_cast<long long>(st.st_size),
                static_cast<long long>(st.st_mtim.tv_sec), static_cast<long long>(st.st_mtim.tv_nsec)};
    }

    // Read-only is all flock needs, so a lock file of root's left by a run with sudo still
    // works, and so does a folder at the name. A link there, or a file we may not even read,
    // is replaced by a new file (the folder is ours): whoever still locks the old one finds
    // out by the check in take().
    static int open(const std::string& lockPath, std::string& problem, std::string& notes) {
        const int flags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK;
        for (int attempt = 0; attempt < 3; ++attempt) {
            int fd = ::open(lockPath.c_str(), flags | O_CREAT, 0644);
            if (fd >= 0) return fd;
            int err = errno;
            if (err == EISDIR) {
                fd = ::open(lockPath.c_str(), flags | O_DIRECTORY);
                if (fd >= 0) return fd;
                err = errno;
            }
            if (err == ENOENT) {  // the folder is gone
                makeFolderOf(lockPath);
                continue;
            }
            if (err != ELOOP && err != EACCES) {
                problem = "opening " + lockPath + ": " + errorText(err);
                return -1;
            }
            std::string fresh = lockPath + ".new-XXXXXX";
            const int made = ::mkstemp(fresh.data());
            if (made < 0) {
                problem = "opening " + lockPath + ": " + errorText(err) + "; cannot make another: " + errorText(errno);
                return -1;
            }
            ::fchmod(made, 0644);
            ::close(made);
            if (::rename(fresh.c_str(), lockPath.c_str()) != 0) {
                const int renameErr = errno;
                ::unlink(fresh.c_str());
                problem =
                    "opening " + lockPath + ": " + errorText(err) + "; cannot replace it: " + errorText(renameErr);
                return -1;
            }
            notes += "the lock file " + lockPath + " could not be opened (" + errorText(err) + "); replaced it";
        }
        problem = "opening " + lockPath + ": it keeps changing";
        return -1;
    }

    int _fd = -1;
};

// Renames without ever replacing what is at `to`: 0, EEXIST when something is there, or
// another errno.
int renameNoReplace(const std::string& from, const std::string& to) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return 0;
    }
    if (errno == EEXIST) return EEXIST;
    // No hard link here (a folder, a file system without them). Under the lock no other copy
    // makes these names, so looking first is enough.
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

UserDefault& UserDefault::instance() {
    static UserDefault store;
    return store;
}

const std::string& UserDefault::filePath() const {
    // Resolved late so a --data-dir given at start-up is honoured.
    if (_path.empty()) {
        const std::string dir = FileUtils::instance().writablePath();
        if (!dir.empty()) _path = dir + "store.txt";
    }
    return _path;
}

std::string UserDefault::pathProblem() const {
    const std::string& path = filePath();
    if (path.empty()) return "no data folder (" + FileUtils::instance().writablePathProblem() + ")";
    if (path.size() + kLongestSuffix >= PATH_MAX)
        return "the store's path " + path.substr(0, 60) + "... is " + std::to_string(path.size()) +
               " bytes long; the files saved beside it need it shorter than " +
               std::to_string(PATH_MAX - kLongestSuffix) + " bytes";
    if (baseOf(path).size() + kLongestSuffix > NAME_MAX)
        return "the store's file name " + baseOf(path) + " is too long";
    return {};
}

void UserDefault::setFilePath(const std::string& path) {
    _path = path;
    _lockBusyReported = false;
    _failedSaves = 0;
    load();
}

void UserDefault::ensureLoaded() const {
    if (!_loaded) load();
}

UserDefault::Read UserDefault::readFile() const {
    Read r;
    const std::string& path = filePath();
    if (path.empty()) return r;
    auto damaged = [&](std::string problem) {
        r.kind = Read::Kind::Damaged;
        r.problem = std::move(problem);
        return r;
    };
    auto unreadable = [&](int err) {
        r.kind = Read::Kind::Unreadable;
        r.problem = errorText(err);
        return r;
    };
    struct stat st;
    // stat, not open, decides first: opening a device or a FIFO can block or act.
    if (::stat(path.c_str(), &st) != 0) {
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR) return r;
        return unreadable(err);
    }
    r.id = {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
    if (!S_ISREG(st.st_mode)) return damaged("not a regular file");
    if (static_cast<unsigned long long>(st.st_size) > store::kMaxFileSize) return damaged("larger than 1 MiB");
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT) return r;  // gone since the stat
        return unreadable(err);
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // The name may have been swapped for something else since the stat.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return damaged("not a regular file");
    r.id = {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return unreadable(errno);
        }
        if (n == 0) break;
        if (r.bytes.size() + static_cast<size_t>(n) > store::kMaxFileSize) return damaged("larger than 1 MiB");
        r.bytes.append(buf, static_cast<size_t>(n));
    }
    std::string problem = store::parse(r.bytes, r.entries);
    if (!problem.empty()) {
        r.entries.clear();
        return damaged(std::move(problem));
    }
    r.kind = Read::Kind::Good;
    return r;
}

std::string UserDefault::moveAside(const FileId& id, std::string& why) const {
    why.clear();
    const std::string& path = filePath();
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return {};
    if (!(FileId{static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)} == id))
        return {};
    const std::string base = path + ".damaged-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    for (int n = 1; n < 1000; ++n) {
        const std::string backup = n == 1 ? base : base + "-" + std::to_string(n);
        const int err = renameNoReplace(path, backup);
        if (err == 0) return backup;
        if (err != EEXIST) {
            why = errorText(err);
            return {};
        }
    }
    why = "too many damaged files kept already";
    return {};
}

void UserDefault::load() const {
    _values.clear();
    _changed.clear();
    _loaded = true;
    _mustMoveAside = false;
    _failureReported = false;
    const std::string& path = filePath();
    Read r = readFile();
    auto unreadable = [&](const Read& read) {
        log("store %s cannot be read (%s); it is left as it is and will not be overwritten; starting from defaults",
            path.c_str(), read.problem.c_str());
        _failureReported = true;  // a save fails for the same reason: said once is enough
    };
    switch (r.kind) {
        case Read::Kind::Missing: return;  // no store yet
        case Read::Kind::Unreadable: unreadable(r); return;
        case Read::Kind::Good: _values = std::move(r.entries); return;
        case Read::Kind::Damaged: break;
    }
    step("damaged");
    // Another copy may be looking at the same damaged file, or have put a good store there
    // meanwhile: the file is moved aside under the lock, and only if it is still this one.
    Lock lock;
    std::string problem, notes;
    if (lock.take(path, kLockWait, problem, notes) == Lock::Result::Taken) {
        if (!notes.empty()) log("%s", notes.c_str());
        step("locked");
        Read again = readFile();
        switch (again.kind) {
            case Read::Kind::Missing: return;  // someone else moved it
            case Read::Kind::Unreadable: unreadable(again); return;
            case Read::Kind::Good: _values = std::move(again.entries); return;
            case Read::Kind::Damaged: break;
        }
        std::string why;
        const std::string backup = moveAside(again.id, why);
        if (!backup.empty()) {
            log("store %s is damaged (%s); kept as %s; starting from defaults", path.c_str(), again.problem.c_str(),
                backup.c_str());
            return;
        }
        _mustMoveAside = true;
        log("store %s is damaged (%s) and cannot be moved aside (%s); starting from defaults; it will not be "
            "overwritten",
            path.c_str(), again.problem.c_str(), why.c_str());
        return;
    }
    _mustMoveAside = true;
    log("store %s is damaged (%s); starting from defaults; it will be moved aside at the next save (%s)", path.c_str(),
        r.problem.c_str(), problem.empty() ? "another copy holds its lock" : problem.c_str());
}

template <typename T>
T UserDefault::get(const std::string& key, T def) const {
    ensureLoaded();
    auto it = _values.find(key);
    if (it == _values.end()) return def;
    if (const T* v = std::get_if<T>(&it->second)) return *v;
    return def;
}

bool UserDefault::getBool(const std::string& key, bool def) const { return get<bool>(key, def); }
int32_t UserDefault::getInt(const std::string& key, int32_t def) const { return get<int32_t>(key, def); }
std::string UserDefault::getString(const std::string& key, const std::string& def) const {
    return get<std::string>(key, def);
}

template <typename T>
void UserDefault::set(const std::string& key, T v) {
    ensureLoaded();
    auto it = _values.find(key);
    // Writing back what was read changes nothing, so it cannot undo another copy's change.
    if (it != _values.end() && it->second == store::Value(v)) return;
    _values[key] = std::move(v);
    _changed.insert(key);
}

void UserDefault::setBool(const std::string& key, bool v) { set<bool>(key, v); }
void UserDefault::setInt(const std::string& key, int32_t v) { set<int32_t>(key, v); }
void UserDefault::setString(const std::string& key, const std::string& v) { set<std::string>(key, v); }

bool UserDefault::hasKey(const std::string& key) const {
    ensureLoaded();
    return _values.count(key) != 0;
}

void UserDefault::removeKey(const std::string& key) {
    ensureLoaded();
    if (_values.erase(key) != 0) _changed.insert(key);
}

void UserDefault::setKeyMerge(const std::string& key, KeyMerge merge) {
    if (merge)
        _keyMerges[key] = std::move(merge);
    else
        _keyMerges.erase(key);
}

store::Value UserDefault::keepLargerInt(const store::Value& saved, const store::Value& mine) {
    const int32_t* a = std::get_if<int32_t>(&saved);
    const int32_t* b = std::get_if<int32_t>(&mine);
    return a && b && *a > *b ? saved : mine;
}

void UserDefault::setStoreMerge(const std::string& name, StoreMerge merge) {
    if (merge)
        _storeMerges[name] = std::move(merge);
    else
        _storeMerges.erase(name);
}

bool UserDefault::hasUnsavedChanges() const { return !_changed.empty() || _mustMoveAside; }

UserDefault::FlushBatch::FlushBatch() { ++UserDefault::instance()._batchDepth; }

UserDefault::FlushBatch::~FlushBatch() {
    UserDefault& store = UserDefault::instance();
    if (--store._batchDepth == 0 && store._batchedFlush) {
        store._batchedFlush = false;
        store.flush();
    }
}

bool UserDefault::flush() {
    ensureLoaded();
    if (_batchDepth > 0) {
        _batchedFlush = true;
        return true;
    }
    const Saved saved = save(_lockBusyReported ? kLockRetryWait : kLockWait);
    if (_flushListener) _flushListener();  // after the file is closed, saved or not
    return saved == Saved::Yes;
}

void UserDefault::retryPending() {
    if (!_loaded || _batchDepth > 0 || !hasUnsavedChanges()) return;
    if (save(0) == Saved::Yes && _flushListener) _flushListener();
}

bool UserDefault::saveBeforeExit() {
    if (!_loaded) return _failedSaves == 0;
    if (hasUnsavedChanges()) {
        if (save(kExitLockWait) == Saved::LockBusy) ++_failedSaves;
        if (_flushListener) _flushListener();
        if (hasUnsavedChanges())
            log("store %s: changes of this run could not be saved (%s)", _path.empty() ? "(none)" : _path.c_str(),
                _lockBusyReported ? "another copy holds its lock" : "see above");
    }
    return _failedSaves == 0 && !hasUnsavedChanges();
}

UserDefault::Saved UserDefault::fail(const std::string& problem) {
    ++_failedSaves;
    // A folder we may not write fails every save: once until a save works again is enough.
    if (!_failureReported) {
        if (_path.empty())
            log("cannot save progress or settings: %s", problem.c_str());
        else
            log("cannot save store %s: %s", _path.c_str(), problem.c_str());
    }
    _failureReported = true;
    return Saved::Failed;
}

UserDefault::Saved UserDefault::save(double lockWait) {
    const std::string& path = filePath();
    if (path.empty()) return fail(pathProblem());
    const bool nothingToSave = !hasUnsavedChanges();
    Lock lock;
    std::string problem, notes;
    switch (lock.take(path, nothingToSave ? 0 : lockWait, problem, notes)) {
        case Lock::Result::Taken: break;
        case Lock::Result::Busy:
            if (nothingToSave) return Saved::Yes;
            if (!_lockBusyReported)
                log("store %s is being saved by another copy that holds its lock; the changes are kept and saved "
                    "once it is free",
                    path.c_str());
            _lockBusyReported = true;
            return Saved::LockBusy;
        case Lock::Result::Failed: return fail(problem);
    }
    if (!notes.empty()) log("%s", notes.c_str());
    step("locked");
    removeStaleTemporaries(path);

    Read disk = readFile();
    store::Entries toWrite;
    switch (disk.kind) {
        case Read::Kind::Unreadable: return fail("it cannot be read (" + disk.problem + "); it is left as it is");
        case Read::Kind::Damaged: {
            std::string why;
            const std::string backup = moveAside(disk.id, why);
            if (backup.empty())
                return fail("the damaged file there cannot be moved aside (" + (why.empty() ? "it changed" : why) +
                            ")");
            log("damaged store %s (%s) kept as %s", path.c_str(), disk.problem.c_str(), backup.c_str());
            toWrite = _values;
            break;
        }
        case Read::Kind::Missing: toWrite = _values; break;
        case Read::Kind::Good:
            toWrite = disk.entries;
            for (const std::string& key : _changed) {
                const auto mine = _values.find(key);
                if (mine == _values.end()) {
                    toWrite.erase(key);
                    continue;
                }
                const auto saved = disk.entries.find(key);
                const auto rule = _keyMerges.find(key);
                toWrite[key] = saved != disk.entries.end() && rule != _keyMerges.end()
                                   ? rule->second(saved->second, mine->second)
                                   : mine->second;
            }
            break;
    }
    _mustMoveAside = false;
    const store::Entries none;
    for (const auto& [name, rule] : _storeMerges) rule(disk.kind == Read::Kind::Good ? disk.entries : none, toWrite);

    const std::string text = store::format(toWrite);
    if (disk.kind != Read::Kind::Good || text != disk.bytes) {
        problem = replaceFile(text);
        if (!problem.empty()) return fail(problem);
        ++_saveCount;
    }
    if (toWrite != _values) ++_generation;
    _values = std::move(toWrite);
    _changed.clear();
    _failureReported = false;
    _lockBusyReported = false;
    return Saved::Yes;
}

std::string UserDefault::replaceFile(const std::string& text) {
    const std::string& path = filePath();
    std::string tmp = path + ".tmp-XXXXXX";
    // mkstemp creates with O_EXCL: never an existing file, never through a link.
    int fd = ::mkstemp(tmp.data());
    if (fd < 0 && errno == ENOENT) {  // the folder went since the lock was taken
        makeFolderOf(path);
        tmp = path + ".tmp-XXXXXX";
        fd = ::mkstemp(tmp.data());
    }
    if (fd < 0) return "creating " + path + ".tmp-XXXXXX: " + errorText(errno);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    const char* step = nullptr;
    if (!writeAll(fd, text))
        step = "writing";
    else if (::fsync(fd) != 0)
        step = "syncing";
    int err = errno;
    if (::close(fd) != 0 && !step) {
        step = "closing";
        err = errno;
    }
    if (!step && ::rename(tmp.c_str(), path.c_str()) != 0) {
        step = "renaming";
        err = errno;
    }
    if (step) {
        ::unlink(tmp.c_str());
        return std::string(step) + " " + tmp + ": " + errorText(err);
    }
    // Makes the rename itself durable; losing it only costs the newest values.
    const int dir = ::open(dirOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

}  // namespace eng
