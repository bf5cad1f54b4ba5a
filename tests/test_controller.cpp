// A virtual game controller, driven through SDL's own controller layer and the engine's
// event translation, plays the game: no window needed.
#include <SDL.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "KrPlayerInfo.h"
#include "Script.h"
#include "base/Director.h"
#include "game/HvLevelPlan.h"
#include "game/KrGameScene.h"
#include "game/elements/HvBow.h"
#include "game/gui/HvFocusRing.h"
#include "game/gui/HvGameOverWindow.h"
#include "game/gui/HvGamePauseWindow.h"
#include "game/gui/HvLevelCompleteWindow.h"
#include "game/gui/HvLevelSelectScene.h"
#include "game/gui/HvMainMenuScene.h"
#include "game/gui/HvWindowManager.h"
#include "platform/FileUtils.h"
#include "platform/sdl/SdlControllers.h"
#include "platform/sdl/SdlEventTranslator.h"
#include "support/GameTest.h"

namespace {

using eng::KeyCode;
using T = eng::PlatformEvent::Type;

// Fixture that plugs a virtual pad into SDL and lets a test move its buttons and sticks. A helper
// sets a raw value on the pad, and pump() then carries the resulting SDL events through
// _controllers and _translator into the director. Tests check either the key events that came back
// or the state of the game that received them.
class ControllerTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // The window manager is a singleton, so a window left by an earlier test would still be
        // the current one here.
        HvWindowManager::releaseInstance();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        SDL_VirtualJoystickDesc desc;
        // Fields not set below, the callbacks among them, have to be zero: SDL reads the whole
        // struct.
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        // With the full set of controller axes and buttons, the SDL_CONTROLLER_* values serve
        // directly as the raw indices in button() and stick().
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "virtual pad";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(index, 0) << SDL_GetError();
        // The fixture's own handle, used to set the virtual inputs. It is separate from the
        // opening that _controllers does when the arrival event is pumped.
        _joystick = SDL_JoystickOpen(index);
        ASSERT_NE(_joystick, nullptr) << SDL_GetError();
        // Device indices shift as pads come and go; the instance id stays with this pad, so later
        // lookups go by it.
        _id = SDL_JoystickInstanceID(_joystick);
        pump();  // the controller arrives and is opened
        ASSERT_EQ(_controllers.openCount(), 1u);
    }
    void TearDown() override {
        // The order matters: the controllers and the joystick handle are closed while SDL's
        // subsystem is still running, and only then is it shut down.
        _controllers.closeAll();
        // Null if SetUp stopped before opening the pad, or if a test unplugged and closed it
        // itself.
        if (_joystick) {
            SDL_JoystickClose(_joystick);
            for (int i = 0; i < SDL_NumJoysticks(); ++i)
                if (SDL_JoystickGetDeviceInstanceID(i) == _id) SDL_JoystickDetachVirtual(i);
        }
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        HvWindowManager::releaseInstance();
        GameTest::TearDown();
    }

    // SDL's events through the controllers and the translator into the director, as the
    // desktop platform passes them on; the keys they gave.
    std::vector<eng::PlatformEvent> pump() {
        // Polling also makes SDL update its joysticks, which is what turns values set on the
        // virtual pad into events. The queue is drained completely before the director gets the
        // first translated event, so game code never runs in the middle of the polling.
        std::vector<eng::PlatformEvent> out;
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            _controllers.handle(event);
            _translator.translate(event, out);
        }
        for (const auto& e : out) eng::Director::instance().handleEvent(e);
        return out;
    }
    // Setting the button only changes the pad's state; the event appears in pump(). The returned
    // events have already been handled by the director.
    std::vector<eng::PlatformEvent> button(SDL_GameControllerButton b, bool down) {
        SDL_JoystickSetVirtualButton(_joystick, b, down ? 1 : 0);
        return pump();
    }
    // Down and up are pumped separately, as SDL reports changes of state and would miss a press
    // undone before it looked. No frame passes, so a press counts as a single step and the
    // held-key repeat never starts.
    void pressButton(SDL_GameControllerButton b, int times = 1) {
        for (int i = 0; i < times; ++i) {
            button(b, true);
            button(b, false);
        }
    }
    // Takes SDL's raw range, -32768 to 32767, with y positive downwards. The axis keeps the value
    // until it is set again, so a test must send 0 to let go.
    std::vector<eng::PlatformEvent> stick(SDL_GameControllerAxis axis, int16_t value) {
        SDL_JoystickSetVirtualAxis(_joystick, axis, value);
        return pump();
    }
    // Pumps before each step, so that input still waiting reaches the game ahead of that frame.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            pump();
            stepFrames(1);
        }
    }
    // Rotation is 0 when the cannon points straight up and grows clockwise, while aim angles are
    // measured from the right: a rotation of 11 is an aim of 79 degrees.
    static float aimAngle(const HvBow* bow) { return 90.0f - bow->getRotation(); }

    SDL_Joystick* _joystick = nullptr;
    SDL_JoystickID _id = -1;
    eng::SdlControllers _controllers;
    eng::SdlEventTranslator _translator;
};

