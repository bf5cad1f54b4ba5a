/*
 * Checks the stack of open windows: which one holds the focus, when the screen behind it is paused
 * and resumed, how the shade fades, and which taps outside a window close it. Every test begins
 * with a fresh scene whose CountingContainer is registered with the shared manager, then shows and
 * closes ProbeWindows and reads the counters, the child order of the windows layer and the shade.
 * Fades advance and scene replacements take effect as stepFrames runs, so a check placed before it
 * sees the state right after the call. Windows are autoreleased, so one that has not been shown
 * yet must not be kept across a frame.
 */
#include "game/gui/HvWindow.h"
#include "game/gui/HvWindowManager.h"
#include "game/gui/HvWindowsContainer.h"
#include "scene/Sprite.h"
#include "support/UiTest.h"
#include "ui/Menu.h"

namespace {

// A container that counts how often windows pause and resume it.
class CountingContainer : public eng::Layer, public HvWindowsContainer {
public:
    static CountingContainer* create() { return eng::createAutoreleased(new CountingContainer()); }
    bool init() override {
        if (!eng::Layer::init()) return false;
        // The layer has to exist before any window is shown: getLayer() aborts while _windowsLayer
        // is null.
        _windowsLayer = eng::Node::create();
        addChild(_windowsLayer);
        return true;
    }
    // Both overrides count first and then forward to the base, so isPausedByWindow() keeps
    // following the real calls.
    void pauseByWindow() override {
        ++pauses;
        HvWindowsContainer::pauseByWindow();
    }
    void resumeByWindow() override {
        ++resumes;
        HvWindowsContainer::resumeByWindow();
    }
    int pauses = 0;
    int resumes = 0;
};

// A window with an optional rectangle to close around; counts its focus gains.
class ProbeWindow : public HvWindow {
public:
    static ProbeWindow* create() { return eng::createAutoreleased(new ProbeWindow()); }
    static ProbeWindow* createWithBounds(eng::Rect rect) {
        ProbeWindow* w = create();
        // The rectangle is measured from the window's own position, which is the screen centre
        // once it is shown.
        w->addClosingBounds(rect);
        return w;
    }
    void onGetFocus() override {
        // Forwarding below matters as much as counting, because tests with closing bounds rely on
        // the base's focus handling too.
        ++focusGains;
        HvWindow::onGetFocus();
    }
    int focusGains = 0;
};

// Holds the scene and container for one test; both are raw pointers, kept alive by the director
// and the scene graph.
class WindowManagerTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        scene = eng::Scene::create();
        container = CountingContainer::create();
        scene->addChild(container);
        eng::Director::instance().runWithScene(scene);
        // The manager is a singleton that outlives a single test. Registering a new container also
        // empties its stack, so no window of an earlier test is carried over.
        manager()->setContainer(container);
    }
    static HvWindowManager* manager() { return HvWindowManager::instance(); }
    eng::Node* layer() const { return container->getLayer(); }
    // The strips of a window's closing bounds, each as its box on screen.
    std::vector<eng::Rect> strips(HvWindow* w) {
        // The order is that of menuItemsUnder(), and the geometry test depends on it being left,
        // right, above, below.
        std::vector<eng::Rect> out;
        for (eng::MenuItem* item : menuItemsUnder(w)) out.push_back(screenBox(item));
        return out;
    }
    // Counts direct children only. A ProbeWindow adds no menu of its own, so each one found is a
    // set of closing strips.
    size_t boundsMenus(HvWindow* w) {
        size_t n = 0;
        for (eng::Node* c : w->getChildren())
            if (dynamic_cast<eng::Menu*>(c)) ++n;
        return n;
    }

    eng::Scene* scene = nullptr;
    CountingContainer* container = nullptr;
};

