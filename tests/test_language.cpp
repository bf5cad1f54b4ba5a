// The two languages: the setting and its store, the pause window's switch, and every text of
// every screen and window inside its control in both languages, on a phone and a desktop.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "KrAppSettings.h"
#include "KrTexts.h"
#include "game/HvLevelHelper.h"
#include "game/HvPlayRecording.h"
#include "game/KrGameScene.h"
#include "game/gui/HvButtonFactory.h"
#include "game/gui/HvGameGui.h"
#include "game/gui/HvGameOverWindow.h"
#include "game/gui/HvGamePauseWindow.h"
#include "game/gui/HvHintView.h"
#include "game/gui/HvLanguageButton.h"
#include "game/gui/HvLevelCompleteWindow.h"
#include "game/gui/HvLevelSelectScene.h"
#include "game/gui/HvMainMenuScene.h"
#include "game/gui/HvSaveNotice.h"
#include "game/gui/HvWindow.h"
#include "scene/Sprite.h"
#include "storage/UserDefault.h"
#include "support/UiTest.h"
#include "ui/Scale9Sprite.h"
#include "ui/Widget.h"

namespace texts = hangets::texts;
using texts::Language;

namespace {

// The printf conversions of a text, in order ("%d", "%.1f"): a translation must fill in
// the same values as the Chinese text, or snprintf reads what was never passed.
std::string conversions(const char* text) {
    std::string out;
    for (const char* p = text; *p; ++p) {
        if (*p != '%') continue;
        if (p[1] == '%') {
            ++p;
            continue;
        }
        const char* end = p + 1;
        while (*end && std::string("diouxXeEfgGcsp").find(*end) == std::string::npos) ++end;
        out.append(p, end + (*end ? 1 : 0));
        out += ' ';
        if (!*end) break;
        p = end;
    }
    return out;
}

TEST(Texts, EveryTextOfBothTablesIsThereAndTakesTheSameValues) {
    for (const char* texts::Table::*entry : texts::kEntries) {
        const char* zh = texts::kZh.*entry;
        const char* en = texts::kEn.*entry;
        ASSERT_TRUE(zh && en);
        EXPECT_STRNE(zh, en) << "an English text left in Chinese, or the other way round";
        EXPECT_EQ(conversions(zh), conversions(en)) << zh << " / " << en;
    }
    EXPECT_EQ(conversions("等待 %.1f 秒"), "%.1f ");  // the helper itself
    EXPECT_EQ(conversions("100%% %d"), "%d ");
}

TEST(Texts, LanguageCodesReadBackAndNothingElseIsALanguage) {
    for (Language language : texts::kLanguages) {
        Language read = language == Language::Zh ? Language::En : Language::Zh;
        ASSERT_TRUE(texts::parseCode(texts::code(language), &read));
        EXPECT_EQ(read, language);
    }
    for (const char* bad : {"", "EN", "Zh", "en_US", "en ", "fr", "zh-CN", "chinese"}) {
        Language read = Language::En;
        EXPECT_FALSE(texts::parseCode(bad, &read)) << "'" << bad << "'";
        EXPECT_EQ(read, Language::En) << "changed by '" << bad << "'";
    }
    Language read = Language::En;
    EXPECT_FALSE(texts::parseCode(nullptr, &read));
}

class LanguageSettingTest : public GameTest {
protected:
    static std::string stored() { return eng::UserDefault::instance().getString("language", "<none>"); }
    // As a new start reads it: a fresh settings object over the same file.
    static void restart() {
        KrAppSettings::releaseInstance();
        eng::UserDefault& store = eng::UserDefault::instance();
        store.setFilePath(store.filePath());
        KrAppSettings::instance()->init();
    }
};

TEST_F(LanguageSettingTest, TheStoredLanguageIsReadAndWrittenBackAndAnythingElseIsChinese) {
    struct Case {
        const char* stored;  // null: no key
        Language language;
        const char* writtenBack;
    };
    const Case cases[] = {
        {nullptr, Language::Zh, "zh"}, {"en", Language::En, "en"}, {"zh", Language::Zh, "zh"},
        {"EN", Language::Zh, "zh"},    {"fr", Language::Zh, "zh"}, {"", Language::Zh, "zh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "no key");
        eng::UserDefault& store = eng::UserDefault::instance();
        store.removeKey("language");
        if (c.stored) store.setString("language", c.stored);
        store.flush();
        restart();
        EXPECT_EQ(KrAppSettings::instance()->language(), c.language);
        EXPECT_EQ(&texts::current(), &texts::table(c.language));
        EXPECT_EQ(stored(), c.writtenBack);
    }
}

TEST_F(LanguageSettingTest, AChosenLanguageSurvivesARestartAndARunsLanguageIsNotStored) {
    startApp();
    KrAppSettings::instance()->setLanguage(Language::En);
    restart();
    EXPECT_EQ(KrAppSettings::instance()->language(), Language::En);

    // The command line's language wins for its run and leaves the stored choice alone...
    KrAppSettings::releaseInstance();
    KrAppSettings::instance()->setRunLanguage(Language::Zh);
    KrAppSettings::instance()->init();
    EXPECT_EQ(KrAppSettings::instance()->language(), Language::Zh);
    EXPECT_EQ(stored(), "en");
    restart();
    EXPECT_EQ(KrAppSettings::instance()->language(), Language::En);

    // ...until the player switches during that run: that is a choice, and kept.
    KrAppSettings::releaseInstance();
    KrAppSettings::instance()->setRunLanguage(Language::En);
    KrAppSettings::instance()->init();
    KrAppSettings::instance()->setLanguage(Language::Zh);
    restart();
    EXPECT_EQ(KrAppSettings::instance()->language(), Language::Zh);
}

std::vector<Language> gObserved;
void observe(Language language) { gObserved.push_back(language); }

TEST_F(LanguageSettingTest, TheObserverHearsTheLanguageAtStartAndEveryChange) {
    gObserved.clear();
    KrAppSettings::setLanguageObserver(observe);
    startApp();
    KrAppSettings::instance()->setLanguage(Language::En);
    KrAppSettings::instance()->setLanguage(Language::En);  // no change
    KrAppSettings::instance()->setLanguage(Language::Zh);
    KrAppSettings::setLanguageObserver(nullptr);
    KrAppSettings::instance()->setLanguage(Language::En);
    EXPECT_EQ(gObserved, (std::vector<Language>{Language::Zh, Language::En, Language::Zh}));
}

class LanguageSwitchTest : public UiTest {
protected:
    KrGame* startLevel() {
        eng::Director::instance().runWithScene(KrGame::scene(0));
        stepFrames(1);
        return KrGame::instance();
    }
    HvGamePauseWindow* openPause() {
        HvGamePauseWindow* w = HvGamePauseWindow::create();
        HvWindowManager::instance()->showWindow(w);
        stepFrames(20);
        return w;
    }
    // What the pause window and the HUD show, and how big, as one text to compare.
    static std::string shown(HvGamePauseWindow* w) {
        HvGameGui* hud = KrGame::instance()->getGui();
        std::string out;
        auto add = [&out](eng::Node* root) {
            for (eng::Label* l : labelsUnder(root)) {
                const eng::Rect box = screenBox(l);
                char line[200];
                std::snprintf(line, sizeof line, " [%.2f %.2f %.2f %.2f]", static_cast<double>(box.origin.x),
                              static_cast<double>(box.origin.y), static_cast<double>(box.size.width),
                              static_cast<double>(box.size.height));
                out += l->getString() + line + "\n";
            }
        };
        add(w);
        add(hud);
        return out;
    }
};

TEST_F(LanguageSwitchTest, TheSwitchRelabelsThePauseWindowAndTheHudAndSwitchingBackRestoresThem) {
    KrGame* game = startLevel();
    HvGamePauseWindow* w = openPause();
    HvLanguageButton* language = w->languageButton();
    ASSERT_NE(language, nullptr);
    EXPECT_FALSE(language->isActive());
    const std::string chinese = shown(w);

    tapNode(language->touchArea());
    EXPECT_TRUE(language->isActive());
    EXPECT_EQ(KrAppSettings::instance()->language(), Language::En);
    EXPECT_EQ(eng::UserDefault::instance().getString("language", ""), "en");
    EXPECT_EQ(buttonText(w->quitButton()), "Quit");
    HvGameGui* hud = game->getGui();
    EXPECT_EQ(hud->ammoLabel()->getString(), texts::kEn.ammoInfinite);
    EXPECT_EQ(hud->savedLabel()->getString(), "To save: " + std::to_string(game->getSavedLeftNum()));
    EXPECT_EQ(hud->trajectoryText(), "Aim line: 3");
    // A counter of another width stands by the same rule: its centre at 0.6 of its width.
    const eng::Rect saved = screenBox(hud->savedLabel());
    EXPECT_NEAR(saved.minX(), saved.size.width * 0.1f, 0.01f);
    EXPECT_EQ(sounds("sounds/button"), 1);
    EXPECT_EQ(HvWindowManager::instance()->windows().size(), 1u);  // the window stays open

    tapNode(language->touchArea());
    EXPECT_EQ(KrAppSettings::instance()->language(), Language::Zh);
    EXPECT_EQ(shown(w), chinese);
}

TEST_F(LanguageSwitchTest, TheHintsNoticeAndRestartButtonFollowTheSwitch) {
    KrGame::setHintAlwaysShown(true);
    KrGame* game = startLevel();
    KrGame::setHintAlwaysShown(false);
    HvHintView* hint = game->hintView();
    ASSERT_NE(hint, nullptr);
    ASSERT_NE(labelWithText(hint, texts::kZh.hintOffPlan), nullptr);
    tapNode(openPause()->languageButton()->touchArea());
    EXPECT_NE(labelWithText(hint, texts::kEn.hintOffPlan), nullptr);
    ASSERT_EQ(menuItemsUnder(hint).size(), 1u);
    EXPECT_EQ(buttonText(menuItemsUnder(hint)[0]), texts::kEn.restart);
}

TEST_F(LanguageSwitchTest, TheNextWindowAndScreenComeInTheNewLanguage) {
    startLevel();
    HvGamePauseWindow* w = openPause();
    tapNode(w->languageButton()->touchArea());
    w->close();
    stepFrames(20);
    HvWindow* options = HvGameOverWindow::create(HvGameOverWindow::MODE_OPTIONS);
    HvWindowManager::instance()->showWindow(options);
    stepFrames(2);
    EXPECT_NE(labelWithText(options, "Options"), nullptr);
    EXPECT_NE(labelWithText(options, "Restart"), nullptr);
    EXPECT_NE(labelWithText(options, "Back"), nullptr);

    HvWindowManager::releaseInstance();
    eng::Director::instance().replaceScene(HvLevelSelectScene::scene());
    stepFrames(2);
    EXPECT_NE(labelWithText(eng::Director::instance().getRunningScene(), "Unlock the next level"), nullptr);
}

class TextButtonTest : public UiTest {};

// A text as tall as the style asks while it fits; a longer one made smaller to fit between
// the rounded ends, in both pictures, also when the text is changed later.
TEST_F(TextButtonTest, ALabelTooLongForItsButtonIsMadeSmallerToFit) {
    const HvTextButtonStyle style{40, 0.6f, 0.55f, 0.5f, nullptr};
    struct Case {
        const char* text;
        bool shrunk;
    };
    const Case cases[] = {
        {"Quit", false},
        {"重新开始", false},
        {"Unlock the next level", true},
        {"A text far too long for any button of the game", true},
    };
    auto check = [](eng::MenuItem* item, const Case& c) {
        SCOPED_TRACE(c.text);
        const float shrinks[] = {1.0f, 0.9f};
        eng::Node* pictures[] = {item->getNormalImage(), item->getSelectedImage()};
        for (int i = 0; i < 2; ++i) {
            eng::Label* label = nullptr;
            eng::Sprite* picture = nullptr;
            for (eng::Node* child : pictures[i]->getChildren()) {
                if (auto* l = dynamic_cast<eng::Label*>(child)) label = l;
                if (auto* p = dynamic_cast<eng::Sprite*>(child)) picture = p;
            }
            ASSERT_TRUE(label && picture);
            EXPECT_EQ(label->getString(), c.text);
            const eng::Size p = picture->getContentSize();
            const float width = label->getContentSize().width * label->getScaleX();
            const float height = label->getContentSize().height * label->getScaleY();
            EXPECT_LE(width, p.width * 0.84f * shrinks[i] + 0.01f);
            if (c.shrunk)
                EXPECT_LT(height, p.height * 0.6f * shrinks[i] - 0.5f);
            else
                EXPECT_NEAR(height, p.height * 0.6f * shrinks[i], 0.01f);
        }
    };
    for (const Case& c : cases) {
        eng::MenuItem* made = HvButtonFactory::createTextButton(c.text, 0, style, nullptr);
        check(made, c);
        eng::MenuItem* relabelled = HvButtonFactory::createTextButton("x", 0, style, nullptr);
        HvButtonFactory::setTextButtonText(relabelled, c.text, style);
        check(relabelled, c);
    }
}

// Every text of every screen and window, in both languages, at the phone's and a desktop's
// size: a button's text inside the button's picture, clear of its rounded ends; the language
// disc's inside the disc; a window's inside the window; the rest on the screen.
struct FitCase {
    eng::Size size;
    Language language;
};
void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.size.width << "x" << c.size.height << " " << texts::code(c.language);
}

class TextFitTest : public UiTest, public ::testing::WithParamInterface<FitCase> {
protected:
    TextFitTest() : UiTest(GetParam().size) {}
    void SetUp() override {
        UiTest::SetUp();
        KrAppSettings::instance()->setLanguage(GetParam().language);
    }
    void TearDown() override {
        KrGame::setHintAlwaysShown(false);
        UiTest::TearDown();
    }