// Writes key events as text, "+code " for a press and "-code " for a release, and skips other
// types. Comparing the strings therefore checks the order and the number of the events too.
std::string keys(const std::vector<eng::PlatformEvent>& events) {
    std::string s;
    for (const auto& e : events) {
        if (e.type != T::KeyPressed && e.type != T::KeyReleased) continue;
        s += e.type == T::KeyPressed ? "+" : "-";
        s += std::to_string(static_cast<int>(e.key)) + " ";
    }
    return s;
}
// press() and release() must keep the exact format of keys(), trailing space included, so that
// expected sequences can be joined with +.
std::string press(KeyCode k) { return "+" + std::to_string(static_cast<int>(k)) + " "; }
std::string release(KeyCode k) { return "-" + std::to_string(static_cast<int>(k)) + " "; }

TEST_F(ControllerTest, ButtonsAreTheArrowsEnterAndTheBackKey) {
    const std::pair<SDL_GameControllerButton, KeyCode> cases[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, KeyCode::Left}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, KeyCode::Right},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, KeyCode::Up},     {SDL_CONTROLLER_BUTTON_DPAD_DOWN, KeyCode::Down},
        {SDL_CONTROLLER_BUTTON_A, KeyCode::Enter},        {SDL_CONTROLLER_BUTTON_B, KeyCode::Back},
        {SDL_CONTROLLER_BUTTON_START, KeyCode::Menu},
    };
    // An exact match means that each change of a button gives one key event and nothing besides.
    for (const auto& [b, code] : cases) {
        EXPECT_EQ(keys(button(b, true)), press(code)) << b;
        EXPECT_EQ(keys(button(b, false)), release(code)) << b;
    }
    EXPECT_EQ(keys(button(SDL_CONTROLLER_BUTTON_X, true)), "");  // no key of ours
    button(SDL_CONTROLLER_BUTTON_X, false);
}

TEST_F(ControllerTest, TheLeftStickHoldsAnArrowPastAThresholdAndLetsGoNearTheMiddle) {
    struct Step {
        SDL_GameControllerAxis axis;
        int16_t value;
        std::string keys;
    };
    // Each step starts from the state the previous one left, so the order counts. 8000 does not
    // press but 12000 keeps a held arrow, which shows that the mark for pressing lies above the
    // one for letting go. Crossing the middle in one move must release the old arrow before
    // pressing the new one.
    const Step steps[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, 8000, ""},  // resting near the middle
        {SDL_CONTROLLER_AXIS_LEFTX, 20000, press(KeyCode::Right)},
        {SDL_CONTROLLER_AXIS_LEFTX, 12000, ""},  // between the two marks: still held
        {SDL_CONTROLLER_AXIS_LEFTX, 30000, ""},
        {SDL_CONTROLLER_AXIS_LEFTX, 5000, release(KeyCode::Right)},
        {SDL_CONTROLLER_AXIS_LEFTX, -32768, press(KeyCode::Left)},
        {SDL_CONTROLLER_AXIS_LEFTX, 32767, release(KeyCode::Left) + press(KeyCode::Right)},  // flicked across
        {SDL_CONTROLLER_AXIS_LEFTX, 0, release(KeyCode::Right)},
        {SDL_CONTROLLER_AXIS_LEFTY, -20000, press(KeyCode::Up)},  // SDL's y grows downwards
        {SDL_CONTROLLER_AXIS_LEFTY, 20000, release(KeyCode::Up) + press(KeyCode::Down)},
        {SDL_CONTROLLER_AXIS_LEFTY, 0, release(KeyCode::Down)},
        {SDL_CONTROLLER_AXIS_RIGHTX, 32767, ""},  // the right stick aims nothing
    };
    for (const Step& s : steps) EXPECT_EQ(keys(stick(s.axis, s.value)), s.keys) << s.axis << " at " << s.value;
}

