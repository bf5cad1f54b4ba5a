#include "KrPlayerInfo.h"

#include <algorithm>

#include "base/Log.h"
#include "game/HvLevelHelper.h"
#include "game/HvPlayRecording.h"
#include "storage/UserDefault.h"

const char* const KrPlayerInfo::kLastLevelKey = "bdfom1b5k0cu0ugfo5";

namespace {

// A value's index, or -1 when nothing usable is stored.
template <typename Load>
int storedIndex(const Load& load) {
    adf::asdfefdfeadfe value;
    value.asdfefijflr(-1);
    load(value);
    int index = 0;
    value.alsdfefjfr(index, nullptr);
    return index < 0 ? -1 : std::min(index, HvLevelHelper::getLevelsNum() - 1);
}

// Progress never goes back when copies of the game save at once: of the progress in the file
// and the one about to be written, the further one is written.
void keepTheFurthestProgress(const eng::store::Entries& saved, eng::store::Entries& toWrite) {
    const char* name = KrPlayerInfo::kLastLevelKey;
    const int theirs = storedIndex([&](adf::asdfefdfeadfe& v) { v.arlsdfefjfr(name, saved); });
    const int ours = storedIndex([&](adf::asdfefdfeadfe& v) { v.arlsdfefjfr(name, toWrite); });
    if (theirs <= ours) return;
    adf::asdfefdfeadfe value;
    value.arlsdfefjfr(name, saved);
    for (const std::string& key : adf::asdfefdfeadfe::storeKeys(name, value.length())) {
        const auto it = saved.find(key);
        if (it != saved.end()) toWrite[key] = it->second;
    }
}

// A stored play's text, read as a won play of `levelIndex`; false for anything else.
bool readPlay(const std::string& text, int levelIndex, HvPlayRecording& out, std::string* error) {
    HvPlayRecording play;
    if (!HvPlayRecording::fromText(text, play, error)) return false;
    if (!play.won || play.levelIndex != levelIndex) {
        if (error) *error = "it is not a won play of this level";
        return false;
    }
    out = std::move(play);
    return true;
}

// Two copies of the game that each won the level keep the better play; of equal scores the
// one saved first.
eng::UserDefault::KeyMerge keepTheBetterPlay(int levelIndex) {
    return [levelIndex](const eng::store::Value& saved, const eng::store::Value& mine) {
        const auto* theirs = std::get_if<std::string>(&saved);
        const auto* ours = std::get_if<std::string>(&mine);
        HvPlayRecording a, b;
        if (!theirs || !readPlay(*theirs, levelIndex, a, nullptr)) return mine;
        if (!ours || !readPlay(*ours, levelIndex, b, nullptr)) return saved;
        return b.score > a.score ? mine : saved;
    };
}

}  // namespace

void KrPlayerInfo::init() {
    eng::UserDefault& store = eng::UserDefault::instance();
    store.setStoreMerge(kLastLevelKey, keepTheFurthestProgress);
    for (int i = 0; i < HvLevelHelper::getLevelsNum(); ++i) {
        store.setKeyMerge(bestScoreKey(i), eng::UserDefault::keepLargerInt);
        store.setKeyMerge(bestPlayKey(i), keepTheBetterPlay(i));
    }
    _storeGeneration = store.generation();
    lastLevel.asdfefijflr(2);
    lastLevel.arlsdfefjfr(kLastLevelKey);
    // A doctored or damaged entry is healed here rather than carried along.
    save(lastLevelIndex());
}

int KrPlayerInfo::lastLevelIndex() const {
    // Another copy's progress that a save brought in counts here too.
    const eng::UserDefault& store = eng::UserDefault::instance();
    if (store.generation() != _storeGeneration) {
        _storeGeneration = store.generation();
        int own = 0;
        lastLevel.alsdfefjfr(own, nullptr);
        if (storedIndex([](adf::asdfefdfeadfe& v) { v.arlsdfefjfr(kLastLevelKey); }) > own)
            lastLevel.arlsdfefjfr(kLastLevelKey);
    }
    int index = 0;
    lastLevel.alsdfefjfr(index, nullptr);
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

std::string KrPlayerInfo::bestPlayKey(int levelIndex) { return "bestPlay" + std::to_string(levelIndex + 1); }

bool KrPlayerInfo::bestPlay(int levelIndex, HvPlayRecording& out) const {
    if (levelIndex < 0 || levelIndex >= HvLevelHelper::getLevelsNum()) return false;
    const std::string key = bestPlayKey(levelIndex);
    eng::UserDefault& store = eng::UserDefault::instance();
    if (!store.hasKey(key)) return false;
    std::string error;
    if (readPlay(store.getString(key, ""), levelIndex, out, &error)) return true;
    eng::log("the best play of level %d is ignored: %s", levelIndex + 1, error.c_str());
    return false;
}

void KrPlayerInfo::recordPlay(int levelIndex, const HvPlayRecording& play) {
    if (levelIndex < 0 || levelIndex >= HvLevelHelper::getLevelsNum() || !play.won || play.levelIndex != levelIndex)
        return;
    HvPlayRecording best;
    if (bestPlay(levelIndex, best) && play.score <= best.score) return;
    std::string text = play.toText();
    if (text.size() > MAX_PLAY_TEXT) text = play.withoutMoves().toText();
    if (text.size() > MAX_PLAY_TEXT) {
        eng::log("the play of level %d is too long to keep as its best play (%zu characters)", levelIndex + 1,
                 text.size());
        return;
    }
    eng::UserDefault& store = eng::UserDefault::instance();
    store.setString(bestPlayKey(levelIndex), text);
    store.flush();
}

void KrPlayerInfo::save(int index) {
    lastLevel.asdfefijflr(index);
    lastLevel.alsdfefjfr(kLastLevelKey, true);
}