    // Made once the level runs: a window made before would not outlive the frames in between.
    HvWindow* openWindow(const std::function<HvWindow*()>& make, eng::Scene* level = nullptr) {
        showScene(level ? level : KrGame::scene(0));
        HvWindow* window = make();
        HvWindowManager::instance()->showWindow(window);
        stepFrames(20);
        return window;
    }

    static bool inside(const eng::Rect& inner, const eng::Rect& outer) {
        const float slack = 0.5f;  // rounding of the label's pixel size
        return inner.minX() >= outer.minX() - slack && inner.maxX() <= outer.maxX() + slack &&
               inner.minY() >= outer.minY() - slack && inner.maxY() <= outer.maxY() + slack;
    }
    static std::string describe(const eng::Rect& r) {
        char text[120];
        std::snprintf(text, sizeof text, "(%.1f, %.1f, %.1f x %.1f)", static_cast<double>(r.origin.x),
                      static_cast<double>(r.origin.y), static_cast<double>(r.size.width),
                      static_cast<double>(r.size.height));
        return text;
    }

    // Where a label must stay, and what that is called.
    static eng::Rect roomOf(eng::Label* label, std::string* what) {
        eng::Node* parent = label->getParent();
        const bool onAButton = dynamic_cast<eng::MenuItem*>(parent->getParent()) != nullptr;
        for (eng::Node* sibling : parent->getChildren()) {
            auto* picture = dynamic_cast<eng::Sprite*>(sibling);
            if (!picture || !onAButton) continue;
            // A button: its picture; on the long orange one, less its rounded ends (their
            // outline's inner edge lies at 0.05 of its width on each side).
            const eng::Rect box = screenBox(picture);
            *what = "its button";
            const float ends = box.size.width > box.size.height * 2 ? box.size.width * 0.05f : 0.0f;
            return eng::Rect(box.minX() + ends, box.minY(), box.size.width - 2 * ends, box.size.height);
        }
        if (dynamic_cast<eng::ImageView*>(parent)) {
            *what = "its switch";
            return screenBox(parent);
        }
        // The notice that progress is not saved stands above the window it goes with.
        const bool notice = dynamic_cast<HvSaveNotice*>(parent) != nullptr;
        for (eng::Node* n = parent; n && !notice; n = n->getParent()) {
            if (!dynamic_cast<HvWindow*>(n)) continue;
            for (eng::Node* c : n->getChildren())
                if (auto* background = dynamic_cast<eng::Scale9Sprite*>(c)) {
                    *what = "its window";
                    return screenBox(background);
                }
        }
        *what = "the screen";
        const eng::Vec2 v = visible();
        return eng::Rect(0, 0, v.x, v.y);
    }