TEST_F(WindowManagerTest, FirstWindowPausesTheContainerAndFadesTheShadeInUnderIt) {
    ProbeWindow* w = ProbeWindow::create();
    manager()->showWindow(w);

    // The pause and the focus come at once, inside showWindow(), without waiting for a frame or
    // for the shade.
    EXPECT_EQ(container->pauses, 1);
    EXPECT_TRUE(container->isPausedByWindow());
    ASSERT_EQ(layer()->getChildrenCount(), 2u);
    // Children are drawn in list order, so index 0 puts the shade behind the window.
    EXPECT_EQ(layer()->getChildren()[0], manager()->shade());
    EXPECT_EQ(layer()->getChildren()[1], w);
    EXPECT_EQ(w->getPosition(), eng::Vec2(640, 360));
    EXPECT_TRUE(w->hasFocus());
    EXPECT_EQ(manager()->currentWindow(), w);

    // The shade: black, covering the screen, from 0 to 128 over 0.2 s.
    eng::Sprite* shade = manager()->shade();
    EXPECT_EQ(shade->getColor(), eng::Color3B::BLACK);
    EXPECT_EQ(screenBox(shade).size, eng::Size(1280, 720));
    // The fade has been started but no frame has run yet, hence still fully transparent.
    EXPECT_EQ(shade->getOpacity(), 0);
    stepFrames(7);  // the first frame counts no time: 0.1 s
    EXPECT_NEAR(shade->getOpacity(), 64, 1);
    // Six more frames of 1/60 s bring the total to 0.2 s, the end of the fade, where the opacity
    // is exactly 128.
    stepFrames(6);
    EXPECT_EQ(shade->getOpacity(), 128);
}

TEST_F(WindowManagerTest, StackedWindowsKeepDrawingOrderAndOnlyTheTopHasTheFocus) {
    ProbeWindow* a = ProbeWindow::create();
    manager()->showWindow(a);
    // Twenty frames outlast the 0.2 s fade, so the shade stands at 128 before the second window
    // arrives.
    stepFrames(20);
    ProbeWindow* b = ProbeWindow::create();  // made after the frames: the pool would take it
    manager()->showWindow(b);

    EXPECT_EQ(container->pauses, 2);  // once per window shown
    EXPECT_FALSE(a->hasFocus());
    EXPECT_TRUE(b->hasFocus());
    // A covered window loses the focus but stays on screen.
    EXPECT_TRUE(a->isVisible());
    const std::vector<eng::Node*> expected{manager()->shade(), a, b};
    EXPECT_EQ(layer()->getChildren(), expected);
    // A restarted fade would read 0 here, as it does right after the first window is shown.
    EXPECT_EQ(manager()->shade()->getOpacity(), 128);  // not faded again
    EXPECT_EQ(manager()->windows().size(), 2u);
}

TEST_F(WindowManagerTest, ClosingTheTopWindowGivesTheFocusBackAndKeepsTheContainerPaused) {
    ProbeWindow* a = ProbeWindow::create();
    ProbeWindow* b = ProbeWindow::create();
    manager()->showWindow(a);
    manager()->showWindow(b);
    b->close();

    EXPECT_TRUE(a->hasFocus());
    // One gain from being shown and one from the window above it closing.
    EXPECT_EQ(a->focusGains, 2);
    EXPECT_EQ(manager()->currentWindow(), a);
    EXPECT_EQ(b->getParent(), nullptr);
    // Pauses are counted per window, but the resume waits until the stack is empty, so two pauses
    // are answered by a single resume.
    EXPECT_EQ(container->resumes, 0);
    EXPECT_TRUE(container->isPausedByWindow());
    EXPECT_EQ(manager()->shade()->getParent(), layer());
}

TEST_F(WindowManagerTest, ClosingTheLastWindowFadesTheShadeOutThenRemovesItAndResumesOnce) {
    ProbeWindow* a = ProbeWindow::create();
    manager()->showWindow(a);
    stepFrames(20);
    a->close();

    // The container resumes in close() itself, while the shade is still on screen for another 0.2
    // s.
    EXPECT_EQ(container->resumes, 1);
    EXPECT_FALSE(container->isPausedByWindow());
    EXPECT_EQ(manager()->currentWindow(), nullptr);
    EXPECT_TRUE(manager()->windows().empty());
    // From here on only the shade and the layer are examined: the frames above have drained the
    // pool, so the closed window may no longer exist.
    eng::Sprite* shade = manager()->shade();
    EXPECT_EQ(shade->getParent(), layer());  // still fading
    stepFrames(7);
    EXPECT_NEAR(shade->getOpacity(), 64, 1);
    // The fade-out ends with its 13th frame, counting the untimed first one. This makes 14, so the
    // removal that follows the fade has happened too.
    stepFrames(7);
    EXPECT_EQ(shade->getParent(), nullptr);
    EXPECT_EQ(layer()->getChildrenCount(), 0u);
    // Taking the shade away at the end of the fade must not count as a second resume.
    EXPECT_EQ(container->resumes, 1);
}

