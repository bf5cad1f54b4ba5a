#pragma once

#include "KrEventDispatcher.h"
#include "KrSingleton.h"
#include "KrValueStore.h"

#include <cstddef>
#include <string>

class HvPlayRecording;

// How far the player has come: the index of the last unlocked level, kept across runs in
// a scrambled store entry. Levels 0..lastLevelIndex() are open. Progress never goes back,
// also with several copies of the game on one store: its saves keep the further progress and
// each level's larger best score.
class KrPlayerInfo : public KrSingleton<KrPlayerInfo>, public KrEventDispatcher {
public:
    // Name under which the last unlocked index is stored; saved progress depends on it.
    static const char* const kLastLevelKey;

    // Loads the progress (a new installation starts with index 2, levels 1 to 3 open) and
    // writes it back in range.
    void init();
    // Always a valid level index, whatever the store held.
    int lastLevelIndex() const;
    // Opens the next level when the completed one is the last open one (or later) and a
    // next level exists: progress moves by one level at most, and is flushed at once.
    void onLevelComplete(int levelIndex);
    // Opens the next level without playing: the same as completing the last open one.
    void onLevelUnlocked();

    // The best score reached on a level, -1 while it was never completed. Each level's
    // best is kept under a key of its own, "bestScore" and the level's number.
    int bestScore(int levelIndex) const;
    // Keeps `score` if it beats the level's best (or is its first); flushed at once.
    void recordScore(int levelIndex, int score);
    static std::string bestScoreKey(int levelIndex);

    // The level's best play: the won play with the highest score (of equal ones the earlier),
    // kept under "bestPlay" and the level's number. False when none is stored; a stored one
    // that cannot be read is logged and counts as none (the progress is not touched).
    bool bestPlay(int levelIndex, HvPlayRecording& out) const;
    // Keeps a won play of the level if it beats the stored best play (or there is none); flushed at once.
    // A play whose text is longer than MAX_PLAY_TEXT is kept without the moves that only turned
    // the cannon on the screen, and not at all (a log line says so) if it is still too long:
    // the store holds thirty of them and must stay far below its largest size.
    void recordPlay(int levelIndex, const HvPlayRecording& play);
    static constexpr size_t MAX_PLAY_TEXT = 16 * 1024;
    static std::string bestPlayKey(int levelIndex);

private:
    friend class KrSingleton<KrPlayerInfo>;
    KrPlayerInfo() = default;
    ~KrPlayerInfo() override = default;
    void save(int index);

    // Refreshed from the store when a save brought in further progress of another copy.
    mutable adf::asdfefdfeadfe lastLevel;
    mutable unsigned long _storeGeneration = 0;
};
