#pragma once

#include <box2d/box2d.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "KrEventDispatcher.h"
#include "KrPointerView.h"
#include "game/HvLevelPlan.h"
#include "game/HvPlayRecorder.h"
#include "game/KrStepClock.h"
#include "game/gui/HvWindowsContainer.h"
#include "platform/Platform.h"
#include "scene/Scene.h"

class HvArrow;
class HvBow;
class HvContactListener;
class HvGameElement;
class HvGameGui;
class HvHintView;
class HvHangedMan;
class HvLevelDefinition;
namespace eng {
class MenuItem;
}

// The scene one level is played in. Owns the physics world and every element of the
// level; runs the half-speed loop that steps the world in fixed steps and after each one
// does the work that must not happen inside a step.
class KrGame : public eng::Layer, public KrEventListerner, public KrEventDispatcher, public HvWindowsContainer {
public:
    static const float TIME_SCALE;
    // The world's one step (seconds of game time): a 60 Hz frame's time times TIME_SCALE.
    // Frames of any length are turned into whole steps of this length (KrStepClock).
    static const float FIXED_STEP;
    static const std::string EVENT_ARROWS_NUM_CHANGED;
    static const std::string EVENT_SAVED_NUM_CHANGED;

    static eng::Scene* scene(int levelIndex);
    static KrGame* create(int levelIndex);
    // A level that is not in the catalogue (a level file): it records no progress and no
    // score, and its end windows offer to play it again instead of the next level. The
    // definition is shared by every attempt at it.
    static eng::Scene* scene(std::shared_ptr<const HvLevelDefinition> customLevel);
    static KrGame* create(std::shared_ptr<const HvLevelDefinition> customLevel);
    static KrGame* instance() { return _instance; }

    // --- the level editor of the page
    // The level as the editor shows it: built and drawn as a play of it starts, but never
    // stepped (no physics, no health lost, no windows), without the heads-up display, deaf to
    // touches and keys. Any level the reader builds shows, playable or not.
    static eng::Scene* editScene(std::shared_ptr<const HvLevelDefinition> level);
    // A try of the level being edited: played as a custom level, and every way out of it (its
    // end windows' "返回编辑", the pause window's quit) leads back to its edit view.
    static eng::Scene* editorTryScene(std::shared_ptr<const HvLevelDefinition> level);
    bool isEditView() const { return _editView; }
    bool isFromEditor() const { return _fromEditor; }
    // Replaces the running try with the edit view of its level and tells the editor's hook.
    static void backToEditor();
    // Called each time a try hands the level back to the editor (the page then edits on).
    static void setBackToEditorHook(std::function<void()> hook) { _backToEditorHook = std::move(hook); }

    // --- recording and replaying a play
    // The random numbers the next level built starts from (a replay, --seed). Without one a
    // level keeps the generator as it stands when srand48 could have made it, else seeds it
    // with a fresh draw: either way the level's seed replays it.
    static void setNextLevelSeed(long seed);
    long getSeed() const { return _seed; }
    // The play of this level so far, as a replay would give it again.
    const HvPlayRecording& getRecording() const { return _recorder.recording(); }
    // The last play won of the level running now (also while it is replayed); null when the
    // level running now has not been won.
    static const HvPlayRecording* lastWonPlay();
    // The level's win kept for "回放" (a won play of another level is not offered), or none.
    static void rememberWonPlay(const HvPlayRecording& play);
    static void forgetLastWonPlay();
    // Replaces the running scene with a replay of `play`: its level (a level from a file:
    // `customLevel`) with its seed, its inputs fed at their steps, at the usual speed. A replay
    // records nothing and takes no input but its skip; once won it shows the level-complete
    // window again.
    static void startReplay(const HvPlayRecording& play, std::shared_ptr<const HvLevelDefinition> customLevel);
    bool isReplaying() const { return _replay != nullptr; }
    // The rest of the replay runs to its end as fast as the frames allow.
    void skipReplay();
    bool isSkippingReplay() const { return _replay && _replay->skipping; }
    // The replay's "skip" button (null in a play).
    eng::MenuItem* getSkipButton() const { return _skipButton; }
    // The step the level-complete window showed at; -1 while it has not.
    long getWinStep() const { return _winStep; }
    // Steps a skipped replay runs in one frame: ten seconds of play, so that most replays end
    // in a frame or two, while a slow phone still draws a few frames a second meanwhile.
    static constexpr int SKIP_STEPS_PER_FRAME = 600;
    // A pinned aim for the next shot the launcher fires (a script's "aim" line): see
    // HvPlayInput::SHOT. Pins are taken in order, one a shot.
    void pinNextShot(float angle, float power);

