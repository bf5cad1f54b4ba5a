#include "storage/UserDefault.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "base/AppInfo.h"
#include "base/Log.h"
#include "platform/FileUtils.h"

namespace eng {

namespace {

// "<app name>-store 1": the same bytes that stores written before the name came from AppInfo hold.
std::string storeHeader() { return appInfo().name + "-store 1"; }

// Length of the well-formed UTF-8 sequence starting at s[i], 0 if there is none.
size_t utf8Length(const std::string& s, size_t i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    if (c < 0x80) return 1;
    size_t len;
    uint32_t cp;
    if (c >= 0xC2 && c <= 0xDF) { len = 2; cp = c & 0x1F; }
    else if (c >= 0xE0 && c <= 0xEF) { len = 3; cp = c & 0x0F; }
    else if (c >= 0xF0 && c <= 0xF4) { len = 4; cp = c & 0x07; }
    else return 0;
    if (i + len > s.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        unsigned char cc = byte(i + k);
        if ((cc & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (cc & 0x3F);
    }
    if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000)) return 0;  // overlong
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

std::string escape(const std::string& s) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        switch (c) {
            case '\\': out += "\\\\"; ++i; continue;
            case ' ': out += "\\s"; ++i; continue;
            case '\t': out += "\\t"; ++i; continue;
            case '\n': out += "\\n"; ++i; continue;
            case '\r': out += "\\r"; ++i; continue;
            default: break;
        }
        size_t len = utf8Length(s, i);
        if (c < 0x20 || c == 0x7F || len == 0) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
            ++i;
        } else {
            out.append(s, i, len);
            i += len;
        }
    }
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// False on a bad escape. The text holds no raw control or non-UTF-8 bytes (checked per line).
bool unescape(const std::string& s, std::string& out) {
    out.clear();
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') { out += s[i]; continue; }
        if (++i == s.size()) return false;
        switch (s[i]) {
            case '\\': out += '\\'; break;
            case 's': out += ' '; break;
            case 't': out += '\t'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 'x': {
                if (i + 2 >= s.size()) return false;
                int hi = hexDigit(s[i + 1]), lo = hexDigit(s[i + 2]);
                if (hi < 0 || lo < 0) return false;
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                break;
            }
            default: return false;
        }
    }
    return true;
}

bool parseInt(const std::string& s, int32_t& v, bool& outOfRange) {
    outOfRange = false;
    size_t i = 0;
    bool neg = false;
    if (i < s.size() && s[i] == '-') { neg = true; ++i; }
    if (i == s.size()) return false;
    long long n = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        if (n <= (long long)INT32_MAX + 1) n = n * 10 + (s[i] - '0');
    }
    if (neg) n = -n;
    if (n < INT32_MIN || n > INT32_MAX) { outOfRange = true; return false; }
    v = static_cast<int32_t>(n);
    return true;
}

// Empty on success, else "line N: problem".
std::string parse(const std::string& data, std::map<std::string, std::variant<bool, int32_t, std::string>>& out) {
    if (data.empty()) return {};
    size_t pos = 0;
    int lineNo = 0;
    while (pos < data.size()) {
        ++lineNo;
        size_t nl = data.find('\n', pos);
        std::string where = "line " + std::to_string(lineNo) + ": ";
        // We always end the file with a newline: without one the file was cut short.
        if (nl == std::string::npos) return where + "truncated line";
        std::string line = data.substr(pos, nl - pos);
        pos = nl + 1;
        for (size_t i = 0; i < line.size();) {
            unsigned char c = static_cast<unsigned char>(line[i]);
            size_t len = utf8Length(line, i);
            if (c < 0x20 || c == 0x7F || len == 0) return where + "unreadable bytes";
            i += len;
        }
        if (lineNo == 1) {
            if (line != storeHeader()) return where + "not a " + storeHeader() + " header";
            continue;
        }
        size_t sep = line.find(' ', 2);
        if (line.size() < 2 || line[1] != ' ' || sep == std::string::npos ||
            line.find(' ', sep + 1) != std::string::npos)
            return where + "bad entry";
        std::string key, text;
        if (!unescape(line.substr(2, sep - 2), key) || !unescape(line.substr(sep + 1), text))
            return where + "invalid escape";
        if (out.count(key)) return where + "duplicate key";
        switch (line[0]) {
            case 'b':
                if (text == "true") out[key] = true;
                else if (text == "false") out[key] = false;
                else return where + "bad bool";
                break;
            case 'i': {
                int32_t v = 0;
                bool range = false;
                if (!parseInt(text, v, range)) return where + (range ? "int out of range" : "bad int");
                out[key] = v;
                break;
            }
            case 's': out[key] = std::move(text); break;
            default: return where + "bad entry";
        }
    }
    return {};
}