TEST_F(WindowManagerTest, ClosingACoveredWindowRemovesItWithoutMovingTheFocus) {
    ProbeWindow* a = ProbeWindow::create();
    ProbeWindow* b = ProbeWindow::create();
    manager()->showWindow(a);
    manager()->showWindow(b);
    // Closes the lower of the two, so the manager has to find it inside the stack instead of just
    // dropping the top.
    a->close();

    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_TRUE(b->hasFocus());
    // Still only the gain from being shown: the top window is not told again that it has the
    // focus.
    EXPECT_EQ(b->focusGains, 1);
    EXPECT_EQ(manager()->currentWindow(), b);
    ASSERT_EQ(manager()->windows().size(), 1u);
    EXPECT_EQ(manager()->windows().front(), b);
    EXPECT_EQ(container->resumes, 0);
}

TEST_F(WindowManagerTest, ClosingAWindowThatIsNotOpenChangesNothingWhileOthersAre) {
    ProbeWindow* open = ProbeWindow::create();
    ProbeWindow* stranger = ProbeWindow::create();
    manager()->showWindow(open);
    // The stranger was never shown. The manager leaves the stack alone, and since it is not empty,
    // the container stays paused.
    manager()->closeWindow(stranger);
    EXPECT_EQ(manager()->currentWindow(), open);
    EXPECT_EQ(manager()->windows().size(), 1u);
    EXPECT_EQ(container->resumes, 0);
}

TEST_F(WindowManagerTest, ClosingAWindowThatIsNotOpenOnAnEmptyStackResumesTheContainerOnceMore) {
    ProbeWindow* stranger = ProbeWindow::create();
    // After a close the manager resumes the container whenever the stack is empty, whether or not
    // the given window was on it. Nothing was paused here, yet the resume is counted.
    manager()->closeWindow(stranger);
    EXPECT_EQ(container->resumes, 1);
    EXPECT_EQ(container->pauses, 0);
    EXPECT_FALSE(container->isPausedByWindow());
    EXPECT_EQ(manager()->currentWindow(), nullptr);
    EXPECT_TRUE(manager()->windows().empty());
    EXPECT_EQ(manager()->shade()->getParent(), nullptr);  // nothing to fade out
    // Null is accepted and treated like any window that is not on the stack: one more resume, now
    // two in all.
    manager()->closeWindow(nullptr);
    EXPECT_EQ(container->resumes, 2);
    // Longer than a whole fade, to show that no shade turns up late on the empty layer.
    stepFrames(15);
    EXPECT_EQ(layer()->getChildrenCount(), 0u);
}

TEST_F(WindowManagerTest, AWindowShownWhileTheShadeFadesOutKeepsOneShadeThatStaysUnderIt) {
    ProbeWindow* a = ProbeWindow::create();
    manager()->showWindow(a);
    stepFrames(20);
    // Starts a fade-out that ends by removing the shade. Showing the next window has to cancel
    // that ending, or the shade would be pulled away from under it a few frames later.
    a->close();
    stepFrames(7);  // half way out
    ProbeWindow* b = ProbeWindow::create();
    manager()->showWindow(b);

    eng::Sprite* shade = manager()->shade();
    const std::vector<eng::Node*> expected{shade, b};
    // Exact equality also rules out a second shade and one that ends up in front of the window.
    EXPECT_EQ(layer()->getChildren(), expected);
    stepFrames(30);  // long past the end of the old fade-out
    EXPECT_EQ(shade->getParent(), layer());
    EXPECT_EQ(shade->getOpacity(), 128);
    // Each window is shown on an empty stack here, so there are two pauses; the second window is
    // still open, so there is one resume.
    EXPECT_EQ(container->pauses, 2);
    EXPECT_EQ(container->resumes, 1);

    // The cancelled fade-out must not prevent a later one from running to its end.
    b->close();
    stepFrames(20);
    EXPECT_EQ(shade->getParent(), nullptr);
}

