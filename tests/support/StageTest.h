#pragma once

#include <SDL.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "base/Director.h"
#include "render/HeadlessDevice.h"
#include "render/Texture2D.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "support/HeadlessTest.h"

// A headless engine with an empty scene already running, and the small tools the
// engine tests share: textures and picture files of their own, nodes that report
// their life, and a read-back of what the last frame drew.
class StageTest : public HeadlessTest {
protected:
    explicit StageTest(eng::Size screen = eng::Size(1280, 720)) : HeadlessTest(screen) {}

    void SetUp() override {
        HeadlessTest::SetUp();
        _scene = eng::Scene::create();
        eng::Director::instance().runWithScene(_scene);
    }

    eng::Scene* scene() const { return _scene; }

    // Flags and logs for Probes live as long as the fixture, so a probe that is only
    // deleted when the director resets still has somewhere to write.
    bool& newFlag() {
        _flags.push_back(false);
        return _flags.back();
    }
    std::vector<std::string>& stageLog() { return _log; }

    // A texture nobody else draws with, so each draw call can be told apart.
    static eng::Texture2D* makeTexture(int w, int h, const std::string& name = "") {
        std::vector<uint8_t> px(static_cast<size_t>(w * h * 4), 255);
        return eng::Texture2D::createWithPixels(w, h, px.data(), name);
    }
    static eng::Sprite* makeSprite(float w, float h) {
        return eng::Sprite::createWithTexture(makeTexture(static_cast<int>(w), static_cast<int>(h)));
    }

    // Writes a w x h picture into the test's data folder and returns its full path.
    std::string writePicture(const std::string& name, int w, int h) {
        const std::string path = (dataDir() / name).string();
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        EXPECT_NE(s, nullptr) << SDL_GetError();
        if (!s) return path;
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 100, 50, 255));
        EXPECT_EQ(SDL_SaveBMP(s, path.c_str()), 0) << SDL_GetError();
        SDL_FreeSurface(s);
        return path;
    }

    // Texture handles of the last frame's draw calls, in drawing order.
    std::vector<unsigned> drawnTextures() {
        std::vector<unsigned> out;
        for (const auto& d : device().lastFrameDraws()) out.push_back(d.texture);
        return out;
    }
    // The four corners of one drawn quad, in the order the renderer sends them.
    struct Quad {
        eng::Vertex bl, br, tl, tr;
    };
    // Every quad of the last frame.
    std::vector<Quad> drawnQuads() {
        std::vector<Quad> quads;
        const auto& v = device().lastFrameVertices();
        for (size_t i = 0; i + 3 < v.size(); i += 4) quads.push_back(Quad{v[i], v[i + 1], v[i + 2], v[i + 3]});
        return quads;
    }

private:
    eng::Scene* _scene = nullptr;
    std::deque<bool> _flags;
    std::vector<std::string> _log;
};

// A node that tells when it is deleted and logs its stage and update calls.
class Probe : public eng::Node {
public:
    static Probe* create(bool* deleted = nullptr, std::vector<std::string>* log = nullptr,
                         const std::string& name = "") {
        auto* p = new Probe();
        p->_deleted = deleted;
        p->_log = log;
        p->setName(name);
        return eng::createAutoreleased(p);
    }
    void onEnter() override {
        eng::Node::onEnter();
        note("enter");
    }
    void onExit() override {
        note("exit");
        eng::Node::onExit();
    }
    void update(float dt) override {
        ++updates;
        note("update");
        if (onUpdate) onUpdate(dt);
    }
    int updates = 0;
    std::function<void(float)> onUpdate;

protected:
    ~Probe() override {
        if (_deleted) *_deleted = true;
    }

private:
    void note(const char* what) {
        if (_log) _log->push_back(getName() + ":" + what);
    }
    bool* _deleted = nullptr;
    std::vector<std::string>* _log = nullptr;
};