// A script's pad and stick lines give what the same moves of a real pad give.
TEST_F(ControllerTest, AScriptedPadGivesTheKeysOfTheRealOne) {
    struct Move {
        const char* line;  // the script's line
        int button;        // or -1 for the left stick
        bool down;
        float x, y;  // the stick, y up
    };
    // The two d-pad buttons overlap, so one is released while the other is still held. The stick
    // goes 0.5, 0.3, 0.25 to compare both sides while it falls back towards the middle.
    const Move moves[] = {
        {"pad a down", SDL_CONTROLLER_BUTTON_A, true, 0, 0},
        {"pad a up", SDL_CONTROLLER_BUTTON_A, false, 0, 0},
        {"pad start down", SDL_CONTROLLER_BUTTON_START, true, 0, 0},
        {"pad start up", SDL_CONTROLLER_BUTTON_START, false, 0, 0},
        {"pad dpad-up down", SDL_CONTROLLER_BUTTON_DPAD_UP, true, 0, 0},
        {"pad dpad-left down", SDL_CONTROLLER_BUTTON_DPAD_LEFT, true, 0, 0},
        {"pad dpad-up up", SDL_CONTROLLER_BUTTON_DPAD_UP, false, 0, 0},
        {"pad dpad-left up", SDL_CONTROLLER_BUTTON_DPAD_LEFT, false, 0, 0},
        {"pad y down", SDL_CONTROLLER_BUTTON_Y, true, 0, 0},
        {"pad y up", SDL_CONTROLLER_BUTTON_Y, false, 0, 0},
        {"stick left 0.5 0", -1, false, 0.5f, 0},
        {"stick left 0.3 0", -1, false, 0.3f, 0},
        {"stick left 0.25 0", -1, false, 0.25f, 0},
        {"stick left -1 1", -1, false, -1, 1},
        {"stick left 1 -0.75", -1, false, 1, -0.75f},
        {"stick left 0 0", -1, false, 0, 0},
    };
    std::string script, real;
    // The stick's last position. Only an axis that differs from it is sent, x before y, so the
    // real pad's keys come in a fixed order for the comparison.
    float x = 0, y = 0;
    for (const Move& m : moves) {
        script += std::string("1 ") + m.line + "\n";
        std::vector<eng::PlatformEvent> events;
        if (m.button >= 0) {
            events = button(static_cast<SDL_GameControllerButton>(m.button), m.down);
        } else {
            // Scaling by 32767 keeps both ends within int16_t, also after y is negated: -1 gives
            // -32767 and 0.25 gives 8192.
            auto value = [](float share) { return static_cast<int16_t>(std::lround(share * 32767)); };
            if (m.x != x) events = stick(SDL_CONTROLLER_AXIS_LEFTX, value(m.x));
            if (m.y != y) {
                // The table has y up and SDL has it down, so y = 1 is sent as -32767.
                const auto more = stick(SDL_CONTROLLER_AXIS_LEFTY, value(-m.y));
                events.insert(events.end(), more.begin(), more.end());
            }
            x = m.x;
            y = m.y;
        }
        real += keys(events);
    }
    const ScriptParseResult parsed = parseScript(script);
    ASSERT_TRUE(parsed.ok) << parsed.error;
    std::vector<eng::PlatformEvent> scripted;
    for (const ScriptEvent& e : parsed.events) scripted.push_back(e.event);
    EXPECT_EQ(keys(scripted), real);
    // Without this, two empty strings would pass as equal.
    EXPECT_NE(real, "");
}

