#pragma once

// Every text the player can see. The font subset in assets/fonts is made from the
// characters of this file (tools/assets/make_fonts.py reads the literals), so a new
// text must be added here, not written inline elsewhere.
namespace hangets::texts {

inline constexpr const char* kGameTitle = "拯救海盗";

// heads-up display
inline constexpr const char* kAmmoInfinite = "剩余弹药: ∞";
// The first text once had a trailing space; the label then jumped by its half width
// at the first save. Both texts are one now.
inline constexpr const char* kSavedLeft = "还需救助: %d";
inline constexpr const char* kSavedLeftInitial = kSavedLeft;
inline constexpr const char* kUseTrajectory = "使用弹道线: %d";

// windows
inline constexpr const char* kQuit = "退出";
inline constexpr const char* kRestart = "重新开始";
inline constexpr const char* kBack = "返回";
inline constexpr const char* kComplete = "完  成";
inline constexpr const char* kScore = "得分: %d";
inline constexpr const char* kMainMenu = "主菜单";
inline constexpr const char* kNextLevel = "进入下一关";
inline constexpr const char* kLevelFailed = "关卡失败";
inline constexpr const char* kOptions = "选项";
// the end windows of a level from a file, which has no next level
inline constexpr const char* kPlayAgain = "再玩一次";
// ... and of a level tried from the editor
inline constexpr const char* kBackToEditor = "返回编辑";

// the level-complete window's replay of the winning play, and its skip to the end
inline constexpr const char* kReplay = "回放";
inline constexpr const char* kSkipReplay = "跳过";

// hints: the options window's button, the wait before the shown shot (seconds), the moment
// to fire it, and the notice once the play has left the plan
inline constexpr const char* kHint = "提示";
inline constexpr const char* kHintWait = "等待 %.1f 秒";
inline constexpr const char* kHintFire = "现在发射!";
inline constexpr const char* kHintOffPlan = "已偏离提示, 从头再来";

// level selection
inline constexpr const char* kUnlockNext = "解锁下一个关卡";

// main menu and level-complete window, while progress could not be saved
inline constexpr const char* kProgressNotSaved = "进度无法保存";

// every text above, for checks that walk them all
inline constexpr const char* kAll[] = {
    kGameTitle,     kAmmoInfinite, kSavedLeftInitial, kSavedLeft,
    kUseTrajectory, kQuit,         kRestart,          kBack,
    kComplete,      kScore,        kMainMenu,         kNextLevel,
    kLevelFailed,   kOptions,      kUnlockNext,       kProgressNotSaved,
    kHint,          kHintWait,     kHintFire,         kHintOffPlan,
    kPlayAgain,     kReplay,       kSkipReplay,       kBackToEditor,
};

}  // namespace hangets::texts
