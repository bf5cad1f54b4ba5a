#include "base/Director.h"

#include "base/Log.h"
#include "render/TextureCache.h"
#include "scene/Scene.h"

namespace eng {

Director& Director::instance() {
    static Director director;
    return director;
}

void Director::setPlatform(Platform* platform) {
    _platform = platform;
    ++_deviceEpoch;
    _renderer.setDevice(platform ? &platform->graphics() : nullptr);
}

GraphicsDevice* Director::graphicsDevice() const { return _platform ? &_platform->graphics() : nullptr; }

Size Director::getVisibleSize() const { return _platform ? _platform->drawableSize() : Size(); }

void Director::runWithScene(Scene* scene) {
    ENG_ASSERT(scene != nullptr);
    ENG_ASSERT(_runningScene == nullptr);
    replaceScene(scene);
    setNextScene();
}

void Director::replaceScene(Scene* scene) {
    ENG_ASSERT(scene != nullptr);
    if (scene == _nextScene) return;
    scene->retain();
    if (_nextScene) _nextScene->release();
    _nextScene = scene;
}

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

void Director::step(float dt) {
    setNextScene();
    _lastDt = dt;
    if (!_paused) {
        _actionManager.update(dt);
        _scheduler.update(dt);
    }
    drawScene();
    ++_frames;
    AutoreleasePool::instance().drain();
    if (_sceneLeft) {
        // Once the old scene's nodes are gone, so are the textures only they used.
        _sceneLeft = false;
        TextureCache::instance().removeUnusedTextures();
    }
}

void Director::drawScene() {
    Size size = getVisibleSize();
    _renderer.beginFrame(static_cast<int>(size.width), static_cast<int>(size.height));
    if (_runningScene) _runningScene->visit(_renderer, Affine::identity());
    _renderer.endFrame();
}

void Director::handleEvent(const PlatformEvent& event) {
    using T = PlatformEvent::Type;
    switch (event.type) {
    case T::TouchBegan: {
        if (_touches.count(event.touchId)) return;  // a second "down" for a finger already down
        auto touch = std::make_unique<Touch>(event.touchId, event.location);
        Touch* raw = touch.get();
        _touches[event.touchId] = std::move(touch);
        _eventDispatcher.dispatchTouches(TouchPhase::Began, {raw});
        break;
    }
    case T::TouchMoved: {
        auto it = _touches.find(event.touchId);
        if (it == _touches.end()) return;
        it->second->moveTo(event.location);
        _eventDispatcher.dispatchTouches(TouchPhase::Moved, {it->second.get()});
        break;
    }
    case T::TouchEnded:
    case T::TouchCancelled: {
        auto it = _touches.find(event.touchId);
        if (it == _touches.end()) return;
        std::unique_ptr<Touch> touch = std::move(it->second);
        _touches.erase(it);
        touch->moveTo(event.location);
        _eventDispatcher.dispatchTouches(event.type == T::TouchEnded ? TouchPhase::Ended : TouchPhase::Cancelled,
                                         {touch.get()});
        break;
    }
    case T::KeyPressed: _eventDispatcher.dispatchKey(event.key, true); break;
    case T::KeyReleased: _eventDispatcher.dispatchKey(event.key, false); break;
    case T::Quit: end(); break;
    default: break;
    }
}

void Director::reset() {
    if (_nextScene) {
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
    _sceneLeft = false;
    _frames = 0;
}

}  // namespace eng
