/*
 * Runs timed and instant actions: step() turns elapsed time into a fraction from 0 to 1, and
 * update() applies it to the target or passes it on to child actions. Sequence and Spawn do not
 * step their children but call update() on them with each child's own fraction, while
 * RepeatForever steps its inner action. startWithTarget() must precede the updates, since it
 * resets progress and records the values to interpolate from; stop() clears the target. Objects
 * from create() are autoreleased, so whoever keeps one must retain it, as the containers do with
 * their children.
 */
#include "actions/Action.h"

#include <algorithm>
#include <cmath>

#include "base/Log.h"
#include "render/Texture2D.h"
#include "render/TextureCache.h"
#include "scene/Node.h"
#include "scene/Sprite.h"

namespace eng {

namespace {
// How close to its end a timed action counts as there (seconds): far below a frame,
// far above what adding up float frame times gets wrong.
float timeTolerance(float duration) { return 1e-5f * (1.0f + duration); }
}  // namespace

// --- ActionInterval / ActionInstant

bool ActionInterval::initWithDuration(float duration) {
    // A zero duration would divide by zero in update(); treat it as "done on first step".
    _duration = duration > 0 ? duration : 0;
    return true;
}

// Resetting the clock here lets one object run many times, which RepeatForever relies on for each
// new round.
void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    _elapsed = 0;
    _firstTick = true;
}

void ActionInterval::step(float dt) {
    if (_firstTick) {
        _firstTick = false;
        _elapsed = 0;
    } else {
        _elapsed += dt;
    }
    // isDone() is asked first so that a zero duration yields 1 without dividing by zero, and so
    // that the last step lands exactly on 1 even when rounding leaves the sum slightly short.
    const float t = isDone() ? 1.0f : static_cast<float>(std::min(1.0, _elapsed / _duration));
    update(std::max(0.0f, t));
}

// For a duration of 1 s the tolerance is 0.00002 s, so the action counts as done from 0.99998 s
// on.
bool ActionInterval::isDone() const { return _elapsed >= _duration - timeTolerance(_duration); }

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _done = false;
}

// The flag is set before update(), so isDone() already holds while a callback runs. Inside a
// Sequence or Spawn only update() is called and the flag stays false; those containers track
// completion themselves.
void ActionInstant::step(float) {
    _done = true;
    update(1);
}

// --- simple actions

DelayTime* DelayTime::create(float duration) {
    auto* a = new DelayTime();
    a->initWithDuration(duration);
    a->autorelease();
    return a;
}

CallFunc* CallFunc::create(std::function<void()> func) {
    auto* a = new CallFunc();
    a->_func = std::move(func);
    a->autorelease();
    return a;
}

void CallFunc::update(float) {
    // Calling an empty std::function would throw.
    if (_func) _func();
}

RemoveSelf* RemoveSelf::create() {
    auto* a = new RemoveSelf();
    a->autorelease();
    return a;
}

void RemoveSelf::update(float) {
    if (_target) _target->removeFromParentAndCleanup(true);
}

// --- Sequence

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* s = new Sequence();
    s->initWithActions(actions);
    s->autorelease();
    return s;
}

// _ends holds running totals: durations 0.5, 0 and 1 give ends 0.5, 0.5 and 1.5, the last being
// the duration of the whole sequence.
bool Sequence::initWithActions(const std::vector<FiniteTimeAction*>& actions) {
    float total = 0;
    for (FiniteTimeAction* a : actions) {
        ENG_ASSERT(a != nullptr);
        a->retain();
        _actions.push_back(a);
        total += a->getDuration();
        _ends.push_back(total);
    }
    return initWithDuration(total);
}

Sequence::~Sequence() {
    for (FiniteTimeAction* a : _actions) a->release();
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _current = -1;
}

void Sequence::stop() {
    // Only the current child can be running: earlier ones were stopped as they finished and later
    // ones have not started. After the last child _current equals the size, hence the upper bound
    // check.
    if (_current >= 0 && _current < static_cast<int>(_actions.size())) _actions[_current]->stop();
    _current = -1;
    ActionInterval::stop();
}

void Sequence::update(float t) {
    const float now = t * getDuration();
    const int count = static_cast<int>(_actions.size());
    if (count == 0) return;
    if (_current < 0) {
        _current = 0;
        _actions[0]->startWithTarget(_target);
    }
    // Finish every action whose end lies behind us (zero-length ones run when reached),
    // then advance the one we are in.
    while (_current < count) {
        FiniteTimeAction* a = _actions[_current];
        const float end = _ends[_current];
        // With children of 0.5 s and 1 s, now = 0.8 finishes the first and gives the second (0.8 -
        // 0.5) / 1 = 0.3. A zero-length child shares its end with the one before it, so it is
        // finished below and never reaches the division. At t = 1 every remaining child is
        // finished, whatever the rounding.
        if (now < end - timeTolerance(getDuration()) && t < 1.0f) {
            a->update(std::max(0.0f, now - (end - a->getDuration())) / a->getDuration());
            return;
        }
        a->update(1.0f);
        a->stop();
        // By then stop() has set _current back to -1, so carrying on would start the first child
        // again with a null target.
        if (!_target) return;  // the action took us off our target (RemoveSelf and the like)
        // The next child starts only after the previous one has applied its final value, so a
        // MoveTo here picks up the position where the last move ended.
        if (++_current < count) _actions[_current]->startWithTarget(_target);
    }
}

// --- Spawn

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
    auto* s = new Spawn();
    float longest = 0;
    for (FiniteTimeAction* a : actions) {
        ENG_ASSERT(a != nullptr);
        a->retain();
        s->_actions.push_back(a);
        longest = std::max(longest, a->getDuration());
    }
    s->initWithDuration(longest);
    s->autorelease();
    return s;
}

