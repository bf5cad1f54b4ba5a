#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "actions/ActionManager.h"
#include "base/Scheduler.h"
#include "base/Types.h"
#include "input/EventDispatcher.h"
#include "platform/Platform.h"
#include "render/Renderer.h"

namespace eng {

class GraphicsDevice;
class Scene;

// Runs scenes: one frame is step(dt). The platform (window or headless) is set by the
// application before the first scene.
class Director {
public:
    static Director& instance();

    void setPlatform(Platform* platform);
    Platform* platform() const { return _platform; }
    GraphicsDevice* graphicsDevice() const;
    // Changes whenever the platform (and with it the graphics device) changes, so that
    // textures made on an earlier device never touch the current one.
    unsigned long deviceEpoch() const { return _deviceEpoch; }

    // The layout's size: scene coordinates run over it. It is the drawable size in pixels
    // when the platform is set (or the view is reset); when the window's size changes
    // later, the scenes keep this size and are scaled into the new drawable, centred,
    // with black borders, and touches are mapped back the same way.
    Size getVisibleSize() const { return _designSize; }
    // The drawable size in pixels, as the platform last reported it.
    Size getFrameSize() const { return _frameSize; }
    // Takes both sizes from the platform's drawable afresh (at start-up, before the
    // first screen is laid out).
    void resetView();
    // The drawable changed size (a resize, full screen on or off).
    void setFrameSize(Size size);
    // Where the scenes land in the drawable now.
    FrameView frameView() const;
    // A point in drawable pixels (origin bottom-left) in scene coordinates.
    Vec2 frameToScene(Vec2 framePoint) const;

    void setAnimationInterval(double seconds) { _animationInterval = seconds; }
    double getAnimationInterval() const { return _animationInterval; }
    void setDisplayStats(bool show) { _displayStats = show; }

    void runWithScene(Scene* scene);
    // The switch happens at the start of the next frame; the old scene is then released.
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return _runningScene; }
    // A scene is waiting to replace the running one at the next frame.
    bool isSceneChangePending() const { return _nextScene != nullptr; }

    // While paused, updates and actions stand still; drawing and input go on.
    void pause();
    void resume();
    bool isPaused() const { return _paused; }
    // The main loop stops calling step() while animation is stopped.
    void stopAnimation() { _animating = false; }
    void startAnimation() { _animating = true; }
    bool isAnimating() const { return _animating; }

    // One frame: switch scene if asked, run actions and updates, draw, drain the pool.
    void step(float dt);
    // Off: step() skips drawing (a program that only reads the scene's state after each
    // frame). On again after reset().
    void setDrawing(bool draw) { _drawing = draw; }
    bool isDrawing() const { return _drawing; }
    void drawScene();
    uint64_t frameCount() const { return _frames; }
    float lastDeltaTime() const { return _lastDt; }

    // Input from the platform: touches become Touch objects dispatched to listeners.
    void handleEvent(const PlatformEvent& event);

    Scheduler& getScheduler() { return _scheduler; }
    ActionManager& getActionManager() { return _actionManager; }
    EventDispatcher& getEventDispatcher() { return _eventDispatcher; }
    Renderer& getRenderer() { return _renderer; }

    void end() { _quitRequested = true; }
    bool isQuitRequested() const { return _quitRequested; }

    // Drops every scene, action, update, listener, touch and cached texture, so the next
    // run (or test) starts from nothing.
    void reset();

private:
    Director() = default;
    void setNextScene();

    Platform* _platform = nullptr;
    Size _designSize;
    Size _frameSize;
    unsigned long _deviceEpoch = 0;
    Scheduler _scheduler;
    ActionManager _actionManager;
    EventDispatcher _eventDispatcher;
    Renderer _renderer;
    Scene* _runningScene = nullptr;
    Scene* _nextScene = nullptr;
    double _animationInterval = 1.0 / 60.0;
    bool _displayStats = false;
    bool _paused = false;
    bool _animating = true;
    bool _quitRequested = false;
    bool _drawing = true;
    bool _sceneLeft = false;  // a scene went this frame: its pictures go at the frame's end
    uint64_t _frames = 0;
    float _lastDt = 0;
    std::map<int, std::unique_ptr<Touch>> _touches;
};

}  // namespace eng