TEST_F(WindowManagerTest, ANewContainerStartsWithAnEmptyStack) {
    ProbeWindow* under = ProbeWindow::create();
    ProbeWindow* over = ProbeWindow::create();
    manager()->showWindow(under);
    manager()->showWindow(over);

    // The next screen is built while the old one still runs, and registers itself.
    CountingContainer* next = CountingContainer::create();
    eng::Scene* nextScene = eng::Scene::create();
    nextScene->addChild(next);
    // Registration comes before the old scene is torn down. The old container's departure in the
    // frame below must therefore not unregister this one or touch its stack.
    manager()->setContainer(next);
    eng::Director::instance().replaceScene(nextScene);
    stepFrames(1);

    EXPECT_TRUE(manager()->windows().empty());
    EXPECT_EQ(manager()->currentWindow(), nullptr);
    EXPECT_EQ(manager()->shade()->getParent(), nullptr);

    ProbeWindow* fresh = ProbeWindow::create();
    manager()->showWindow(fresh);
    // Counting on the new container proves that it is still the registered one after the old
    // screen has gone.
    EXPECT_EQ(next->pauses, 1);
    EXPECT_EQ(manager()->shade()->getParent(), next->getLayer());
    EXPECT_EQ(manager()->shade()->getOpacity(), 0);  // a fresh fade-in
    // The stack holds only this window, so closing it resumes. Had the two old windows stayed on
    // the stack, no resume would come.
    fresh->close();
    EXPECT_EQ(next->resumes, 1);
    EXPECT_TRUE(manager()->windows().empty());
}

// Here nothing registers a successor, so the manager must drop its pointers to the container and
// its windows when they are destroyed.
TEST_F(WindowManagerTest, AContainerThatGoesAwayTakesItsWindowsOffTheStack) {
    manager()->showWindow(ProbeWindow::create());
    eng::Director::instance().replaceScene(eng::Scene::create());
    // The replacement is carried out in this frame; until then the old container is still alive.
    stepFrames(1);
    EXPECT_EQ(manager()->container(), nullptr);
    EXPECT_TRUE(manager()->windows().empty());
    EXPECT_EQ(manager()->currentWindow(), nullptr);
    EXPECT_EQ(manager()->shade()->getParent(), nullptr);
}

TEST_F(WindowManagerTest, ContainerWithoutAWindowsLayerStopsWithItsMessage) {
    // Derives from the interface without ever setting _windowsLayer. The death test runs the call
    // in a child process, so the abort does not end the test run.
    struct Bare : HvWindowsContainer {};
    Bare bare;
    EXPECT_DEATH(bare.getLayer(), "_windowsLayer can't be null");
}

// A rectangle above the screen centre, as the pause window's: (-320, -32.4, 640, 216)
// on 1280 x 720, so its vertical centre is 75.6 px above the screen's.
const eng::Rect kRect(-320, -32.4f, 640, 216);

// With the window at (640, 360) the rectangle spans x 320 to 960 and y 327.6 to 543.6. That leaves
// 720 - 543.6 = 176.4 above and 327.6 below, while the side strips run from 75.6 to 795.6, past
// the top edge.
TEST_F(WindowManagerTest, ClosingBoundsSurroundTheRectangleAsFourStrips) {
    ProbeWindow* w = ProbeWindow::createWithBounds(kRect);
    manager()->showWindow(w);
    const std::vector<eng::Rect> got = strips(w);
    // left, right, above, below; the side strips are screen-tall around the rectangle's centre
    const eng::Rect expected[] = {
        {0, 75.6f, 320, 720},
        {960, 75.6f, 320, 720},
        {320, 543.6f, 640, 176.4f},
        {320, 0, 640, 327.6f},
    };
    // Must stop the test on a mismatch, because the loop indexes four entries.
    ASSERT_EQ(got.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(got[i].origin.x, expected[i].origin.x, 0.01f);
        EXPECT_NEAR(got[i].origin.y, expected[i].origin.y, 0.01f);
        EXPECT_NEAR(got[i].size.width, expected[i].size.width, 0.01f);
        EXPECT_NEAR(got[i].size.height, expected[i].size.height, 0.01f);
    }
    // The strips catch taps through an image that is there for its size but drawn fully
    // transparent.
    for (eng::MenuItem* item : menuItemsUnder(w)) EXPECT_EQ(item->getNormalImage()->getOpacity(), 0);
}

