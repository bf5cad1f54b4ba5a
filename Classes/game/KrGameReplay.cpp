// The game scene's side of recording a play and showing it again: the level's seed, the
// inputs fed back at their steps, exact shots, and the skip to the end.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "base/Director.h"
#include "base/Log.h"
#include "game/KrGameScene.h"
#include "game/elements/HvBow.h"
#include "game/gui/HvGameGui.h"
#include "input/EventListener.h"

bool KrGame::_nextSeedGiven = false;
long KrGame::_nextSeed = 0;

namespace {

// srand48 takes seeds this large at most on every platform the game builds for, and --seed
// accepts no more.
constexpr uint64_t kLargestSeed = 2147483647;
// srand48(s) puts the generator at s * 2^16 + this.
constexpr unsigned short kSeedLowBits = 0x330E;
// A skipped replay that has not ended this many steps after the play's own end never will.
constexpr long kSkipSlackSteps = 600;

std::unique_ptr<HvPlayRecording>& lastWon() {
    static std::unique_ptr<HvPlayRecording> play;
    return play;
}

}  // namespace

void KrGame::setNextLevelSeed(long seed) {
    _nextSeedGiven = true;
    _nextSeed = seed;
}

long KrGame::takeLevelSeed() {
    if (_nextSeedGiven) {
        _nextSeedGiven = false;
        srand48(_nextSeed);
        return _nextSeed;
    }
    // The generator's state, read and put back as it was.
    unsigned short probe[3] = {0, 0, 0};
    const unsigned short* was = seed48(probe);
    unsigned short state[3] = {was[0], was[1], was[2]};
    seed48(state);
    // A state srand48 made (and nothing drew from since: a level started by the solver, a
    // test or --seed) is kept, so those levels play as they always did.
    const uint64_t seed = (static_cast<uint64_t>(state[2]) << 16) | state[1];
    if (state[0] == kSeedLowBits && seed <= kLargestSeed) return static_cast<long>(seed);
    const long fresh = lrand48();  // 0 .. 2^31 - 1
    srand48(fresh);
    return fresh;
}

const HvPlayRecording* KrGame::lastWonPlay() { return lastWon().get(); }

void KrGame::forgetLastWonPlay() { lastWon().reset(); }

void KrGame::rememberWonPlay(const HvPlayRecording& play) { lastWon() = std::make_unique<HvPlayRecording>(play); }

void KrGame::skipReplay() {
    if (_replay) _replay->skipping = true;
}

void KrGame::pinNextShot(float angle, float power) { _pinnedShots.emplace_back(angle, power); }

void KrGame::deliverReplayInputs() {
    Replay& r = *_replay;
    const std::vector<HvPlayInput>& inputs = r.play.inputs;
    for (; r.next < inputs.size() && inputs[r.next].step <= _stepsTaken; ++r.next) {
        const HvPlayInput& in = inputs[r.next];
        // Positions are laid out for this window; the shots come exactly as recorded.
        const eng::Vec2 at = gameLayer->convertToWorldSpace(in.at);
        switch (in.kind) {
            case HvPlayInput::TOUCH_DOWN: touchBegan(at); break;
            case HvPlayInput::TOUCH_MOVE: touchMoved(at); break;
            case HvPlayInput::TOUCH_UP: touchEnded(); break;
            case HvPlayInput::TOUCH_CANCEL: touchCancelled(); break;
            case HvPlayInput::KEY_DOWN: aimKey(in.key, true); break;
            case HvPlayInput::KEY_UP: aimKey(in.key, false); break;
            case HvPlayInput::SHOT: pinNextShot(in.angle, in.power); break;
        }
    }
    if (r.skipping && r.play.winStep >= 0 && _stepsTaken > r.play.winStep + kSkipSlackSteps) {
        eng::log("the replay of level %d has not ended where its play did (step %ld)", levelIndex + 1, r.play.winStep);
        r.skipping = false;
    }
}
