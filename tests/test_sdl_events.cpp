// The SDL event translation, fed made-up SDL events: no window or video needed.
#include <SDL.h>

#include "platform/sdl/SdlEventTranslator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using eng::KeyCode;
using eng::PlatformEvent;
using T = PlatformEvent::Type;

// SDL_Event is a union, so all of it is zeroed before the type is set. Fields that a helper leaves
// alone, such as key modifiers, then read as zero instead of stack garbage.
SDL_Event blank(Uint32 type) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    return e;
}

// x and y are window points counted from the top left, as SDL gives them. Passing
// SDL_TOUCH_MOUSEID as which marks a mouse event that SDL made up from a touch.
SDL_Event mouseButton(bool down, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e = blank(down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP);
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    return e;
}

// state is the mask of buttons held during the motion. The default is a left drag; 0 is a mouse
// moving with nothing pressed.
SDL_Event mouseMotion(int x, int y, Uint32 state = SDL_BUTTON_LMASK, Uint32 which = 0) {
    SDL_Event e = blank(SDL_MOUSEMOTION);
    e.motion.x = x;
    e.motion.y = y;
    e.motion.state = state;
    e.motion.which = which;
    return e;
}

// Unlike the mouse helpers, x and y are fractions of the window from 0 to 1, with y still going
// down. A finger is known by device and id together.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 7) {
    SDL_Event e = blank(type);
    e.tfinger.touchId = device;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event window(Uint8 what) {
    SDL_Event e = blank(SDL_WINDOWEVENT);
    e.window.event = what;
    return e;
}

// No modifier is held unless the caller sets keysym.mod on the returned event. A nonzero repeat
// marks an auto-repeated press.
SDL_Event key(bool down, SDL_Keycode sym, Uint8 repeat = 0) {
    SDL_Event e = blank(down ? SDL_KEYDOWN : SDL_KEYUP);
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}

// A high-DPI window: 640x360 points, 1280x720 pixels.
class SdlEvents : public ::testing::Test {
protected:
    // Both axes scale by 2 and y is flipped: a point (x, y) becomes pixel (2x, 720 - 2y), so (10,
    // 20) becomes (20, 680).
    void SetUp() override { tr.setSizes(640, 360, 1280, 720); }
    // The translator keeps its touches from one feed to the next within a test, but the returned
    // list is new each time, so indexes count only the events of that call.
    std::vector<PlatformEvent> feed(std::initializer_list<SDL_Event> events) {
        std::vector<PlatformEvent> out;
        for (const SDL_Event& e : events) tr.translate(e, out);
        return out;
    }
    // The types are cast to int so that a mismatch prints as plain numbers.
    static void expectTouch(const PlatformEvent& e, T type, int id, float x, float y) {
        EXPECT_EQ(int(e.type), int(type));
        EXPECT_EQ(e.touchId, id);
        EXPECT_FLOAT_EQ(e.location.x, x);
        EXPECT_FLOAT_EQ(e.location.y, y);
    }
    // The test framework builds a new fixture for each test, so no touch or background state
    // carries over between tests.
    eng::SdlEventTranslator tr;
};

TEST_F(SdlEvents, LeftMouseDragIsTouchZeroInDrawablePixelsFromBottomLeft) {
    auto out =
        feed({mouseMotion(5, 5, 0), mouseButton(true, 10, 20), mouseMotion(100, 180), mouseButton(false, 320, 360)});
    ASSERT_EQ(out.size(), 3u);  // motion before the press is no touch
    expectTouch(out[0], T::TouchBegan, 0, 20, 680);
    expectTouch(out[1], T::TouchMoved, 0, 200, 360);
    expectTouch(out[2], T::TouchEnded, 0, 640, 0);
    EXPECT_FALSE(tr.mouseTouching());
    EXPECT_TRUE(feed({mouseMotion(1, 1, 0)}).empty());
}