bool readAll(const std::string& path, std::string& out, int& err) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) { err = errno; return false; }
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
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

}  // namespace

UserDefault& UserDefault::instance() {
    static UserDefault store;
    return store;
}

const std::string& UserDefault::filePath() const {
    // Resolved late so a --data-dir given at start-up is honoured.
    if (path_.empty()) path_ = FileUtils::instance().writablePath() + "store.txt";
    return path_;
}

void UserDefault::setFilePath(const std::string& path) {
    path_ = path;
    load();
}

void UserDefault::ensureLoaded() const {
    if (!loaded_) load();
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
    values_.clear();
    loaded_ = true;
    mustMoveAside_ = false;
    const std::string& path = filePath();

    std::string data, problem;
    int err = 0;
    if (!readAll(path, data, err)) {
        if (err == ENOENT || err == ENOTDIR) return;  // no store yet
        problem = std::string("cannot read it: ") + std::strerror(err);
    } else {
        problem = parse(data, values_);
    }
    if (problem.empty()) return;

    values_.clear();
    std::string backup = moveAside();
    if (!backup.empty()) {
        log("store %s is damaged (%s); kept as %s; starting from defaults", path.c_str(), problem.c_str(),
            backup.c_str());
    } else {
        mustMoveAside_ = true;
        log("store %s is damaged (%s) and cannot be moved aside (%s); starting from defaults; it will not "
            "be overwritten",
            path.c_str(), problem.c_str(), std::strerror(errno));
    }
}

template <typename T>
T UserDefault::get(const std::string& key, T def) const {
    ensureLoaded();
    auto it = values_.find(key);
    if (it == values_.end()) return def;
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
    values_[key] = v;
}

void UserDefault::setInt(const std::string& key, int32_t v) {
    ensureLoaded();
    values_[key] = v;
}

void UserDefault::setString(const std::string& key, const std::string& v) {
    ensureLoaded();
    values_[key] = v;
}

bool UserDefault::hasKey(const std::string& key) const {
    ensureLoaded();
    return values_.count(key) != 0;
}

void UserDefault::removeKey(const std::string& key) {
    ensureLoaded();
    values_.erase(key);
}

bool UserDefault::flush() {
    struct Notify {
        const std::function<void()>& listener;
        ~Notify() { if (listener) listener(); }
    } notify{flushListener_};  // on every way out, after the file is closed
    ensureLoaded();
    const std::string& path = filePath();
    if (mustMoveAside_) {
        std::string backup = moveAside();
        if (backup.empty()) {
            log("cannot save store %s: the damaged file there still cannot be moved aside (%s)", path.c_str(),
                std::strerror(errno));
            return false;
        }
        mustMoveAside_ = false;
        log("damaged store %s kept as %s", path.c_str(), backup.c_str());
    }

    std::string text = storeHeader();
    text += '\n';
    for (const auto& [key, value] : values_) {
        char type = 's';
        std::string body;
        if (const bool* b = std::get_if<bool>(&value)) { type = 'b'; body = *b ? "true" : "false"; }
        else if (const int32_t* i = std::get_if<int32_t>(&value)) { type = 'i'; body = std::to_string(*i); }
        else body = escape(std::get<std::string>(value));
        text += type;
        text += ' ';
        text += escape(key);
        text += ' ';
        text += body;
        text += '\n';
    }

    std::string tmp = path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        log("cannot save store %s (creating %s: %s)", path.c_str(), tmp.c_str(), std::strerror(errno));
        return false;
    }
    const char* step = nullptr;
    if (!writeAll(fd, text)) step = "writing";
    else if (::fsync(fd) != 0) step = "syncing";
    int err = errno;
    if (::close(fd) != 0 && !step) { step = "closing"; err = errno; }
    if (!step && ::rename(tmp.c_str(), path.c_str()) != 0) { step = "renaming"; err = errno; }
    if (step) {
        ::unlink(tmp.c_str());
        log("cannot save store %s (%s %s: %s)", path.c_str(), step, tmp.c_str(), std::strerror(err));
        return false;
    }
    // Makes the rename itself durable; losing it only costs the newest values.
    int dir = ::open(dirOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace eng