// One tap position in screen pixels and whether it should close the window.
struct BoundsTap {
    const char* where;
    eng::Vec2 at;
    bool closes;
};
// Lets googletest print the case by its label in failure messages.
void PrintTo(const BoundsTap& c, std::ostream* os) { *os << c.where; }

class ClosingBoundsTapTest : public WindowManagerTest, public ::testing::WithParamInterface<BoundsTap> {};

TEST_P(ClosingBoundsTapTest, ATapAroundTheRectangleClosesTheWindowAndInsideItDoesNot) {
    ProbeWindow* w = ProbeWindow::createWithBounds(kRect);
    manager()->showWindow(w);
    tap(GetParam().at);
    // Compares two truth values, so one line serves the closing and the non-closing cases.
    EXPECT_EQ(w->getParent() == nullptr, GetParam().closes) << GetParam().where;
    EXPECT_EQ(container->resumes, GetParam().closes ? 1 : 0);
    EXPECT_EQ(sounds("sounds/button"), 0);  // the bounds close silently
}

INSTANTIATE_TEST_SUITE_P(Taps, ClosingBoundsTapTest,
                         ::testing::Values(BoundsTap{"left", {100, 400}, true}, BoundsTap{"right", {1200, 400}, true},
                                           BoundsTap{"above", {640, 700}, true}, BoundsTap{"below", {640, 100}, true},
                                           BoundsTap{"inside", {640, 400}, false},
                                           // the side strips end 75.6 px above the bottom edge: this band is not caught
                                           BoundsTap{"left, lowest band", {100, 40}, false},
                                           BoundsTap{"right, lowest band", {1200, 40}, false}),
                         [](const ::testing::TestParamInfo<BoundsTap>& info) {
                             std::string name = info.param.where;
                             // Test names may hold only letters, digits and underscores: "left,
                             // lowest band" becomes "left__lowest_band". The cast is needed
                             // because isalnum() is undefined for negative char values.
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

TEST_F(WindowManagerTest, AWindowThatRegainsTheFocusHasOneSetOfStripsAndClosesOnce) {
    ProbeWindow* lower = ProbeWindow::createWithBounds(kRect);
    manager()->showWindow(lower);
    ProbeWindow* upper = ProbeWindow::create();
    manager()->showWindow(upper);
    // Gives the lower window its second focus gain. The strips belong to the first, and a second
    // set would show up as two menus and eight items.
    upper->close();
    EXPECT_EQ(boundsMenus(lower), 1u);
    EXPECT_EQ(menuItemsUnder(lower).size(), 4u);

    // Lies in the left strip, which covers x 0 to 320 from y 75.6 upwards.
    tap(eng::Vec2(100, 400));
    EXPECT_EQ(lower->getParent(), nullptr);
    EXPECT_EQ(container->resumes, 1);
}

TEST_F(WindowManagerTest, ACoveredWindowsStripsLieUnderTheTopWindows) {
    ProbeWindow* lower = ProbeWindow::createWithBounds(kRect);
    ProbeWindow* upper = ProbeWindow::createWithBounds(kRect);
    // Both windows have identical strips, so only their order on the layer decides which one a tap
    // reaches.
    manager()->showWindow(lower);
    manager()->showWindow(upper);
    tap(eng::Vec2(100, 400));  // the top window's strip takes it
    EXPECT_EQ(upper->getParent(), nullptr);
    EXPECT_EQ(lower->getParent(), layer());
    EXPECT_TRUE(lower->hasFocus());
    // The same point now reaches the lower window, and only this close empties the stack and
    // resumes the container.
    tap(eng::Vec2(100, 400));
    EXPECT_EQ(lower->getParent(), nullptr);
    EXPECT_EQ(container->resumes, 1);
}

}  // namespace
