#pragma once

#include <box2d/box2d.h>

#include <memory>
#include <string>
#include <vector>

#include "KrEventDispatcher.h"
#include "game/gui/HvWindowsContainer.h"
#include "scene/Scene.h"

class HvGameElement;
class HvLevelDefinition;

// The scene one level is played in. Owns the physics world and every element of the
// level; runs the half-speed frame loop that steps the world and then does the work
// that must not happen inside a step.
class KrGame : public eng::Layer, public KrEventListerner, public KrEventDispatcher, public HvWindowsContainer {
public:
    static const float TIME_SCALE;
    static const std::string EVENT_ARROWS_NUM_CHANGED;
    static const std::string EVENT_SAVED_NUM_CHANGED;

    static eng::Scene* scene(int levelIndex);
    static KrGame* create(int levelIndex);
    static KrGame* instance() { return _instance; }

    bool init(int levelIndex);
    void initPhysics();
    void createLevelFromDefinition(const HvLevelDefinition& definition);

    void update(float dt) override;
    void handleEvent(const std::string& name) override;
    void pauseByWindow() override;
    void resumeByWindow() override;

    // Queues an element of `elements` for removal at the end of the frame.
    void removeElementLater(HvGameElement* element) { elementsToRemove.push_back(element); }

    float getSceneScale() const { return sceneScale; }
    int getArrowsLeftNum() const { return arrowsLeftNum; }
    int getSavedLeftNum() const { return savedLeftNum; }
    int getLevelIndex() const { return levelIndex; }
    b2World* getWorld() const { return world.get(); }
    eng::Node* getGameLayer() const { return gameLayer; }
    eng::Node* getBowLayer() const { return bowLayer; }
    eng::Node* getGuiLayer() const { return guiLayer; }
    const std::vector<HvGameElement*>& getElements() const { return elements; }
    const std::vector<HvGameElement*>& getUpdatedElements() const { return updatedElements; }

protected:
    KrGame() = default;
    ~KrGame() override;

private:
    friend class KrGameTestAccess;
    static KrGame* _instance;

    std::unique_ptr<b2World> world;
    std::unique_ptr<b2ContactListener> contactListener;
    std::vector<HvGameElement*> elements;         // owned: ground, walls, islands
    std::vector<HvGameElement*> updatedElements;  // owned: the crates, updated every frame
    std::vector<HvGameElement*> elementsToRemove;  // not owned: entries of `elements`
    int initialArrowsNum = 0;
    int shotsFired = 0;
    int arrowsLeftNum = 0;
    int savedLeftNum = 0;
    eng::Node* bowLayer = nullptr;
    eng::Node* gameLayer = nullptr;
    eng::Node* guiLayer = nullptr;
    bool finished = false;
    int levelIndex = 0;
    int score = 0;
    float sceneScale = 1;
};
