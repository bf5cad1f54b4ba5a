#include "PlayScript.h"

#include <algorithm>

#include "KrAppSettings.h"
#include "game/HvPlayRecording.h"
#include "game/KrGameScene.h"

namespace {

// Where a window of that size shows a design point: the game's layout, the design frame
// scaled to the window's height and centred across.
eng::Vec2 onScreen(eng::Vec2 design, int width, int height) {
    const float scale = static_cast<float>(height) / KrAppSettings::originalHeight();
    const float left = (static_cast<float>(width) - KrAppSettings::originalWidth() * scale) * 0.5f;
    return eng::Vec2(left + design.x * scale, design.y * scale);
}

// The script's key lines press and release at once, so a held arrow key is written as the
// presses its repeats made: one a step from the repeat's delay on, until the key was let go
// or another input took the aim over.
long heldUntil(const std::vector<HvPlayInput>& inputs, size_t pressed, long lastStep) {
    const HvPlayInput& press = inputs[pressed];
    for (size_t i = pressed + 1; i < inputs.size(); ++i) {
        const HvPlayInput& in = inputs[i];
        if ((in.kind == HvPlayInput::KEY_UP && in.key == press.key) || in.kind == HvPlayInput::KEY_DOWN ||
            in.kind == HvPlayInput::TOUCH_DOWN)
            return in.step;
    }
    return lastStep;
}

}  // namespace

std::vector<ScriptEvent> scriptEventsForPlay(const HvPlayRecording& play, int width, int height) {
    using T = eng::PlatformEvent::Type;
    std::vector<ScriptEvent> events;
    const long lastStep = play.won ? play.winStep : (play.inputs.empty() ? 0 : play.inputs.back().step);
    for (size_t i = 0; i < play.inputs.size(); ++i) {
        const HvPlayInput& in = play.inputs[i];
        ScriptEvent e;
        e.frame = in.step;
        switch (in.kind) {
            case HvPlayInput::SHOT:
                e.aim = true;
                e.aimAngle = in.angle;
                e.aimPower = in.power;
                break;
            case HvPlayInput::KEY_UP: continue;
            case HvPlayInput::KEY_DOWN:
                e.event.type = T::KeyPressed;
                e.event.key = in.key;
                break;
            default:
                e.event.type = in.kind == HvPlayInput::TOUCH_DOWN   ? T::TouchBegan
                               : in.kind == HvPlayInput::TOUCH_MOVE ? T::TouchMoved
                               : in.kind == HvPlayInput::TOUCH_UP   ? T::TouchEnded
                                                                    : T::TouchCancelled;
                e.event.touchId = in.finger;
                e.event.location = onScreen(in.at, width, height);
                break;
        }
        events.push_back(e);
        if (in.kind == HvPlayInput::KEY_DOWN && eng::isArrowKey(in.key)) {
            const long until = heldUntil(play.inputs, i, lastStep);
            for (long step = in.step + KrGame::KEY_REPEAT_DELAY; step < until; ++step) {
                e.frame = step;
                events.push_back(e);
            }
        }
    }
    // Repeats come in step order with the inputs after them.
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    return events;
}

std::string scriptForPlay(const HvPlayRecording& play, const PlayScriptTarget& target) {
    const std::string level =
        play.levelIndex >= 0 ? "--level " + std::to_string(play.levelIndex + 1) : "--level-file " + target.levelFile;
    // A few frames past the window's coming, so that a run of it ends by itself.
    const long frames = (play.won ? play.winStep : 0) + 30;
    std::string header = "hangets " + level + " --seed " + std::to_string(play.seed) + " --size " +
                         std::to_string(target.width) + "x" + std::to_string(target.height) +
                         " --frame-rate 60 --frames " + std::to_string(frames) + " --script " + target.scriptFile +
                         "\n";
    if (play.won)
        header += "won with the score " + std::to_string(play.score) + " and " + std::to_string(play.saved) +
                  " saved; the level-complete window shows at frame " + std::to_string(play.winStep) + "\n";
    return writeScript(scriptEventsForPlay(play, target.width, target.height), header);
}

std::string lastWinScript() {
    const HvPlayRecording* play = KrGame::lastWonPlay();
    if (!play) return "";
    const eng::Size window = KrAppSettings::visibleSize();
    PlayScriptTarget target;
    target.width = static_cast<int>(window.width);
    target.height = static_cast<int>(window.height);
    return scriptForPlay(*play, target);
}
