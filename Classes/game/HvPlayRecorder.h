#pragma once

#include <cstddef>

#include "game/HvPlayRecording.h"

// Writes down a level's play as it goes: what the game scene hands it, at the step it took
// effect. Knows nothing of screens: the scene gives it design-frame positions.
class HvPlayRecorder {
public:
    // A finger's moves are kept at most once in this many steps (and the last one before the
    // finger lifts): they only turn the cannon on the screen, the shot itself is kept exactly,
    // and a store holding thirty plays stays small.
    static constexpr long MOVE_EVERY_STEPS = 4;

    void start(int levelIndex, long seed);
    void touch(HvPlayInput::Kind kind, long step, int finger, eng::Vec2 designAt);
    // The touch just written began an aim (or took one over from the keys).
    void touchBeganAim();
    void key(bool pressed, long step, eng::KeyCode key);
    // A shot fired by the input just written: kept just before it, so that a replay knows
    // the shot before the input that fires it.
    void shot(long step, float angle, float power);
    // A window took the aim away before its finger lifted, so that finger fires nothing: the
    // aim's touches are struck out, and the finger's later ones are not written.
    void touchAimDropped();
    void finish(int score, long winStep, int saved);

    const HvPlayRecording& recording() const { return _play; }

private:
    void flushMove();

    HvPlayRecording _play;
    bool _hasMove = false;  // a move not written yet: the newest of its finger
    HvPlayInput _move;
    long _lastMoveStep = -MOVE_EVERY_STEPS;
    size_t _aimStart = 0;  // the input that began the touch aim in progress
    bool _touchAiming = false;
    int _aimFinger = 0;
    bool _ignoringFinger = false;  // the dropped aim's finger, until it lifts
    int _ignoredFinger = 0;
};
