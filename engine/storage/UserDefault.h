#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "storage/StoreFormat.h"

namespace eng {

// Persistent typed key-value store (settings, progress). Setters change memory only;
// flush() saves, replacing the file atomically, so a crash leaves the old or the new file.
// The file format is in StoreFormat.h.
//
// Several copies of a program may share one file (two windows, a window and a test). A save
// takes an flock() on "<file>.lock", re-reads the file, applies only the keys this copy
// changed since it last read or wrote it (through the merge rules below where the program set
// some) and writes a temporary file of its own (mkstemp: never an existing file or a link),
// syncs it, renames it over the store and syncs the folder. Nothing is ever written without
// the lock: a copy that cannot take it within its wait keeps its changes pending, says so once,
// and saves them at the next flush, at retryPending() or at saveBeforeExit().
//
// Reading takes regular files of at most store::kMaxFileSize bytes. A file that is damaged
// (does not parse, fails its end line, is empty, is no regular file, is too big) is moved
// aside under the lock, only while it is still the file that was read, to
// "<file>.damaged-<unix time>[-N]", a name never replaced; the store then starts empty. A
// file that exists but cannot be read (permissions) is reported, left where it is and never
// overwritten. Every failed save after a good one is reported on stderr.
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

    // Saves this copy's changes; false when they are not in the file (the reason on stderr,
    // once until a save succeeds again). The values stay in memory either way, and changes
    // not saved stay pending for the next try.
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

    // How a key this copy changed meets the value another copy saved meanwhile: given the
    // value in the file and this copy's, the value to save. Keys without a rule take this
    // copy's value (the latest change wins).
    using KeyMerge = std::function<store::Value(const store::Value& saved, const store::Value& mine)>;
    void setKeyMerge(const std::string& key, KeyMerge merge);
    // A rule for ints that may only grow: the larger of the two (this copy's when either is
    // no int).
    static store::Value keepLargerInt(const store::Value& saved, const store::Value& mine);
    // A rule for values spread over several keys: called at every save with what the file
    // held (empty when there was none) and what is about to be written, which it may change.
    // A rule set again under the same name replaces the old one; null removes it.
    using StoreMerge = std::function<void(const store::Entries& saved, store::Entries& toWrite)>;
    void setStoreMerge(const std::string& name, StoreMerge merge);

    // Changes of this copy that are not in the file yet (a save failed or waits for the lock).
    bool hasUnsavedChanges() const;
    // Some save of this run failed (not counting waits for the lock that a later try ended).
    bool anySaveFailed() const { return _failedSaves > 0; }
    // Saves what is pending without waiting for the lock; for the main loop to call now and
    // then. Does nothing when nothing is pending.
    void retryPending();
    // The last try, waiting longer for the lock. True when nothing of this run is lost and
    // no save of the run failed; otherwise says what was not saved.
    bool saveBeforeExit();

    // Counts the times values saved by another copy came into this one (at a save): readers
    // that keep a value of their own compare it to know when to look again.
    unsigned long generation() const { return _generation; }

    // Files written since the program started.
    unsigned long saveCount() const { return _saveCount; }

    // Default: FileUtils::instance().writablePath() + "store.txt", read on first access; ""
    // when there is no data folder (nothing is read then, and every save fails).
    // Switching drops unsaved values and reads the file; the same path again re-reads it;
    // "" returns to the default.
    void setFilePath(const std::string& path);
    const std::string& filePath() const;
    // Why a store at filePath() could not work ("" when it can): no data folder, or a path
    // too long for the names made beside it.
    std::string pathProblem() const;
    // The longest suffix added to the store's path for the files kept beside it.
    static constexpr size_t kLongestSuffix = 40;

    // For tests that widen the windows between steps: called with "damaged" after a file
    // read without the lock was found damaged, and with "locked" once a save or a repair
    // holds the lock, before it reads the file. Empty: none.
    void setStepHook(std::function<void(const char* step)> hook) { _stepHook = std::move(hook); }

private:
    UserDefault() = default;

    struct FileId {
        unsigned long long dev = 0, ino = 0;
        bool operator==(const FileId& o) const { return dev == o.dev && ino == o.ino; }
    };
    // What reading the file gave.
    struct Read {
        enum class Kind { Missing, Unreadable, Damaged, Good } kind = Kind::Missing;
        std::string problem;  // why unreadable or damaged
        std::string bytes;
        store::Entries entries;
        FileId id;
    };
    Read readFile() const;

    void ensureLoaded() const;
    void load() const;
    void step(const char* name) const {
        if (_stepHook) _stepHook(name);
    }
    void markChanged(const std::string& key);
    template <typename T>
    void set(const std::string& key, T v);
    template <typename T>
    T get(const std::string& key, T def) const;

    // One try at saving with at most this wait for the lock.
    enum class Saved { Yes, LockBusy, Failed };
    Saved save(double lockWait);
    Saved fail(const std::string& problem);
    // Under the lock: the file renamed out of the way if it is still `id`; returns the new
    // name or "" with why not in `why` ("" when the file is no longer the one read).
    std::string moveAside(const FileId& id, std::string& why) const;
    // Under the lock: writes text to a temporary file and renames it over the store.
    std::string replaceFile(const std::string& text);

    mutable std::string _path;
    mutable bool _loaded = false;
    // A damaged file could not be moved aside yet: a save must do it first.
    mutable bool _mustMoveAside = false;
    // Told at load: the first failed save for the same reason says nothing more.
    mutable bool _failureReported = false;
    bool _lockBusyReported = false;
    // Keys this copy changed since it last read or wrote the file.
    mutable std::set<std::string> _changed;
    int _batchDepth = 0;
    bool _batchedFlush = false;
    unsigned long _saveCount = 0;
    unsigned long _failedSaves = 0;
    unsigned long _generation = 0;
    mutable store::Entries _values;
    std::map<std::string, KeyMerge> _keyMerges;
    std::map<std::string, StoreMerge> _storeMerges;
    std::function<void()> _flushListener;
    std::function<void(const char*)> _stepHook;
};

}  // namespace eng