TEST_F(SdlEvents, ReleaseOutsideTheWindowStillEndsTheTouch) {
    auto out = feed({mouseButton(true, 600, 10), mouseMotion(700, -30), mouseButton(false, 720, -40)});
    ASSERT_EQ(out.size(), 3u);
    // Positions outside the window are not clamped: 720 * 2 = 1440 and 720 - 2 * (-40) = 800,
    // beyond the 1280x720 drawable.
    expectTouch(out[2], T::TouchEnded, 0, 1440, 800);

    // A release we never saw shows as motion without the button held.
    out = feed({mouseButton(true, 10, 10), mouseMotion(20, 20, 0), mouseButton(false, 30, 30)});
    // The touch ends where the buttonless motion was, (20, 20), and the release that comes
    // afterwards finds no touch to end.
    ASSERT_EQ(out.size(), 2u);
    expectTouch(out[1], T::TouchEnded, 0, 40, 680);
}

// SDL can report one finger both as a touch and as a mouse. If the mouse copy got through, that
// finger would count as two touches.
TEST_F(SdlEvents, OtherButtonsAndTouchSynthesisedMouseAreIgnored) {
    auto out = feed({mouseButton(true, 10, 10, SDL_BUTTON_RIGHT), mouseButton(false, 10, 10, SDL_BUTTON_RIGHT),
                     mouseButton(true, 10, 10, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
                     mouseMotion(12, 12, SDL_BUTTON_LMASK, SDL_TOUCH_MOUSEID),
                     mouseButton(false, 12, 12, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)});
    EXPECT_TRUE(out.empty());

    // A right click in the middle of a left drag leaves the drag alone.
    out = feed({mouseButton(true, 10, 10), mouseButton(true, 10, 10, SDL_BUTTON_RIGHT),
                mouseButton(false, 10, 10, SDL_BUTTON_RIGHT), mouseMotion(11, 10)});
    // Just the left press and the motion. Had the right release ended the touch, the motion would
    // have given nothing.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(int(out[1].type), int(T::TouchMoved));
}

TEST_F(SdlEvents, FingersGetTheLowestFreeSmallIds) {
    // SDL's finger ids can be huge or negative, so they cannot serve as touch ids directly. Here a
    // takes 0 and b takes 1; a lifts and frees 0, which c then takes.
    const SDL_FingerID a = 1234567890123LL, b = -5, c = 42;
    auto out = feed({finger(SDL_FINGERDOWN, a, 0.25f, 0.25f), finger(SDL_FINGERDOWN, b, 0.5f, 1.0f),
                     finger(SDL_FINGERMOTION, a, 0.0f, 0.0f), finger(SDL_FINGERUP, a, 0.1f, 0.0f),
                     finger(SDL_FINGERDOWN, c, 1.0f, 0.5f), finger(SDL_FINGERMOTION, 999, 0.5f, 0.5f)});
    ASSERT_EQ(out.size(), 5u);  // the unknown finger's motion is dropped
    // Fractions scale by the drawable: 0.25 * 1280 = 320, and 720 - 0.25 * 720 = 540.
    expectTouch(out[0], T::TouchBegan, 0, 320, 540);
    expectTouch(out[1], T::TouchBegan, 1, 640, 0);
    expectTouch(out[2], T::TouchMoved, 0, 0, 720);
    expectTouch(out[3], T::TouchEnded, 0, 128, 720);
    expectTouch(out[4], T::TouchBegan, 0, 1280, 360);  // id 0 was free again
    // b and c are still down, holding ids 1 and 0, which is why the next finger gets 2.
    EXPECT_EQ(tr.activeFingers(), 2u);

    // The same finger number on another touch device is another finger.
    out = feed({finger(SDL_FINGERDOWN, c, 0, 0, 8)});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].touchId, 2);
}

