#include "storage/UserDefault.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "base/Log.h"
#include "platform/FileUtils.h"

namespace eng {

namespace {

std::string errorText(int err) { return std::strerror(err); }

// Reads a regular file of at most store::kMaxFileSize bytes. Returns "" and fills out, or
// why not; unreadable is set when the file is there but we may not read it (the reason is
// then the system's error text).
std::string readStore(const std::string& path, std::string& out, bool& missing, bool& unreadable) {
    missing = unreadable = false;
    struct stat st;
    // stat, not open, decides first: opening a device or a FIFO can block or act.
    if (::stat(path.c_str(), &st) != 0) {
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR) {
            missing = true;
            return {};
        }
        unreadable = true;
        return errorText(err);
    }
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    if (static_cast<unsigned long long>(st.st_size) > store::kMaxFileSize) return "larger than 1 MiB";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT) {
            missing = true;
            return {};
        }  // gone since the stat
        unreadable = true;
        return errorText(err);
    }
    std::string problem;
    // The name may have been swapped for something else since the stat.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) problem = "not a regular file";
    char buf[65536];
    while (problem.empty()) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            unreadable = true;
            problem = errorText(errno);
        } else if (n == 0) {
            break;
        } else if (out.size() + static_cast<size_t>(n) > store::kMaxFileSize) {
            problem = "larger than 1 MiB";
        } else {
            out.append(buf, static_cast<size_t>(n));
        }
    }
    ::close(fd);
    return problem;
}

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

// A save writes its temporary file in milliseconds; one this old was left by a save that a
// crash or a kill cut short. Younger ones may belong to a copy that gave up waiting for the
// lock and is writing without it.
constexpr time_t kStaleTemporaryAge = 60;

// Temporary files of interrupted saves. Called under the lock.
void removeStaleTemporaries(const std::string& path) {
    const std::string dir = dirOf(path);
    const std::string prefix = baseOf(path) + ".tmp";
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        // "<store>.tmp" is the fixed name earlier versions used, "<store>.tmp-XXXXXX" ours.
        const bool ours = name == prefix ||
                          (name.size() == prefix.size() + 7 && name.compare(0, prefix.size() + 1, prefix + "-") == 0);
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

}  // namespace

UserDefault& UserDefault::instance() {
    static UserDefault store;
    return store;
}

const std::string& UserDefault::filePath() const {
    // Resolved late so a --data-dir given at start-up is honoured.
    if (_path.empty()) _path = FileUtils::instance().writablePath() + "store.txt";
    return _path;
}

void UserDefault::setFilePath(const std::string& path) {
    _path = path;
    _saveFailureReported = false;
    load();
}

void UserDefault::ensureLoaded() const {
    if (!_loaded) load();
}

std::string UserDefault::moveAside() const {
    const std::string& path = filePath();
    std::string base = path + ".damaged-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::string backup = base;
    struct stat st;
    // rename() would replace an older backup from the same second.
    for (int n = 2; ::lstat(backup.c_str(), &st) == 0; ++n) backup = base + "-" + std::to_string(n);
    if (::rename(path.c_str(), backup.c_str()) != 0) return {};
    return backup;
}

void UserDefault::load() const {
    _values.clear();
    _loaded = true;
    _mustMoveAside = false;
    _unreadable = false;
    const std::string& path = filePath();

    std::string data;
    bool missing = false, unreadable = false;
    std::string problem = readStore(path, data, missing, unreadable);
    if (missing) return;  // no store yet
    if (unreadable) {
        _unreadable = true;
        log("store %s cannot be read (%s); it is left as it is and will not be overwritten; starting from defaults",
            path.c_str(), problem.c_str());
        return;
    }
    if (problem.empty()) problem = store::parse(data, _values);
    if (problem.empty()) return;

    _values.clear();
    std::string backup = moveAside();
    if (!backup.empty()) {
        log("store %s is damaged (%s); kept as %s; starting from defaults", path.c_str(), problem.c_str(),
            backup.c_str());
    } else {
        _mustMoveAside = true;
        log("store %s is damaged (%s) and cannot be moved aside (%s); starting from defaults; it will not "
            "be overwritten",
            path.c_str(), problem.c_str(), std::strerror(errno));
    }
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

void UserDefault::setBool(const std::string& key, bool v) {
    ensureLoaded();
    _values[key] = v;
}

void UserDefault::setInt(const std::string& key, int32_t v) {
    ensureLoaded();
    _values[key] = v;
}

void UserDefault::setString(const std::string& key, const std::string& v) {
    ensureLoaded();
    _values[key] = v;
}

bool UserDefault::hasKey(const std::string& key) const {
    ensureLoaded();
    return _values.count(key) != 0;
}

void UserDefault::removeKey(const std::string& key) {
    ensureLoaded();
    _values.erase(key);
}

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
    struct Notify {
        const std::function<void()>& listener;
        ~Notify() {
            if (listener) listener();
        }
    } notify{_flushListener};  // on every way out of a save, after the file is closed
    const std::string& path = filePath();
    if (_unreadable) return false;  // said so when loading
    std::string problem;
    if (_mustMoveAside) {
        std::string backup = moveAside();
        if (backup.empty()) {
            problem = "the damaged file there still cannot be moved aside (" + errorText(errno) + ")";
        } else {
            _mustMoveAside = false;
            log("damaged store %s kept as %s", path.c_str(), backup.c_str());
        }
    }
    if (problem.empty()) problem = replaceFile(store::format(_values));
    if (!problem.empty()) {
        // A read-only folder fails every save; once is enough to know.
        if (!_saveFailureReported) log("cannot save store %s: %s", path.c_str(), problem.c_str());
        _saveFailureReported = true;
        return false;
    }
    ++_saveCount;
    return true;
}

std::string UserDefault::replaceFile(const std::string& text) {
    const std::string& path = filePath();
    const std::string lockPath = path + ".lock";
    // O_NOFOLLOW: a link planted at the lock's name must not make us create its target.
    const int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (lock < 0) return "opening " + lockPath + ": " + errorText(errno);
    // A save holds the lock for microseconds; a copy stopped while holding it (a debugger,
    // Ctrl-Z) must not freeze this one, so the wait is bounded. Without the lock the unique
    // names still keep saves whole, but another copy's temporary file may be in use.
    bool locked = false;
    for (int tries = 0; tries < 200 && !locked; ++tries) {
        if (::flock(lock, LOCK_EX | LOCK_NB) == 0)
            locked = true;
        else if (errno == EWOULDBLOCK || errno == EINTR)
            ::usleep(10000);
        else
            break;  // no locking on this file system
    }
    if (locked) removeStaleTemporaries(path);

    std::string tmp = path + ".tmp-XXXXXX";
    // mkstemp creates with O_EXCL: never an existing file, never through a link.
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) {
        const int err = errno;
        ::close(lock);
        return "creating " + path + ".tmp-XXXXXX: " + errorText(err);
    }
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
        ::close(lock);
        return std::string(step) + " " + tmp + ": " + errorText(err);
    }
    // Makes the rename itself durable; losing it only costs the newest values.
    const int dir = ::open(dirOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    ::close(lock);
    return {};
}

}  // namespace eng
