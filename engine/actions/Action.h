#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "base/Types.h"
#include "render/SpriteFrame.h"

namespace eng {

class Node;
class Sprite;
class Texture2D;

// Base of everything a node can run. The action manager calls step(dt) once per
// frame until isDone(); a running action retains its target.
class Action : public Ref {
public:
    virtual void startWithTarget(Node* target) { _target = target; }
    virtual void stop() { _target = nullptr; }
    virtual void step(float dt) = 0;
    virtual bool isDone() const = 0;
    Node* getTarget() const { return _target; }
    void setTag(int tag) { _tag = tag; }
    int getTag() const { return _tag; }

protected:
    Node* _target = nullptr;
    int _tag = -1;
};

class FiniteTimeAction : public Action {
public:
    float getDuration() const { return _duration; }
    // t runs from 0 to 1 over the duration.
    virtual void update(float t) = 0;

protected:
    float _duration = 0;
};

// Runs over a duration. The first step after start counts no time, so an action
// started in one frame has advanced exactly by the frames that follow it.
class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    // Done once the elapsed time is within a few microseconds of the duration: frame
    // times such as 1/60 s do not add up exactly, and the last frame must not slip.
    bool isDone() const override;
    float getElapsed() const { return static_cast<float>(_elapsed); }

protected:
    bool initWithDuration(float duration);

private:
    double _elapsed = 0;  // double: long actions sum many small steps
    bool _firstTick = true;
};

// Happens at once, on its first step.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return _done; }

private:
    bool _done = false;
};

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    void update(float) override {}
};

class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> func);
    void update(float) override;

private:
    std::function<void()> _func;
};

// Removes its target from the parent, with clean-up.
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create();
    void update(float) override;
};

class Sequence : public ActionInterval {
public:
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    ~Sequence() override;

private:
    bool initWithActions(const std::vector<FiniteTimeAction*>& actions);
    std::vector<FiniteTimeAction*> _actions;
    std::vector<float> _ends;  // end time of each action within the sequence
    int _current = -1;
};

// Runs its actions side by side; lasts as long as the longest.
class Spawn : public ActionInterval {
public:
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    ~Spawn() override;

private:
    std::vector<FiniteTimeAction*> _actions;
    std::vector<bool> _finished;
};

class RepeatForever : public Action {
public:
    static RepeatForever* create(ActionInterval* action);
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }

protected:
    ~RepeatForever() override;

private:
    ActionInterval* _inner = nullptr;
};

class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float duration, const Vec2& position);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Vec2 _start, _end;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float _startX = 1, _startY = 1, _endX = 1, _endY = 1;
};

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    uint8_t _from = 255, _to = 255;
};

// Frames shown one after the other, each for `delayPerFrame` seconds. Holds its textures.
class Animation : public Ref {
public:
    static Animation* create(const std::vector<SpriteFrame>& frames, float delayPerFrame);
    // Frames from picture files, each shown whole.
    static Animation* createWithFiles(const std::vector<std::string>& files, float delayPerFrame);
    const std::vector<SpriteFrame>& frames() const { return _frames; }
    float delayPerFrame() const { return _delay; }
    float duration() const { return _delay * static_cast<float>(_frames.size()); }

protected:
    ~Animation() override;

private:
    std::vector<SpriteFrame> _frames;
    float _delay = 0;
};

// Plays an animation once on a sprite.
class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ~Animate() override;

private:
    Animation* _animation = nullptr;
    int _shown = -1;
};

}  // namespace eng