Spawn::~Spawn() {
    for (FiniteTimeAction* a : _actions) a->release();
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _finished.assign(_actions.size(), false);
    for (FiniteTimeAction* a : _actions) a->startWithTarget(target);
}

// Finished children were already stopped in update(), so they are skipped here.
void Spawn::stop() {
    for (size_t i = 0; i < _actions.size(); ++i)
        if (!_finished[i]) _actions[i]->stop();
    ActionInterval::stop();
}

void Spawn::update(float t) {
    const float now = t * getDuration();
    for (size_t i = 0; i < _actions.size(); ++i) {
        if (_finished[i]) continue;
        FiniteTimeAction* a = _actions[i];
        // Each child ends at its own duration: with children of 0.5 s and 2 s, t = 0.25 makes now
        // 0.5, which completes the first and puts the second at 0.25. A zero-length child
        // completes on the first update, before any division by its duration.
        if (now >= a->getDuration() - timeTolerance(getDuration()) || t >= 1.0f) {
            a->update(1.0f);
            a->stop();
            _finished[i] = true;
        } else {
            a->update(now / a->getDuration());
        }
    }
}

// --- RepeatForever

RepeatForever* RepeatForever::create(ActionInterval* action) {
    ENG_ASSERT(action != nullptr);
    auto* r = new RepeatForever();
    r->_inner = action;
    action->retain();
    r->autorelease();
    return r;
}

RepeatForever::~RepeatForever() { _inner->release(); }

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    _inner->startWithTarget(target);
}

void RepeatForever::stop() {
    _inner->stop();
    Action::stop();
}

void RepeatForever::step(float dt) {
    _inner->step(dt);
    // A null target means the inner step led to stop(), so there is nothing to restart on.
    if (!_inner->isDone() || !_target) return;
    const float duration = _inner->getDuration();
    float over = std::max(0.0f, _inner->getElapsed() - duration);
    // A long frame may span several rounds; the whole ones are dropped, not replayed. With a
    // duration of 1 s and 2.3 s left over, the new round begins at 0.3 s.
    if (duration > 0 && over > duration) over = std::fmod(over, duration);
    _inner->stop();
    _inner->startWithTarget(_target);
    _inner->step(0.0f);  // the first step counts no time
    _inner->step(over);  // carry the time past the end into the next round
}

// --- MoveTo / ScaleTo / FadeTo

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    auto* a = new MoveTo();
    a->initWithDuration(duration);
    a->_end = position;
    a->autorelease();
    return a;
}

// The start is read here and not in create(), so the move begins wherever the target is when the
// action gets its turn.
void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target->getPosition();
}

void MoveTo::update(float t) {
    // The target can be null: a Spawn goes on updating its other children after one of them has
    // caused the group to stop.
    if (_target) _target->setPosition(_start + (_end - _start) * t);
}

ScaleTo* ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    auto* a = new ScaleTo();
    a->initWithDuration(duration);
    a->_endX = scaleX;
    a->_endY = scaleY;
    a->autorelease();
    return a;
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startX = target->getScaleX();
    _startY = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (_target) _target->setScale(_startX + (_endX - _startX) * t, _startY + (_endY - _startY) * t);
}

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    auto* a = new FadeTo();
    a->initWithDuration(duration);
    a->_to = opacity;
    a->autorelease();
    return a;
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _from = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!_target) return;
    float value = static_cast<float>(_from) + (static_cast<float>(_to) - static_cast<float>(_from)) * t;
    // Halfway from 255 to 0 the value is 127.5, which lround takes to 128. Clamping first keeps
    // the cast within the range of uint8_t.
    _target->setOpacity(static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 255.0f))));
}

// --- Animation / Animate

Animation* Animation::create(const std::vector<SpriteFrame>& frames, float delayPerFrame) {
    auto* a = new Animation();
    a->_frames = frames;
    // One retain per frame, even when frames share a texture, to match the one release per frame
    // in the destructor.
    for (SpriteFrame& f : a->_frames)
        if (f.texture) f.texture->retain();
    a->_delay = delayPerFrame;
    a->autorelease();
    return a;
}

Animation* Animation::createWithFiles(const std::vector<std::string>& files, float delayPerFrame) {
    std::vector<SpriteFrame> frames;
    for (const std::string& file : files) {
        frames.push_back(TextureCache::instance().frame(file));
    }
    return create(frames, delayPerFrame);
}

Animation::~Animation() {
    for (SpriteFrame& f : _frames)
        if (f.texture) f.texture->release();
}

Animate* Animate::create(Animation* animation) {
    ENG_ASSERT(animation != nullptr);
    auto* a = new Animate();
    a->_animation = animation;
    animation->retain();
    a->initWithDuration(animation->duration());
    a->autorelease();
    return a;
}

Animate::~Animate() { _animation->release(); }

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _shown = -1;
}

// With 4 frames, t = 0.5 shows index 2; t = 1 would give 4 and is capped at 3. The sprite is
// touched only when the index changes, and _shown starts at -1 so that frame 0 is set on every
// run. A target that is not a Sprite is left alone, though the time still passes.
void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(_target);
    const auto& frames = _animation->frames();
    if (!sprite || frames.empty()) return;
    int index = std::min(static_cast<int>(frames.size()) - 1, static_cast<int>(t * static_cast<float>(frames.size())));
    if (index != _shown) {
        _shown = index;
        sprite->setSpriteFrame(frames[static_cast<size_t>(index)]);
    }
}

}  // namespace eng
