#pragma once

#include <vector>

#include "input/EventListener.h"
#include "scene/Node.h"

namespace eng {

// The root of what the director shows.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
};

// A full-screen node that can take touches and keys through virtual handlers.
class Layer : public Node {
public:
    enum class TouchMode { AllAtOnce, OneByOne };

    static Layer* create();
    bool init() override;

    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchListener != nullptr; }
    // Takes effect at the next setTouchEnabled(true), or at once when touches are on.
    void setTouchMode(TouchMode mode);
    void setSwallowsTouches(bool swallow);
    void setKeyboardEnabled(bool enabled);

    // Listeners dropped by a clean-up come back when the layer is put on stage again.
    void onEnter() override;

    virtual bool onTouchBegan(Touch*, Event*) { return false; }
    virtual void onTouchMoved(Touch*, Event*) {}
    virtual void onTouchEnded(Touch*, Event*) {}
    virtual void onTouchCancelled(Touch*, Event*) {}
    virtual void onTouchesBegan(const std::vector<Touch*>&, Event*) {}
    virtual void onTouchesMoved(const std::vector<Touch*>&, Event*) {}
    virtual void onTouchesEnded(const std::vector<Touch*>&, Event*) {}
    virtual void onTouchesCancelled(const std::vector<Touch*>&, Event*) {}
    virtual void onKeyPressed(KeyCode, Event*) {}
    virtual void onKeyReleased(KeyCode, Event*) {}

protected:
    ~Layer() override;

private:
    EventListener* _touchListener = nullptr;
    EventListener* _keyboardListener = nullptr;
    TouchMode _touchMode = TouchMode::AllAtOnce;
    bool _swallow = false;
};

}  // namespace eng