    bool init(int levelIndex);
    bool init(std::shared_ptr<const HvLevelDefinition> customLevel);
    void initPhysics();
    void createLevelFromDefinition(const HvLevelDefinition& definition);

    void update(float dt) override;
    void handleEvent(const std::string& name) override;
    void pauseByWindow() override;
    void resumeByWindow() override;
    // The window lost the focus: the pause window opens unless a window is open already.
    void onFocusLost();

    // --- aiming and shooting
    void onTouchesBegan(const std::vector<eng::Touch*>& touches, eng::Event* event) override;
    void onTouchesMoved(const std::vector<eng::Touch*>& touches, eng::Event* event) override;
    void onTouchesEnded(const std::vector<eng::Touch*>& touches, eng::Event* event) override;
    void onTouchesCancelled(const std::vector<eng::Touch*>& touches, eng::Event* event) override;
    // Aims at a point given in screen pixels.
    void UpdateShotVector(eng::Vec2 location);
    void drawTrajectory(b2Vec2 origin, b2Vec2 velocity);
    // The preview's dots in screen pixels: one every four steps of a ball launched from
    // origin (metres, on the unscaled root) at velocity.
    static constexpr int TRAJECTORY_DOTS = 45;
    std::vector<eng::Vec2> trajectoryDots(b2Vec2 origin, b2Vec2 velocity);
    void removeTrajectoryDots();
    // Position after n physics steps of 1/60 s from start with the given velocity.
    b2Vec2 getTrajectoryPoint(b2Vec2& start, b2Vec2& velocity, float n);
    // Queues a projectile for the next frame; angle in degrees (node convention).
    void launchArrow(float angle, b2Vec2 velocity, b2Vec2 position, bool byPlayer);

    // --- aiming by keys (a keyboard's arrows, a gamepad's stick): left and right turn the
    // cannon, up and down set its power, Space or Enter fires. The aim is the one a drag
    // makes, drawn the same, dots and all.
    static constexpr float KEY_TURN_STEP = 1.0f;    // degrees a press turns
    static constexpr float KEY_POWER_STEP = 0.02f;  // power a press adds or takes
    static constexpr float KEY_START_POWER = 0.6f;  // before the cannon was ever aimed
    static constexpr int KEY_REPEAT_DELAY = 15;     // steps a key is held before it repeats, then one a step
    // A key went down or up; true when it was one of the aiming keys and so used here.
    bool onAimKey(eng::KeyCode code, bool pressed);
    bool isAimingByKeys() const { return _aimingByKeys; }
    // The aim the keys hold: degrees counter-clockwise from +x, and the power (0.3 to 1).
    float getKeyAimAngle() const { return _keyAngle; }
    float getKeyAimPower() const { return _keyPower; }

    // --- contact rules (called from inside the physics step: they only record work)
    void cutTheRopeOnSensor(b2Body* sensorBody);
    void onAutoArrowHit(b2Body* launcherBody);
    void onArrowPackHit(b2Body* packBody);
    // A projectile came to rest; running short of shots never decides a level.
    void checkEnoughArrows() {}

    // --- outcome
    int aliveHangedNum() const;
    void onAllHangmanSaved();
    void onLevelCompleted();
    void onLevelFailed();
    // Replace the running scene with a fresh attempt at this level / the next one.
    static void restart();
    static void startNextLevel();

