/*
 * Turns the scrambled store entry into a level index that is clamped at each read, and saves it
 * again when progress moves. Best scores bypass that entry and are plain integers in the same
 * store.
 */
#include "KrPlayerInfo.h"

#include <algorithm>

#include "game/HvLevelHelper.h"
#include "storage/UserDefault.h"

const char* const KrPlayerInfo::kLastLevelKey = "bdfom1b5k0cu0ugfo5";

void KrPlayerInfo::init() {
    // Set before loading, because arlsdfefjfr leaves the value alone when the stored length is
    // missing or out of range.
    lastLevel.asdfefijflr(2);
    lastLevel.arlsdfefjfr(kLastLevelKey);
    // A doctored or damaged entry is healed here rather than carried along.
    save(lastLevelIndex());
}

int KrPlayerInfo::lastLevelIndex() const {
    int index = 0;
    lastLevel.alsdfefjfr(index, nullptr);
    // Needs at least one level, as std::clamp requires an upper bound that is not below the lower
    // one.
    return std::clamp(index, 0, HvLevelHelper::getLevelsNum() - 1);
}

void KrPlayerInfo::onLevelComplete(int levelIndex) {
    // With 4 as the last open index and enough levels, completing 2 changes nothing, while
    // completing 4 or 7 saves 5.
    const int cur = lastLevelIndex();
    // Compared without levelIndex + 1, which would overflow for INT_MAX.
    if (cur <= levelIndex && levelIndex < HvLevelHelper::getLevelsNum() - 1) save(cur + 1);
}

void KrPlayerInfo::onLevelUnlocked() { onLevelComplete(lastLevelIndex()); }

std::string KrPlayerInfo::bestScoreKey(int levelIndex) { return "bestScore" + std::to_string(levelIndex + 1); }

int KrPlayerInfo::bestScore(int levelIndex) const {
    const std::string key = bestScoreKey(levelIndex);
    eng::UserDefault& store = eng::UserDefault::instance();
    if (!store.hasKey(key)) return -1;
    return std::max(0, store.getInt(key, 0));  // a doctored negative entry counts as 0
}

void KrPlayerInfo::recordScore(int levelIndex, int score) {
    if (levelIndex < 0 || levelIndex >= HvLevelHelper::getLevelsNum()) return;
    // An unplayed level has -1 as its best, so a first score of 0 is still stored.
    if (score <= bestScore(levelIndex)) return;
    eng::UserDefault& store = eng::UserDefault::instance();
    store.setInt(bestScoreKey(levelIndex), std::max(score, 0));
    store.flush();
}

void KrPlayerInfo::save(int index) {
    lastLevel.asdfefijflr(index);
    lastLevel.alsdfefjfr(kLastLevelKey, true);
}
