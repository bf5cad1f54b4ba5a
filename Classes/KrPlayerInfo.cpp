#include "KrPlayerInfo.h"

#include <algorithm>

#include "game/HvLevelHelper.h"

KrPlayerInfo* KrPlayerInfo::_instance = nullptr;

const char* const KrPlayerInfo::kLastLevelKey = "bdfom1b5k0cu0ugfo5";

KrPlayerInfo* KrPlayerInfo::instance() {
    if (!_instance) _instance = new KrPlayerInfo();
    return _instance;
}

void KrPlayerInfo::releaseInstance() {
    delete _instance;
    _instance = nullptr;
}

void KrPlayerInfo::init() {
    lastLevel.asdfefijflr(2);
    lastLevel.arlsdfefjfr(kLastLevelKey);
    // A doctored or damaged entry is healed here rather than carried along.
    save(lastLevelIndex());
}

int KrPlayerInfo::lastLevelIndex() const {
    int index = 0;
    lastLevel.alsdfefjfr(index, nullptr);
    return std::clamp(index, 0, HvLevelHelper::getLevelsNum() - 1);
}

void KrPlayerInfo::onLevelComplete(int levelIndex) {
    const int cur = lastLevelIndex();
    // Compared without levelIndex + 1, which would overflow for INT_MAX.
    if (cur <= levelIndex && levelIndex < HvLevelHelper::getLevelsNum() - 1) save(cur + 1);
}

void KrPlayerInfo::onLevelUnlocked() { onLevelComplete(lastLevelIndex()); }

void KrPlayerInfo::save(int index) {
    lastLevel.asdfefijflr(index);
    lastLevel.alsdfefjfr(kLastLevelKey, true);
}