    // --- hints: the next shot of the level's stored plan, drawn as a ghost aim
    // From this failed try of a level on, its next tries show the hint by themselves.
    static constexpr int TRIES_BEFORE_HINT = 2;
    // Shows the hint from now on, for this level, also after restarts; false when the level
    // has no plan. A level shows it by itself after its second failed try.
    bool showHint();
    bool isHintShown() const { return _hintShown; }
    bool hasPlan() const { return !_plan.empty(); }
    const std::vector<HvPlanShot>& getPlan() const { return _plan; }
    // The plan's shot the hint shows now, or null (no hint, or every shot of the plan fired).
    const HvPlanShot* hintShot() const;
    // The play has left the plan (a shot fired off it, or one not fired in time): the hint
    // offers a restart and shows the first shot.
    bool isHintOffPlan() const;
    // Where the hint's hand points, in screen pixels: a finger put down and lifted there
    // fires the hint's shot.
    eng::Vec2 hintTouchPoint() const;
    // Failed tries and hints asked for are kept per level for the program's run.
    static void forgetHints();
    // Every level shows its hint from its start (--hint).
    static void setHintAlwaysShown(bool on) { _hintAlways = on; }

    // Queues an element of `elements` for removal at the end of the frame.
    void removeElementLater(HvGameElement* element) { elementsToRemove.push_back(element); }

    float getSceneScale() const { return sceneScale; }
    int getArrowsLeftNum() const { return arrowsLeftNum; }
    int getSavedLeftNum() const { return savedLeftNum; }
    // -1 for a custom level.
    int getLevelIndex() const { return levelIndex; }
    bool isCustomLevel() const { return _customLevel != nullptr; }
    const std::shared_ptr<const HvLevelDefinition>& getCustomLevel() const { return _customLevel; }
    int getShotsFired() const { return shotsFired; }
    // Fixed steps begun since the level started: the game's own clock, in 1/60 s of frame time.
    long getStepsTaken() const { return _stepsTaken; }
    HvBow* getBow() const { return bow; }
    HvGameGui* getGui() const { return gui; }
    HvHintView* hintView() const { return _hintView; }
    KrPointerView<HvArrow> getArrows() const { return KrPointerView<HvArrow>(arrows); }
    KrPointerView<HvHangedMan> getHangedMen() const { return KrPointerView<HvHangedMan>(hangedMen); }
    bool isFinished() const { return finished; }
    int getScore() const { return score; }
    b2World* getWorld() const { return world.get(); }
    eng::Node* getGameLayer() const { return gameLayer; }
    eng::Node* getBowLayer() const { return bowLayer; }
    eng::Node* getGuiLayer() const { return guiLayer; }
    KrPointerView<HvGameElement> getElements() const { return KrPointerView<HvGameElement>(elements); }
    KrPointerView<HvGameElement> getUpdatedElements() const { return KrPointerView<HvGameElement>(updatedElements); }

protected:
    KrGame() = default;
    ~KrGame() override;

private:
    friend class KrGameTestAccess;
    static KrGame* _instance;

    // A projectile asked for since the last frame.
    struct ArrowToAdd {
        float angle;  // degrees, node convention
        b2Vec2 velocity;
        b2Vec2 position;
        ArrowToAdd(float angle_, b2Vec2 velocity_, b2Vec2 position_)
            : angle(angle_), velocity(velocity_), position(position_) {}
    };
    static constexpr int TRAJECTORY_TAG = 555;
    // A shot the player fired, as the plan writes shots.
    struct PlayerShot {
        long step;
        float angle;
        float power;
    };

