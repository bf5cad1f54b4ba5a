/*
 * Runs the frame cycle and owns the scene switch. A requested scene waits in `_nextScene` with one
 * retained reference; `step` moves it to `_runningScene`, then runs actions and updates, draws,
 * and drains the autorelease pool. Platform events enter through `handleEvent`, which maps
 * positions with the same `frameView` that drawing uses, so touches land where things are seen.
 * `setPlatform` must come before the first frame, since the device and both sizes derive from it.
 */
#include "base/Director.h"

#include <algorithm>
#include <cmath>

#include "base/Log.h"
#include "render/TextureCache.h"
#include "scene/Scene.h"

namespace eng {

Director& Director::instance() {
    static Director director;
    return director;
}

// The epoch goes up on every call, even for the same platform or null. Null leaves the renderer
// without a device and both sizes at zero.
void Director::setPlatform(Platform* platform) {
    _platform = platform;
    ++_deviceEpoch;
    _renderer.setDevice(platform ? &platform->graphics() : nullptr);
    resetView();
}

GraphicsDevice* Director::graphicsDevice() const { return _platform ? &_platform->graphics() : nullptr; }

void Director::resetView() { _designSize = _frameSize = _platform ? _platform->drawableSize() : Size(); }

void Director::setFrameSize(Size size) {
    if (size.width <= 0 || size.height <= 0) return;  // minimised: keep drawing as before
    _frameSize = size;
}

FrameView Director::frameView() const {
    const int fw = static_cast<int>(_frameSize.width), fh = static_cast<int>(_frameSize.height);
    if (_designSize.width <= 0 || _designSize.height <= 0 || fw <= 0 || fh <= 0) return FrameView::whole(fw, fh);
    const float scale = std::min(_frameSize.width / _designSize.width, _frameSize.height / _designSize.height);
    FrameView view;
    view.framebufferWidth = fw;
    view.framebufferHeight = fh;
    // Rounding could overshoot the drawable or reach zero: the upper bound keeps the offsets below
    // from going negative, the lower one keeps `frameToScene` from dividing by zero.
    view.width = std::max(1, std::min(fw, static_cast<int>(std::lround(_designSize.width * scale))));
    view.height = std::max(1, std::min(fh, static_cast<int>(std::lround(_designSize.height * scale))));
    view.x = (fw - view.width) / 2;
    view.y = (fh - view.height) / 2;
    view.logicalWidth = _designSize.width;
    view.logicalHeight = _designSize.height;
    return view;
}

// Undoes the offset, then the scale. With a 1280x720 design in a 1920x1200 drawable, (960, 600)
// becomes (640, 360). Points in the borders are not clamped: (0, 0) becomes (0, -40), outside the
// scene.
Vec2 Director::frameToScene(Vec2 p) const {
    const FrameView view = frameView();
    if (view.width <= 0 || view.height <= 0) return p;
    return Vec2((p.x - float(view.x)) * view.logicalWidth / float(view.width),
                (p.y - float(view.y)) * view.logicalHeight / float(view.height));
}

// Switches at once instead of waiting for `step`, so the scene has entered when this returns. It
// needs an empty director: at start-up or after `reset`.
void Director::runWithScene(Scene* scene) {
    ENG_ASSERT(scene != nullptr);
    ENG_ASSERT(_runningScene == nullptr);
    replaceScene(scene);
    setNextScene();
}

// The last request before the switch wins; a pending scene it displaces is released without ever
// having entered. Asking again for the pending scene returns early, so it is not retained twice.
void Director::replaceScene(Scene* scene) {
    ENG_ASSERT(scene != nullptr);
    if (scene == _nextScene) return;
    scene->retain();
    if (_nextScene) _nextScene->release();
    _nextScene = scene;
}

// The reference taken in `replaceScene` moves along with the pointer, so nothing is retained here.
// `_nextScene` is emptied before any scene callback runs; a `replaceScene` made from `onExit` or
// `onEnter` is therefore kept for the next frame.
void Director::setNextScene() {
    if (!_nextScene) return;
    Scene* old = _runningScene;
    _runningScene = _nextScene;
    _nextScene = nullptr;
    // Touches in progress belonged to the old scene.
    _touches.clear();
    if (old) {
        old->onExit();
        old->cleanup();
        old->release();
        _sceneLeft = true;
    }
    _runningScene->onEnter();
}

void Director::pause() { _paused = true; }
void Director::resume() { _paused = false; }

// `_lastDt` and the frame count advance even while paused or not drawing.
void Director::step(float dt) {
    setNextScene();
    _lastDt = dt;
    if (!_paused) {
        _actionManager.update(dt);
        _scheduler.update(dt);
    }
    if (_drawing) drawScene();
    ++_frames;
    // Drained after drawing, so objects autoreleased during the frame last through it, and before
    // the texture sweep, because the pool may hold the last reference to a node that still uses a
    // texture.
    AutoreleasePool::instance().drain();
    if (_sceneLeft) {
        // Once the old scene's nodes are gone, so are the textures only they used.
        _sceneLeft = false;
        TextureCache::instance().removeUnusedTextures();
    }
}

void Director::drawScene() {
    _renderer.beginFrame(frameView());
    if (_runningScene) _runningScene->visit(_renderer, Affine::identity());
    _renderer.endFrame();
}

void Director::handleEvent(const PlatformEvent& event) {
    using T = PlatformEvent::Type;
    const Vec2 at = frameToScene(event.location);
    switch (event.type) {
        case T::TouchBegan: {
            if (_touches.count(event.touchId)) return;  // a second "down" for a finger already down
            auto touch = std::make_unique<Touch>(event.touchId, at);
            Touch* raw = touch.get();
            _touches[event.touchId] = std::move(touch);
            _eventDispatcher.dispatchTouches(TouchPhase::Began, {raw});
            break;
        }
        case T::TouchMoved: {
            auto it = _touches.find(event.touchId);
            // An unknown id is normal here: a scene switch forgets the touches in progress, and
            // their later moves and ends are dropped.
            if (it == _touches.end()) return;
            it->second->moveTo(at);
            _eventDispatcher.dispatchTouches(TouchPhase::Moved, {it->second.get()});
            break;
        }
        case T::TouchEnded:
        case T::TouchCancelled: {
            auto it = _touches.find(event.touchId);
            if (it == _touches.end()) return;
            // Taken out of the map before dispatch, so the id is free again for handlers, while
            // this local keeps the Touch alive until they have all returned.
            std::unique_ptr<Touch> touch = std::move(it->second);
            _touches.erase(it);
            touch->moveTo(at);
            _eventDispatcher.dispatchTouches(event.type == T::TouchEnded ? TouchPhase::Ended : TouchPhase::Cancelled,
                                             {touch.get()});
            break;
        }
        case T::KeyPressed: _eventDispatcher.dispatchKey(event.key, true); break;
        case T::KeyReleased: _eventDispatcher.dispatchKey(event.key, false); break;
        case T::Resized:
            setFrameSize(event.size);
            _renderer.invalidate();
            break;
        case T::Exposed: _renderer.invalidate(); break;
        case T::Quit: end(); break;
        default: break;
    }
}

// Scenes go first, while the managers they may call on exit still work, and textures last, once
// their users are released. The second drain takes whatever clearing the managers autoreleased.
// The platform, device epoch, sizes and animation interval are kept.
void Director::reset() {
    if (_nextScene) {
        // A pending scene never entered, so it is only released, with no `onExit`.
        _nextScene->release();
        _nextScene = nullptr;
    }
    if (_runningScene) {
        _runningScene->onExit();
        _runningScene->cleanup();
        _runningScene->release();
        _runningScene = nullptr;
    }
    _touches.clear();
    AutoreleasePool::instance().drain();
    _actionManager.clear();
    _scheduler.clear();
    _eventDispatcher.removeAll();
    AutoreleasePool::instance().drain();
    TextureCache::instance().clear();
    _paused = false;
    _animating = true;
    _quitRequested = false;
    _drawing = true;
    _sceneLeft = false;
    _frames = 0;
}

}  // namespace eng