    // The widest share of its room any text takes, for the report.
    void checkTexts(const char* screen, eng::Node* root) {
        SCOPED_TRACE(screen);
        int checked = 0;
        for (eng::Label* label : labelsUnder(root)) {
            if (label->getString().empty()) continue;
            std::string what;
            const eng::Rect room = roomOf(label, &what);
            const eng::Rect box = screenBox(label);
            ASSERT_GT(box.size.width, 0) << "\"" << label->getString() << "\" has no size: no font?";
            EXPECT_TRUE(inside(box, room))
                << "\"" << label->getString() << "\" " << describe(box) << " leaves " << what << " " << describe(room);
            ++checked;
        }
        EXPECT_GT(checked, 0) << "no text found";
    }
};

TEST_P(TextFitTest, EveryTextStaysInsideItsControl) {
    auto scene = [] { return static_cast<eng::Node*>(eng::Director::instance().getRunningScene()); };
    showScene(HvMainMenuScene::scene());
    checkTexts("main menu", scene());
    showScene(HvLevelSelectScene::scene());
    checkTexts("level selection", scene());
    KrGame::setHintAlwaysShown(true);  // the hint's countdown and its restart button too
    showScene(KrGame::scene(0));
    checkTexts("level 1", scene());
    KrGame::setHintAlwaysShown(false);
    const struct {
        const char* name;
        std::function<HvWindow*()> make;
        bool editorTry = false;  // over a try of level 1's text from the editor
    } windows[] = {
        {"pause window", [] { return HvGamePauseWindow::create(); }},
        {"options window", [] { return HvGameOverWindow::create(HvGameOverWindow::MODE_OPTIONS); }},
        {"level-failed window", [] { return HvGameOverWindow::create(); }},
        {"level-complete window", [] { return HvLevelCompleteWindow::create(0, 3600); }},
        {"last level's complete window", [] { return HvLevelCompleteWindow::create(29, 123456); }},
        // With a won play to show again: the way on and "回放" share the row at half width each.
        {"level-complete window with the replay",
         [] {
             HvPlayRecording won;
             won.levelIndex = 0;
             won.won = true;
             won.score = 3600;
             KrGame::rememberWonPlay(won);
             return HvLevelCompleteWindow::create(0, 3600);
         }},
        // A try from the editor that was won: three buttons share the row.
        {"level-complete window of an editor's try",
         [] {
             HvPlayRecording won;
             won.won = true;
             won.score = 3600;
             KrGame::rememberWonPlay(won);
             return HvLevelCompleteWindow::create(-1, 3600);
         },
         true},
        {"level-failed window of an editor's try", [] { return HvGameOverWindow::create(); }, true},
    };
    for (const auto& w : windows) {
        HvWindow* window = openWindow(
            w.make, w.editorTry
                        ? KrGame::editorTryScene(std::make_shared<HvLevelDefinition>(HvLevelHelper::getLevel(0)))
                        : nullptr);
        checkTexts(w.name, window);
        HvWindowManager::releaseInstance();
    }
    KrGame::forgetLastWonPlay();
}

INSTANTIATE_TEST_SUITE_P(Screens, TextFitTest,
                         ::testing::Values(FitCase{eng::Size(1280, 720), Language::Zh},
                                           FitCase{eng::Size(1280, 720), Language::En},
                                           FitCase{eng::Size(640, 360), Language::Zh},
                                           FitCase{eng::Size(640, 360), Language::En},
                                           FitCase{eng::Size(1024, 768), Language::En}),
                         [](const ::testing::TestParamInfo<FitCase>& info) {
                             return std::to_string(static_cast<int>(info.param.size.width)) + "x" +
                                    std::to_string(static_cast<int>(info.param.size.height)) + "_" +
                                    texts::code(info.param.language);
                         });

}  // namespace
