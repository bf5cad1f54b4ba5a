#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "GameTest.h"
#include "KrPlayerInfo.h"
#include "base/Director.h"
#include "game/gui/HvWindowManager.h"
#include "scene/Scene.h"
#include "text/Label.h"
#include "ui/MenuItem.h"

// GameTest for screens and windows: settings started as at launch, a fresh window
// manager, and tools to find what a screen shows and to tap it where it is drawn.
class UiTest : public GameTest {
protected:
    explicit UiTest(eng::Size screen = eng::Size(1280, 720)) : GameTest(screen) {}

    void SetUp() override {
        GameTest::SetUp();
        HvWindowManager::releaseInstance();
        KrPlayerInfo::releaseInstance();
        // as the start-up layer does it
        startApp();
        KrPlayerInfo::instance()->init();
    }
    void TearDown() override {
        HvWindowManager::releaseInstance();
        GameTest::TearDown();
        KrPlayerInfo::releaseInstance();
    }

    static eng::Vec2 visible() {
        const eng::Size s = eng::Director::instance().getVisibleSize();
        return eng::Vec2(s.width, s.height);
    }

    // The centre of a node's box on screen, whatever its anchor.
    static eng::Vec2 screenCentre(const eng::Node* node) {
        const eng::Size s = node->getContentSize();
        return node->convertToWorldSpace(eng::Vec2(s.width * 0.5f, s.height * 0.5f));
    }
    // A node's box on screen (unrotated nodes only).
    static eng::Rect screenBox(const eng::Node* node) {
        const eng::Size s = node->getContentSize();
        const eng::Vec2 a = node->convertToWorldSpace(eng::Vec2(0, 0));
        const eng::Vec2 b = node->convertToWorldSpace(eng::Vec2(s.width, s.height));
        return eng::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
    }
    void tapNode(const eng::Node* node) { tap(screenCentre(node)); }
    // Shows `scene` in place of the running one (or as the first) and lets it settle.
    void showScene(eng::Scene* scene, int frames = 2) {
        eng::Director& director = eng::Director::instance();
        if (director.getRunningScene())
            director.replaceScene(scene);
        else
            director.runWithScene(scene);
        stepFrames(frames);
    }

    // Every node under `root` (root included) that passes `pick`, in tree order.
    static void collect(eng::Node* root, const std::function<bool(eng::Node*)>& pick, std::vector<eng::Node*>& out) {
        if (pick(root)) out.push_back(root);
        for (eng::Node* child : root->getChildren()) collect(child, pick, out);
    }
    // Every node of type T under `root`, in tree order.
    template <typename T>
    static std::vector<T*> nodesUnder(eng::Node* root) {
        std::vector<eng::Node*> nodes;
        collect(
            root, [](eng::Node* n) { return dynamic_cast<T*>(n) != nullptr; }, nodes);
        std::vector<T*> out;
        for (eng::Node* n : nodes) out.push_back(static_cast<T*>(n));
        return out;
    }
    static std::vector<eng::Label*> labelsUnder(eng::Node* root) { return nodesUnder<eng::Label>(root); }
    static eng::Label* labelWithText(eng::Node* root, const std::string& text) {
        for (eng::Label* l : labelsUnder(root))
            if (l->getString() == text) return l;
        return nullptr;
    }
    static std::vector<eng::MenuItem*> menuItemsUnder(eng::Node* root) { return nodesUnder<eng::MenuItem>(root); }
    static eng::MenuItem* itemWithTag(eng::Node* root, int tag) {
        for (eng::MenuItem* item : menuItemsUnder(root))
            if (item->getTag() == tag) return item;
        return nullptr;
    }
    // The text of a text button (its normal picture's label).
    static std::string buttonText(const eng::MenuItem* item) {
        for (eng::Node* n : item->getNormalImage()->getChildren())
            if (auto* l = dynamic_cast<eng::Label*>(n)) return l->getString();
        return "";
    }

    // The layer of the running scene (its first child) as T, or null.
    template <typename T>
    static T* runningLayer() {
        eng::Scene* scene = eng::Director::instance().getRunningScene();
        if (!scene || scene->getChildren().empty()) return nullptr;
        return dynamic_cast<T*>(scene->getChildren().front());
    }

    int sounds(const std::string& name) { return audio().countOf("playEffect", name + ".mp3"); }
};