    // The editor's scenes of a level: its still view (editView) or a try of it.
    static eng::Scene* editorScene(std::shared_ptr<const HvLevelDefinition> level, bool editView);
    // init's work once the level's definition is known.
    bool initWithDefinition(const HvLevelDefinition& definition);
    void handleOutcomeEvent(const std::string& name);
    // Shows the outcome window whose delay has run out; true when a window now pauses the scene.
    bool runDueOutcome();
    // One step of the frame loop: a replay's inputs due, the outcome due, the world's step and
    // a held key's repeat. False when a window now pauses the scene.
    bool takeStep();
    // One physics step and the work after it.
    void advance(float step);
    // The player's touches and keys, recorded, then handled.
    void touchBegan(eng::Vec2 location);
    void touchMoved(eng::Vec2 location);
    void touchEnded();
    void touchCancelled();
    bool aimKey(eng::KeyCode code, bool pressed);
    void recordTouch(HvPlayInput::Kind kind, const std::vector<eng::Touch*>& touches);
    void deliverReplayInputs();
    static long takeLevelSeed();
    void addSkipButton();
    // Takes spent balls that can meet nothing any more out of the simulation.
    void retireBallsOutOfPlay();
    // The plan's shot to show (-1: none) and whether the play has left the plan.
    int hintIndex(bool* offPlan) const;
    // Redraws the hint when its shot changed and keeps its timing.
    void updateHint();
    // One step of a held or pressed aiming key.
    void stepKeyAim(eng::KeyCode code);
    // Starts an aim by keys from where the cannon points now.
    void beginKeyAim();
    // Aims where the keys' angle and power point, as a finger there would.
    void aimAsKeysHold();
    void fireByKeys();
    void dropKeyAim();

    std::unique_ptr<b2World> world;
    HvBow* bow = nullptr;
    std::unique_ptr<HvContactListener> contactListener;
    HvGameGui* gui = nullptr;
    std::vector<b2Body*> bodiesToCut;                     // rope sensors hit during this step, each once
    std::vector<std::unique_ptr<HvHangedMan>> hangedMen;  // in creation order
    std::vector<std::unique_ptr<HvArrow>> arrows;         // in creation order
    std::vector<ArrowToAdd> arrowsToAdd;
    std::vector<std::unique_ptr<HvGameElement>> elements;         // ground, walls, islands, gallows, launchers, packs
    std::vector<std::unique_ptr<HvGameElement>> updatedElements;  // the crates, updated every frame
    std::vector<HvGameElement*> elementsToRemove;                 // entries of `elements`, deleted after the step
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
    KrStepClock _stepClock{FIXED_STEP};
    long _stepsTaken = 0;
    // The step before which each outcome window shows (counted in steps, so that the window
    // and the score fall on the same step at any display rate); -1: not due.
    long _completeDueStep = -1;
    long _failDueStep = -1;
    // What the window shows of the design frame, in metres: a ball beyond these sides is off screen.
    float _shownLeft = 0, _shownRight = 0;

    std::vector<HvPlanShot> _plan;  // the level's stored plan; empty: no hints
    std::vector<PlayerShot> _playerShots;
    bool _hintShown = false;
    HvHintView* _hintView = nullptr;
    int _hintDrawn = -2;  // the shot the ghost shows (-1 none, -2 not drawn yet)
    bool _hintDrawnOffPlan = false;
    static std::map<int, int> _failedTries;  // level index -> failed tries this run
    static std::map<int, bool> _hintAsked;   // level index -> the player asked for the hint
    static bool _hintAlways;
    std::shared_ptr<const HvLevelDefinition> _customLevel;  // null for a catalogue level
    bool _editView = false;
    bool _fromEditor = false;
    static std::function<void()> _backToEditorHook;
    bool _aimingByKeys = false;
    float _keyAngle = 90;
    float _keyPower = KEY_START_POWER;
    eng::KeyCode _heldKey = eng::KeyCode::None;  // the aiming key held down, repeating after a delay
    int _heldFrames = 0;                         // steps it has been held

    struct Replay {
        HvPlayRecording play;
        size_t next = 0;  // the input fed next
        bool skipping = false;
    };
    long _seed = 0;
    HvPlayRecorder _recorder;
    std::unique_ptr<Replay> _replay;                    // set: this scene replays a play
    std::vector<std::pair<float, float>> _pinnedShots;  // angle and power, taken from the front
    long _winStep = -1;
    eng::MenuItem* _skipButton = nullptr;
    static bool _nextSeedGiven;
    static long _nextSeed;
};
