#pragma once

#include <cstddef>

// Every text the player can see, one table per language. The font subset in assets/fonts
// is made from the characters of this file (tools/assets/make_fonts.py reads the literals),
// so a new text must be added here, not written inline elsewhere.
//
// A new text is a member of Table, a line in kEntries and a line in each language's table;
// the static_asserts below refuse a build where any of the three is missing.
namespace hangets::texts {

// The logo's lettering (tools/assets/art_logo.py draws it from this line): the game keeps
// its Chinese name in every language.
inline constexpr const char* kGameTitle = "拯救海盗";

enum class Language { Zh, En };

struct Table {
    // heads-up display
    const char* ammoInfinite;
    // The first text once had a trailing space; the label then jumped by its half width
    // at the first save. Both texts are one now.
    const char* savedLeft;
    const char* useTrajectory;

    // windows
    const char* quit;
    const char* restart;
    const char* back;
    const char* complete;
    const char* score;
    const char* mainMenu;
    const char* nextLevel;
    const char* levelFailed;
    const char* options;
    // the end windows of a level from a file, which has no next level
    const char* playAgain;
    // ... and of a level tried from the editor
    const char* backToEditor;
    // the pause window's language switch: the language shown now
    const char* languageSwitch;
    // the level-complete window's replay of the winning play, and its skip to the end
    const char* replay;
    const char* skipReplay;

    // hints: the options window's button, the wait before the shown shot (seconds), the
    // moment to fire it, and the notice once the play has left the plan
    const char* hint;
    const char* hintWait;
    const char* hintFire;
    const char* hintOffPlan;

    // level selection
    const char* unlockNext;

    // main menu and level-complete window, while progress could not be saved
    const char* progressNotSaved;
};

// Every member, for checks that walk them all.
inline constexpr const char* Table::*kEntries[] = {
    &Table::ammoInfinite, &Table::savedLeft,  &Table::useTrajectory, &Table::quit,           &Table::restart,
    &Table::back,         &Table::complete,   &Table::score,         &Table::mainMenu,       &Table::nextLevel,
    &Table::levelFailed,  &Table::options,    &Table::playAgain,     &Table::languageSwitch, &Table::hint,
    &Table::hintWait,     &Table::hintFire,   &Table::hintOffPlan,   &Table::unlockNext,     &Table::progressNotSaved,
    &Table::replay,       &Table::skipReplay, &Table::backToEditor,
};
inline constexpr std::size_t kEntryCount = sizeof kEntries / sizeof kEntries[0];
static_assert(sizeof(Table) == kEntryCount * sizeof(const char*), "a member of Table is missing from kEntries");

inline constexpr Table kZh = [] {
    Table t{};
    t.ammoInfinite = "剩余弹药: ∞";
    t.savedLeft = "还需救助: %d";
    t.useTrajectory = "使用弹道线: %d";
    t.quit = "退出";
    t.restart = "重新开始";
    t.back = "返回";
    t.complete = "完  成";
    t.score = "得分: %d";
    t.mainMenu = "主菜单";
    t.nextLevel = "进入下一关";
    t.levelFailed = "关卡失败";
    t.options = "选项";
    t.playAgain = "再玩一次";
    t.backToEditor = "返回编辑";
    t.languageSwitch = "中";
    t.replay = "回放";
    t.skipReplay = "跳过";
    t.hint = "提示";
    t.hintWait = "等待 %.1f 秒";
    t.hintFire = "现在发射!";
    t.hintOffPlan = "已偏离提示, 从头再来";
    t.unlockNext = "解锁下一个关卡";
    t.progressNotSaved = "进度无法保存";
    return t;
}();

inline constexpr Table kEn = [] {
    Table t{};
    t.ammoInfinite = "Ammo: ∞";
    t.savedLeft = "To save: %d";
    t.useTrajectory = "Aim line: %d";
    t.quit = "Quit";
    t.restart = "Restart";
    t.back = "Back";
    t.complete = "Complete";
    t.score = "Score: %d";
    t.mainMenu = "Main menu";
    t.nextLevel = "Next level";
    t.levelFailed = "Level failed";
    t.options = "Options";
    t.playAgain = "Play again";
    t.backToEditor = "Back to editor";
    t.languageSwitch = "EN";
    t.replay = "Replay";
    t.skipReplay = "Skip";
    t.hint = "Hint";
    t.hintWait = "Wait %.1f s";
    t.hintFire = "Fire now!";
    t.hintOffPlan = "Off the hint: start again";
    t.unlockNext = "Unlock the next level";
    t.progressNotSaved = "Progress cannot be saved";
    return t;
}();

constexpr bool isComplete(const Table& table) {
    for (const char* Table::*entry : kEntries)
        if (table.*entry == nullptr || *(table.*entry) == '\0') return false;
    return true;
}
static_assert(isComplete(kZh), "a Chinese text is missing");
static_assert(isComplete(kEn), "an English text is missing");

inline constexpr Language kLanguages[] = {Language::Zh, Language::En};

constexpr const Table& table(Language language) { return language == Language::En ? kEn : kZh; }
// "zh" or "en": the flag's, the store's and the page's spelling.
constexpr const char* code(Language language) { return language == Language::En ? "en" : "zh"; }
// The language a code names; false (and *out untouched) for any other text.
bool parseCode(const char* text, Language* out);

// The table of the language the settings hold now (Chinese until they say otherwise).
const Table& current();

}  // namespace hangets::texts