TEST_F(ControllerTest, APadUnpluggedWithTheStickPushedLetsGoOfItsArrow) {
    // The stick is never centred, so the release expected below can only come from the unplugging.
    stick(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    int index = -1;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == _id) index = i;
    // If the pad was not found, index is still -1, the detach fails and the test stops here.
    ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0) << SDL_GetError();
    EXPECT_EQ(keys(pump()), release(KeyCode::Right));
    EXPECT_EQ(_controllers.openCount(), 0u);
    // The handle outlives the device and still has to be closed; the null tells TearDown that
    // nothing is left to do.
    SDL_JoystickClose(_joystick);
    _joystick = nullptr;
}

TEST_F(ControllerTest, TheStickTurnsTheCannonAndBOpensThePauseWindow) {
    startApp();
    KrGame* game = playLevel(0);
    frames(1);
    HvBow* bow = game->getBow();
    stick(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    frames(KrGame::KEY_REPEAT_DELAY + 9);  // one step at once, then one a frame after the wait
    stick(SDL_CONTROLLER_AXIS_LEFTX, 0);
    // With the stick back in the middle these frames must add no turn. The 11 degrees expected
    // next are, at one degree a step, one for the push and ten for the repeats.
    frames(5);
    EXPECT_NEAR(aimAngle(bow), 90.0f - 11, 1e-3f);
    // Up and back with no frame between them makes one key press, hence exactly one power step.
    stick(SDL_CONTROLLER_AXIS_LEFTY, -32767);
    stick(SDL_CONTROLLER_AXIS_LEFTY, 0);
    EXPECT_NEAR(bow->getPower(), KrGame::KEY_START_POWER + KrGame::KEY_POWER_STEP, 1e-3f);
    pressButton(SDL_CONTROLLER_BUTTON_B);
    EXPECT_TRUE(game->isPausedByWindow());
    EXPECT_EQ(game->getShotsFired(), 0);
}

TEST_F(ControllerTest, AVirtualPadAimsFiresAndWinsLevelOne) {
    startApp();
    eng::Director::instance().setDrawing(false);  // the plays read the scene only
    eng::FileUtils::instance().addSearchPath("tests/data/plans");
    const std::vector<HvPlanShot> plan = HvLevelPlan::load(0);
    ASSERT_EQ(plan.size(), 1u);
    const HvPlanShot& shot = plan.front();
    // From straight up and the starting power, in whole presses: as near the plan as the pad goes.
    const long turns = std::lround((90.0f - shot.angle) / KrGame::KEY_TURN_STEP);
    // Rounding to the nearest whole press leaves an error of at most half a step. The sign picks
    // the direction below: positive means up here and right for the turns, and 0 presses nothing.
    const long ups =
        std::lround((HvLevelPlan::powerForDrag(shot.drag) - KrGame::KEY_START_POWER) / KrGame::KEY_POWER_STEP);
    for (long seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        srand48(seed);  // before the men are built: each starts with a random swing
        KrGame* game = playLevel(0);
        while (game->getStepsTaken() < shot.frame) frames(1);
        pressButton(turns > 0 ? SDL_CONTROLLER_BUTTON_DPAD_RIGHT : SDL_CONTROLLER_BUTTON_DPAD_LEFT,
                    static_cast<int>(std::labs(turns)));
        pressButton(ups > 0 ? SDL_CONTROLLER_BUTTON_DPAD_UP : SDL_CONTROLLER_BUTTON_DPAD_DOWN,
                    static_cast<int>(std::labs(ups)));
        EXPECT_NEAR(aimAngle(game->getBow()), shot.angle, HvLevelPlan::ANGLE_SLACK);
        pressButton(SDL_CONTROLLER_BUTTON_A);
        EXPECT_EQ(game->getShotsFired(), 1);
        // The frame limit makes a missed shot fail the check below instead of looping for ever.
        for (int f = 0; f < 2400 && game->getSavedLeftNum() > 0; ++f) frames(1);
        EXPECT_EQ(game->getSavedLeftNum(), 0);
        // On from the complete window by the pad too: A shows the ring on "next", A presses it.
        for (int f = 0; f < 600 && !HvWindowManager::instance()->currentWindow(); ++f) frames(1);
        ASSERT_NE(dynamic_cast<HvLevelCompleteWindow*>(HvWindowManager::instance()->currentWindow()), nullptr);
        pressButton(SDL_CONTROLLER_BUTTON_A, 2);
        frames(1);
        // The scene has been replaced by now, so the game is fetched again rather than read
        // through the old pointer.
        ASSERT_NE(KrGame::instance(), nullptr);
        EXPECT_EQ(KrGame::instance()->getLevelIndex(), 1);
    }
}

// The pad alone opens the windows over a level, moves their focus and presses.
TEST_F(ControllerTest, AVirtualPadPausesMovesToRestartAndPressesIt) {
    startApp();
    KrGame* game = playLevel(0);
    frames(1);
    pressButton(SDL_CONTROLLER_BUTTON_START);  // the options: restart, back
    auto* options = dynamic_cast<HvGameOverWindow*>(HvWindowManager::instance()->currentWindow());
    ASSERT_NE(options, nullptr);
    pressButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN);  // shows the ring on restart
    // The first press only made the ring visible. This one moves it on and the next brings it
    // back, so restart is reached by moving and not just by default.
    pressButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    pressButton(SDL_CONTROLLER_BUTTON_DPAD_UP);
    ASSERT_NE(options->focusRing(), nullptr);
    EXPECT_EQ(options->focusRing()->focused()->getTag(), HvGameOverWindow::BTN_RESTART);
    pressButton(SDL_CONTROLLER_BUTTON_A);
    frames(1);
    ASSERT_NE(KrGame::instance(), nullptr);
    // The old pointer is only compared, not followed, since its scene has been replaced.
    EXPECT_NE(KrGame::instance(), game);
    EXPECT_EQ(KrGame::instance()->getLevelIndex(), 0);
    EXPECT_EQ(HvWindowManager::instance()->currentWindow(), nullptr);

    // B pauses; the ring's way down leads to the exit.
    pressButton(SDL_CONTROLLER_BUTTON_B);
    ASSERT_NE(dynamic_cast<HvGamePauseWindow*>(HvWindowManager::instance()->currentWindow()), nullptr);
    pressButton(SDL_CONTROLLER_BUTTON_A);  // shows the ring on the close icon
    pressButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN, 2);
    pressButton(SDL_CONTROLLER_BUTTON_A);
    frames(1);
    // The running scene's first child is the layer that fills it, so its type tells which screen
    // is showing.
    EXPECT_NE(dynamic_cast<HvLevelSelectScene*>(eng::Director::instance().getRunningScene()->getChildren().front()),
              nullptr);
}

TEST_F(ControllerTest, AVirtualPadWalksFromTheMainMenuToLevelTwo) {
    HvWindowManager::releaseInstance();
    // Player progress is a singleton as well; dropping it here and calling init() after startApp()
    // keeps an earlier test's progress out of which levels are open.
    KrPlayerInfo::releaseInstance();
    startApp();
    KrPlayerInfo::instance()->init();
    eng::Director::instance().runWithScene(HvMainMenuScene::scene());
    frames(1);
    pressButton(SDL_CONTROLLER_BUTTON_A);  // shows the ring on the play button
    pressButton(SDL_CONTROLLER_BUTTON_A);
    frames(1);
    pressButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT);  // shows the ring on the furthest level open (3)
    // The first press only showed the ring on level 3; this one moves it to level 2, whose index
    // is 1.
    pressButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    pressButton(SDL_CONTROLLER_BUTTON_A);
    frames(1);
    auto* game = dynamic_cast<KrGame*>(eng::Director::instance().getRunningScene()->getChildren().front());
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getLevelIndex(), 1);
    // Leaves no progress behind for the tests that follow.
    KrPlayerInfo::releaseInstance();
}

}  // namespace
