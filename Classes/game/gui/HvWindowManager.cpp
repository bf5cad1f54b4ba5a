/*
 * Keeps a stack of modal windows and one black shade sprite on the layer of the current container.
 * showWindow pauses the container, tells the old top window that it lost the focus and pushes the
 * new one. closeWindow takes a window out, then either hands the focus to the one below or, once
 * the stack is empty, fades the shade out and resumes the container. setContainer has to run
 * before the first showWindow, because it supplies the layer.
 */
#include "game/gui/HvWindowManager.h"

#include <algorithm>

#include "KrAppSettings.h"
#include "actions/Action.h"
#include "base/Log.h"
#include "game/gui/HvWindow.h"
#include "game/gui/HvWindowsContainer.h"
#include "scene/Sprite.h"

HvWindowManager::HvWindowManager() {
    const eng::Size visible = KrAppSettings::visibleSize();
    const eng::Size full = KrAppSettings::fullSize();
    _shade = eng::Sprite::create("pixel.png");
    // The shade is put on and taken off layers repeatedly, so this reference keeps it alive while
    // it has no parent; the destructor gives it back.
    _shade->retain();
    const eng::Size px = _shade->getContentSize();
    // Scale is target size over picture size: a picture 2 wide on a visible width of 960 is scaled
    // by 480. A picture without size would divide by zero.
    if (px.width > 0 && px.height > 0) _shade->setScale(visible.width / px.width, full.height / px.height);
    _shade->setColor(eng::Color3B::BLACK);
    _shade->setOpacity(SHADE_OPACITY);
    _shade->setPosition(visible.width * 0.5f, visible.height * 0.5f);
}

HvWindowManager::~HvWindowManager() {
    _shade->stopAllActions();
    _shade->removeFromParent();
    _shade->release();
}

void HvWindowManager::setContainer(HvWindowsContainer* container) {
    // Whatever is still on the stack went (or goes) away with the previous scene.
    _windows.clear();
    _currentWindow = nullptr;
    if (_shade->getParent()) {
        _shade->stopAllActions();
        _shade->removeFromParent();
    }
    _container = container;
    _layer = container->getLayer();
}

void HvWindowManager::forgetContainer(HvWindowsContainer* container) {
    HvWindowManager* manager = existing();
    // A container that has already been replaced must not wipe the stack of its successor.
    if (!manager || manager->_container != container) return;
    HvWindowManager& m = *manager;
    m._windows.clear();
    m._currentWindow = nullptr;
    // The container's windows layer is still alive here (the node part of the container
    // is destroyed after this base); take the shade off it.
    if (m._shade->getParent()) {
        m._shade->stopAllActions();
        m._shade->removeFromParent();
    }
    m._container = nullptr;
    m._layer = nullptr;
}

void HvWindowManager::showWindow(HvWindow* window) {
    ENG_ASSERT_MSG(_container != nullptr && _layer != nullptr, "no windows container: call setContainer first");
    _container->pauseByWindow();
    if (_currentWindow) {
        _currentWindow->onLooseFocus();
    } else if (_shade->getParent() == _layer) {
        // The last window closed moments ago and the shade is still fading out: keep it
        // where it is, under everything, and bring it back from its current opacity.
        _shade->stopAllActions();
        _shade->runAction(eng::FadeTo::create(SHADE_FADE_TIME, SHADE_OPACITY));
    } else {
        if (_shade->getParent()) _shade->removeFromParent();
        _shade->setOpacity(0);
        _layer->addChild(_shade);
        _shade->runAction(eng::FadeTo::create(SHADE_FADE_TIME, SHADE_OPACITY));
    }
    _windows.push_back(window);
    const eng::Size visible = KrAppSettings::visibleSize();
    window->setPosition(visible.width * 0.5f, visible.height * 0.5f);
    _layer->addChild(window);
    window->onGetFocus();
    _currentWindow = window;
}

void HvWindowManager::closeWindow(HvWindow* window) {
    if (window && window == _currentWindow) {
        _windows.pop_back();
        window->removeFromParent();
        _currentWindow = nullptr;
        checkFocus();
        return;
    }
    // A window below the top leaves without any focus change: with A, B and C open, closing A
    // leaves B and C, and C stays current.
    auto it = std::find(_windows.begin(), _windows.end(), window);
    if (it != _windows.end()) {
        _windows.erase(it);
        window->removeFromParent();
    }
    if (_windows.empty()) onLastWindowClosed();
}

void HvWindowManager::checkFocus() {
    if (!_windows.empty()) {
        _currentWindow = _windows.back();
        _currentWindow->onGetFocus();
        return;
    }
    onLastWindowClosed();
}

bool HvWindowManager::onKey(eng::KeyCode code) { return _currentWindow && _currentWindow->onKey(code); }

void HvWindowManager::onLastWindowClosed() {
    fadeOutShade();
    _currentWindow = nullptr;
    if (_container) _container->resumeByWindow();
}

void HvWindowManager::fadeOutShade() {
    // Cancels a fade-in still under way, which would work against the fade-out. The shade leaves
    // the layer only when the fade ends, so a showWindow before that finds it still there.
    _shade->stopAllActions();
    if (!_shade->getParent()) return;
    _shade->runAction(eng::Sequence::create({eng::FadeTo::create(SHADE_FADE_TIME, 0), eng::RemoveSelf::create()}));
}