TEST_F(SdlEvents, FingerAndMouseNeverShareAnId) {
    // The mouse holds 0, so finger 5 gets 1. The mouse release frees 0 and finger 6 takes it.
    auto out = feed({mouseButton(true, 10, 10), finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f), mouseButton(false, 10, 10),
                     finger(SDL_FINGERDOWN, 6, 0.5f, 0.5f)});
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[1].touchId, 1);
    EXPECT_EQ(out[3].touchId, 0);
    // Touch 0 is a finger now: the mouse waits for it.
    EXPECT_TRUE(feed({mouseButton(true, 1, 1)}).empty());
}

TEST_F(SdlEvents, KeysMapToEngineCodes) {
    const struct {
        SDL_Keycode sym;
        KeyCode code;
    } table[] = {
        {SDLK_ESCAPE, KeyCode::Back},    {SDLK_AC_BACK, KeyCode::Back}, {SDLK_RETURN, KeyCode::Enter},
        {SDLK_KP_ENTER, KeyCode::Enter}, {SDLK_SPACE, KeyCode::Space},  {SDLK_LEFT, KeyCode::Left},
        {SDLK_RIGHT, KeyCode::Right},    {SDLK_UP, KeyCode::Up},        {SDLK_DOWN, KeyCode::Down},
        {SDLK_a, KeyCode::Other},        {SDLK_F1, KeyCode::Other},
    };
    // Keys without a code of their own, such as F1, are still reported, as Other, and not dropped.
    for (const auto& row : table) {
        auto out = feed({key(true, row.sym), key(true, row.sym, 1), key(false, row.sym)});
        ASSERT_EQ(out.size(), 2u) << row.sym;  // the auto-repeat is not a second press
        EXPECT_EQ(int(out[0].type), int(T::KeyPressed));
        EXPECT_EQ(int(out[1].type), int(T::KeyReleased));
        EXPECT_EQ(out[0].key, row.code) << row.sym;
        EXPECT_EQ(out[1].key, row.code) << row.sym;
    }
    // Pins the number behind Back, so reordering the enum fails here.
    EXPECT_EQ(int(KeyCode::Back), 6);
}

// Minimized, hidden and the app's own notice can all tell of the same change, so only a change of
// state is reported. The first SHOWN gives nothing because the translator starts in the
// foreground, MINIMIZED gives the first event and RESTORED the second. The last two app notices
// give one event each.
TEST_F(SdlEvents, BackgroundAndForegroundAreReportedOnceEach) {
    auto out = feed({window(SDL_WINDOWEVENT_SHOWN), window(SDL_WINDOWEVENT_MINIMIZED), window(SDL_WINDOWEVENT_HIDDEN),
                     blank(SDL_APP_WILLENTERBACKGROUND), window(SDL_WINDOWEVENT_RESTORED),
                     window(SDL_WINDOWEVENT_SHOWN), blank(SDL_APP_DIDENTERFOREGROUND),
                     blank(SDL_APP_WILLENTERBACKGROUND), blank(SDL_APP_DIDENTERFOREGROUND)});
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(int(out[0].type), int(T::EnterBackground));
    EXPECT_EQ(int(out[1].type), int(T::EnterForeground));
    EXPECT_EQ(int(out[2].type), int(T::EnterBackground));
    EXPECT_EQ(int(out[3].type), int(T::EnterForeground));
}

TEST_F(SdlEvents, GoingToBackgroundCancelsHeldTouches) {
    auto out = feed({mouseButton(true, 10, 10), finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f),
                     window(SDL_WINDOWEVENT_MINIMIZED), mouseButton(false, 10, 10), finger(SDL_FINGERUP, 3, 0, 0)});
    ASSERT_EQ(out.size(), 5u);  // the late releases belong to touches already cancelled
    // Cancels carry the last known position, (10, 10) in points being (20, 700) in pixels, and
    // come before EnterBackground, so touches are finished by the time the game hears of it.
    expectTouch(out[2], T::TouchCancelled, 0, 20, 700);
    expectTouch(out[3], T::TouchCancelled, 1, 640, 360);
    EXPECT_EQ(int(out[4].type), int(T::EnterBackground));
}

