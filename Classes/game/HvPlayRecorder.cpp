/*
 * Gathers touches, keys and shots into one list of inputs in step order and closes it with the
 * result. A finger's move waits in _move instead of being written at once, and flushMove puts it
 * in the list before a later touch, key or the finish. start must come first; touchBeganAim and
 * shot must directly follow the input they refer to, because both look at the last one written.
 */
#include "game/HvPlayRecorder.h"

#include <algorithm>

void HvPlayRecorder::start(int levelIndex, long seed) {
    *this = HvPlayRecorder();
    _play.levelIndex = levelIndex;
    _play.seed = seed;
}

void HvPlayRecorder::flushMove() {
    if (!_hasMove) return;
    _hasMove = false;
    _lastMoveStep = _move.step;
    _play.inputs.push_back(_move);
}

void HvPlayRecorder::touch(HvPlayInput::Kind kind, long step, int finger, eng::Vec2 designAt) {
    const bool ends = kind == HvPlayInput::TOUCH_UP || kind == HvPlayInput::TOUCH_CANCEL;
    if (_ignoringFinger && finger == _ignoredFinger) {
        // Its lift may have come while the window was open, unseen: a new touch of that
        // number is another finger.
        _ignoringFinger = kind != HvPlayInput::TOUCH_DOWN && !ends;
        if (kind != HvPlayInput::TOUCH_DOWN) return;
    }
    HvPlayInput in;
    in.step = step;
    in.kind = kind;
    in.finger = finger;
    in.at = designAt;
    if (kind == HvPlayInput::TOUCH_MOVE) {
        // There is one waiting slot for all fingers, so another finger's move is written before
        // this one takes its place.
        if (_hasMove && _move.finger != finger) flushMove();
        _move = in;
        _hasMove = true;
        // After a move written at step 10, those at 11 to 13 replace one another and the one at 14
        // is written.
        if (step - _lastMoveStep >= MOVE_EVERY_STEPS) flushMove();
        return;
    }
    flushMove();
    _play.inputs.push_back(in);
    if (ends && finger == _aimFinger) _touchAiming = false;
}

void HvPlayRecorder::touchBeganAim() {
    if (_play.inputs.empty()) return;
    _aimStart = _play.inputs.size() - 1;
    _aimFinger = _play.inputs.back().finger;
    _touchAiming = true;
}

void HvPlayRecorder::key(bool pressed, long step, eng::KeyCode key) {
    flushMove();
    HvPlayInput in;
    in.step = step;
    in.kind = pressed ? HvPlayInput::KEY_DOWN : HvPlayInput::KEY_UP;
    in.key = key;
    _play.inputs.push_back(in);
}

void HvPlayRecorder::shot(long step, float angle, float power) {
    HvPlayInput in;
    in.step = step;
    in.kind = HvPlayInput::SHOT;
    in.angle = angle;
    in.power = power;
    // An input of the same step is taken as the one that fired, and the shot goes in before it;
    // otherwise the shot is appended.
    auto at = _play.inputs.end();
    if (!_play.inputs.empty() && _play.inputs.back().step == step) --at;
    _play.inputs.insert(at, in);
}

void HvPlayRecorder::touchAimDropped() {
    // A waiting move of the aim's finger must go too, or the next flush would write it after its
    // touch was struck out.
    _hasMove = _hasMove && _move.finger != _aimFinger;
    if (!_touchAiming) return;
    _touchAiming = false;
    // Only that finger's touches go: keys and shots between them stay.
    auto& inputs = _play.inputs;
    const int finger = _aimFinger;
    // Searching from _aimStart leaves earlier touches of the same finger alone; min keeps the
    // start within the list.
    inputs.erase(std::remove_if(inputs.begin() + static_cast<long>(std::min(_aimStart, inputs.size())), inputs.end(),
                                [finger](const HvPlayInput& in) {
                                    return in.kind != HvPlayInput::SHOT && in.kind != HvPlayInput::KEY_DOWN &&
                                           in.kind != HvPlayInput::KEY_UP && in.finger == finger;
                                }),
                 inputs.end());
    _ignoringFinger = true;
    _ignoredFinger = finger;
}

void HvPlayRecorder::finish(int score, long winStep, int saved) {
    flushMove();
    _play.won = true;
    _play.score = score;
    _play.winStep = winStep;
    _play.saved = saved;
}
