// Hints: the next shot of the level's stored plan, shown as a ghost aim. The plans are proven
// from a fresh level with their own timing, so the hint follows the play shot by shot and,
// once a shot was fired off the plan or not in time, offers a restart instead.
#include <cmath>

#include "KrAppSettings.h"
#include "KrUnits.h"
#include "game/KrGameScene.h"
#include "game/elements/HvBow.h"
#include "game/gui/HvHintView.h"

// Picks the plan shot to fire next from the shots already fired and the steps taken, and draws it
// through the hint view. hintIndex() works the choice out afresh on each call, and the other
// readers build on it. KrGame::update() calls updateHint() after a frame's steps while the hint is
// shown. The statics outlive a scene, so failed tries and requests carry over a restart.
std::map<int, int> KrGame::_failedTries;
std::map<int, bool> KrGame::_hintAsked;
bool KrGame::_hintAlways = false;

void KrGame::forgetHints() {
    _failedTries.clear();
    _hintAsked.clear();
    _hintAlways = false;
}

bool KrGame::showHint() {
    if (_plan.empty()) return false;
    _hintAsked[levelIndex] = true;
    if (!_hintShown) {
        _hintShown = true;
        // hintIndex() gives -1 or more, so -2 matches nothing and makes updateHint() draw.
        _hintDrawn = -2;
        updateHint();
    }
    return true;
}

// Returns 0 with offPlan set once the play has strayed, since a restart begins with that shot, and
// -1 when no hint is shown or the whole plan was fired.
int KrGame::hintIndex(bool* offPlan) const {
    *offPlan = false;
    if (!_hintShown || _plan.empty()) return -1;
    const size_t fired = _playerShots.size();
    for (size_t i = 0; i < fired && !*offPlan; ++i) {
        const PlayerShot& s = _playerShots[i];
        *offPlan = i >= _plan.size() || !HvLevelPlan::follows(_plan[i], static_cast<int>(s.step), s.angle, s.power);
    }
    // Waiting too long strays as well: after one shot, the limit is _plan[1].frame plus the slack.
    if (!*offPlan && fired < _plan.size() && _stepsTaken > _plan[fired].frame + HvLevelPlan::FRAME_SLACK)
        *offPlan = true;
    if (*offPlan) return 0;
    return fired < _plan.size() ? static_cast<int>(fired) : -1;
}

const HvPlanShot* KrGame::hintShot() const {
    bool offPlan = false;
    const int i = finished ? -1 : hintIndex(&offPlan);
    return i < 0 ? nullptr : &_plan[static_cast<size_t>(i)];
}

bool KrGame::isHintOffPlan() const {
    bool offPlan = false;
    hintIndex(&offPlan);
    return offPlan;
}

eng::Vec2 KrGame::hintTouchPoint() const {
    const HvPlanShot* shot = hintShot();
    if (!shot || !bow) return eng::Vec2(0, 0);
    const eng::Vec2 launcher = bow->getParent()->convertToWorldSpace(bow->getPosition());
    const double radians = degreesToRadians(shot->angle);
    const float reach = HvLevelPlan::fingerDistance(shot->drag);
    return eng::Vec2(launcher.x + reach * static_cast<float>(std::cos(radians)),
                     launcher.y + reach * static_cast<float>(std::sin(radians)));
}

void KrGame::updateHint() {
    if (!_hintView) return;
    bool offPlan = false;
    const int shown = finished ? -1 : hintIndex(&offPlan);
    // The flag is compared too: missing the first shot leaves the index at 0 and changes only
    // offPlan.
    if (shown != _hintDrawn || offPlan != _hintDrawnOffPlan) {
        _hintDrawn = shown;
        _hintDrawnOffPlan = offPlan;
        if (shown < 0 || !bow) {
            _hintView->clear();
        } else {
            const HvPlanShot& shot = _plan[static_cast<size_t>(shown)];
            // The flight as the trajectory helper draws it (see UpdateShotVector).
            const eng::Vec2 launcher = bow->getParent()->convertToWorldSpace(bow->getPosition());
            const float power = HvLevelPlan::powerForDrag(shot.drag);
            const float speed = HvBow::launchSpeed(power);
            const double radians = degreesToRadians(shot.angle);
            // Under fixed gravity a flight's size grows with the square of its speed: at a
            // sceneScale of 2.25, 1.5 times the speed draws it 2.25 times as large.
            const float k = static_cast<float>(std::sqrt(static_cast<double>(sceneScale)));
            const b2Vec2 velocity(speed * static_cast<float>(std::cos(radians)) * k,
                                  speed * static_cast<float>(std::sin(radians)) * k);
            _hintView->showShot(trajectoryDots(ptm(launcher), velocity), hintTouchPoint(), offPlan);
        }
    }
    if (shown >= 0 && !offPlan) {
        // Negative within the slack after the planned step; 30 steps ahead gives 0.5 s.
        const long wait = _plan[static_cast<size_t>(shown)].frame - _stepsTaken;
        _hintView->setTiming(static_cast<float>(wait) / 60.0f, static_cast<float>(_stepsTaken % 40) / 40.0f);
    }
}
