#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "storage/StoreFormat.h"

namespace eng {

// Persistent typed key-value store (settings, progress). Setters change memory only;
// flush() replaces the file atomically, so a crash leaves the old or the new file.
// The file format is in StoreFormat.h.
//
// Saving writes a temporary file of its own (mkstemp: never an existing file or a link),
// syncs it, renames it over the store and syncs the folder, all under an flock() on
// "<file>.lock", so several copies of the game on one folder save one at a time: the last
// save wins and a reader sees the old or the new file, never a torn one.
//
// Reading takes regular files of at most store::kMaxFileSize bytes. A file that is
// damaged (does not parse, fails its end line, is empty, is no regular file, is too big) is
// moved aside to "<file>.damaged-<unix time>" with one message on stderr, and the store
// starts empty. A file that exists but cannot be read (permissions) is reported once, left
// where it is and never overwritten this run. A failed save is reported once per run.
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

    // Writes every entry; false when the file could not be replaced (the reason on
    // stderr the first time). The values stay in memory either way.
    bool flush();
    // Called after every flush, saved or not (the browser copies its files to lasting
    // storage then). Empty: none.
    void setFlushListener(std::function<void()> listener) { _flushListener = std::move(listener); }

    // While one of these lives, flush() only notes that a save is due; the last one to go
    // saves once. Start-up sets many values, and each setter flushes.
    class FlushBatch {
    public:
        FlushBatch();
        ~FlushBatch();
        FlushBatch(const FlushBatch&) = delete;
        FlushBatch& operator=(const FlushBatch&) = delete;
    };

    // Files written since the program started.
    unsigned long saveCount() const { return _saveCount; }

    // Default: FileUtils::instance().writablePath() + "store.txt", read on first access.
    // Switching drops unsaved values and reads the file; the same path again re-reads it;
    // "" returns to the default.
    void setFilePath(const std::string& path);
    const std::string& filePath() const;

private:
    UserDefault() = default;

    void ensureLoaded() const;
    void load() const;
    // Renames the file out of the way; returns the new name or "" (errno kept).
    std::string moveAside() const;
    // Empty on success, else why the file could not be replaced.
    std::string replaceFile(const std::string& text);
    template <typename T>
    T get(const std::string& key, T def) const;

    mutable std::string _path;
    mutable bool _loaded = false;
    // A damaged file could not be moved aside: do not write over it.
    mutable bool _mustMoveAside = false;
    // The file exists but could not be read: leave it alone.
    mutable bool _unreadable = false;
    bool _saveFailureReported = false;
    int _batchDepth = 0;
    bool _batchedFlush = false;
    unsigned long _saveCount = 0;
    mutable store::Entries _values;
    std::function<void()> _flushListener;
};

}  // namespace eng
