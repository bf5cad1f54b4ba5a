#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <variant>

namespace eng {

// Persistent typed key-value store (settings, progress). Setters change memory only;
// flush() replaces the file atomically, so a crash leaves the old or the new file.
//
// File format, one entry per line after the header line "<app name>-store 1":
//   <type> <key> <value>      type: b (true/false), i (int32), s (string)
// Keys and values escape backslash, space, tab, newline and CR as \\ \s \t \n \r and
// other control or non-UTF-8 bytes as \xHH, so any byte string round-trips.
//
// A file that does not parse is moved aside to "<file>.damaged-<unix time>" with one
// message on stderr, and the store starts empty.
class UserDefault {
public:
    static UserDefault& instance();

    bool getBool(const std::string& key, bool def) const;
    void setBool(const std::string& key, bool v);
    int32_t getInt(const std::string& key, int32_t def) const;
    void setInt(const std::string& key, int32_t v);
    std::string getString(const std::string& key, const std::string& def) const;
    void setString(const std::string& key, const std::string& v);

    bool hasKey(const std::string& key) const;
    void removeKey(const std::string& key);

    // Writes every entry; false (with the reason on stderr) when the file could not be
    // replaced. The values stay in memory either way.
    bool flush();
    // Called after every flush, saved or not (the browser copies its files to lasting
    // storage then). Empty: none.
    void setFlushListener(std::function<void()> listener) { flushListener_ = std::move(listener); }

    // Default: FileUtils::instance().writablePath() + "store.txt", read on first access.
    // Switching drops unsaved values and reads the file; the same path again re-reads it;
    // "" returns to the default.
    void setFilePath(const std::string& path);
    const std::string& filePath() const;

private:
    UserDefault() = default;
    using Value = std::variant<bool, int32_t, std::string>;

    void ensureLoaded() const;
    void load() const;
    // Renames the file out of the way; returns the new name or "" (errno kept).
    std::string moveAside() const;
    template <typename T>
    T get(const std::string& key, T def) const;

    mutable std::string path_;
    mutable bool loaded_ = false;
    // A damaged file could not be moved aside: do not write over it.
    mutable bool mustMoveAside_ = false;
    mutable std::map<std::string, Value> values_;
    std::function<void()> flushListener_;
};

}  // namespace eng