// The repeat and both releases give nothing, so holding F11 does not flip the mode back and forth.
// Either Alt key works, with the main Enter or the keypad one.
TEST_F(SdlEvents, F11AndAltEnterSwitchFullScreenOnThePressAndAreNoKeys) {
    SDL_Event altEnter = key(true, SDLK_RETURN);
    altEnter.key.keysym.mod = KMOD_LALT;
    SDL_Event altEnterUp = key(false, SDLK_RETURN);
    altEnterUp.key.keysym.mod = KMOD_LALT;
    SDL_Event altKpEnter = key(true, SDLK_KP_ENTER);
    altKpEnter.key.keysym.mod = KMOD_RALT;
    auto out = feed({key(true, SDLK_F11), key(true, SDLK_F11, 1), key(false, SDLK_F11), altEnter, altEnterUp,
                     altKpEnter, key(true, SDLK_RETURN)});
    ASSERT_EQ(out.size(), 4u);
    // The three toggles come from F11, left Alt with Enter and right Alt with keypad Enter.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(int(out[i].type), int(T::ToggleFullscreen)) << i;
    // Enter alone is still Enter.
    EXPECT_EQ(int(out[3].type), int(T::KeyPressed));
    EXPECT_EQ(out[3].key, KeyCode::Enter);
}

TEST_F(SdlEvents, CtrlQQuitsOnThePressAndQAloneIsAKey) {
    SDL_Event ctrlQ = key(true, SDLK_q);
    ctrlQ.key.keysym.mod = KMOD_LCTRL;
    SDL_Event ctrlQUp = key(false, SDLK_q);
    ctrlQUp.key.keysym.mod = KMOD_LCTRL;
    SDL_Event rightCtrlQ = key(true, SDLK_q);
    rightCtrlQ.key.keysym.mod = KMOD_RCTRL;
    auto out = feed({ctrlQ, ctrlQUp, rightCtrlQ, key(true, SDLK_q)});
    // The release with Ctrl held gives neither a quit nor a key, so four inputs make three events.
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(int(out[0].type), int(T::Quit));
    EXPECT_EQ(int(out[1].type), int(T::Quit));
    EXPECT_EQ(int(out[2].type), int(T::KeyPressed));
    EXPECT_EQ(out[2].key, KeyCode::Other);
}

TEST_F(SdlEvents, SizeChangesReportTheDrawableAndFocusChangesAreReported) {
    tr.setSizes(800, 450, 1600, 900);  // as the platform does before handing the event over
    auto out = feed({window(SDL_WINDOWEVENT_SIZE_CHANGED), window(SDL_WINDOWEVENT_FOCUS_LOST),
                     window(SDL_WINDOWEVENT_FOCUS_GAINED)});
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(int(out[0].type), int(T::Resized));
    // The size comes from the last setSizes call, since the fed event has zeros in its own size
    // fields. Calling setSizes after translate would report the old size.
    EXPECT_FLOAT_EQ(out[0].size.width, 1600);
    EXPECT_FLOAT_EQ(out[0].size.height, 900);
    EXPECT_EQ(int(out[1].type), int(T::FocusLost));
    EXPECT_EQ(int(out[2].type), int(T::FocusGained));
}

TEST_F(SdlEvents, QuitAndResizedScales) {
    auto out = feed({blank(SDL_QUIT)});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(int(out[0].type), int(T::Quit));

    // The scale is now 1 and the flip uses the new height: y = 600 - 100 = 500. Values kept from
    // SetUp would give (200, 520).
    tr.setSizes(800, 600, 800, 600);  // no high-DPI any more
    out = feed({mouseButton(true, 100, 100)});
    ASSERT_EQ(out.size(), 1u);
    expectTouch(out[0], T::TouchBegan, 0, 100, 500);
}

}  // namespace
