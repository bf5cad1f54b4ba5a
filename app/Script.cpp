#include "Script.h"

#include <sstream>

namespace {

bool keyNamed(const std::string& name, eng::KeyCode* key) {
    if (name == "back") *key = eng::KeyCode::Back;
    else if (name == "enter") *key = eng::KeyCode::Enter;
    else if (name == "space") *key = eng::KeyCode::Space;
    else return false;
    return true;
}

}  // namespace

ScriptParseResult parseScript(const std::string& text) {
    using T = eng::PlatformEvent::Type;
    ScriptParseResult result;
    std::istringstream lines(text);
    std::string line;
    long lineNo = 0;
    int64_t lastFrame = 0;
    auto fail = [&](const std::string& why) {
        result.ok = false;
        result.events.clear();
        result.error = "line " + std::to_string(lineNo) + ": " + why;
        return result;
    };
    while (std::getline(lines, line)) {
        ++lineNo;
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string frameText, verb;
        if (!(words >> frameText)) continue;  // blank or comment
        int64_t frame = -1;
        try {
            size_t used = 0;
            frame = std::stoll(frameText, &used);
            if (used != frameText.size()) frame = -1;
        } catch (...) {
            frame = -1;
        }
        if (frame < 0) return fail("'" + frameText + "' is not a frame number");
        if (frame < lastFrame) return fail("frame " + frameText + " comes before an earlier line's frame");
        lastFrame = frame;
        if (!(words >> verb)) return fail("missing event after the frame number");

        ScriptEvent e;
        e.frame = frame;
        if (verb == "down" || verb == "move" || verb == "up" || verb == "cancel") {
            e.event.type = verb == "down" ? T::TouchBegan : verb == "move" ? T::TouchMoved
                          : verb == "up"  ? T::TouchEnded : T::TouchCancelled;
            float x = 0, y = 0;
            if (!(words >> x >> y)) return fail(verb + " needs x and y");
            e.event.location = eng::Vec2(x, y);
            int finger = 0;
            if (words >> finger) e.event.touchId = finger;
            result.events.push_back(e);
        } else if (verb == "key") {
            std::string name;
            eng::KeyCode key{};
            if (!(words >> name) || !keyNamed(name, &key)) return fail("key needs one of: back, enter, space");
            e.event.type = T::KeyPressed;
            e.event.key = key;
            result.events.push_back(e);
            e.event.type = T::KeyReleased;
            result.events.push_back(e);
        } else if (verb == "quit") {
            e.event.type = T::Quit;
            result.events.push_back(e);
        } else {
            return fail("unknown event '" + verb + "'");
        }
        std::string extra;
        if (words >> extra) return fail("unexpected '" + extra + "' at the end");
    }
    result.ok = true;
    return result;
}
