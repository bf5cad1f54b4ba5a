/*
 * Translates timed input between script text and a list of events, and reads the text from disk.
 * The parser takes one line at a time, splits it into words and turns the verb into events stamped
 * with the line's frame; frames may repeat but not go back. Pad and stick state is carried from
 * line to line, so that button presses and releases pair up. The writer goes the other way, with
 * the same key names and with floats precise enough to be read back unchanged.
 */
#include "Script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "base/Parse.h"
#include "input/GamePad.h"

namespace {

// The script's key names, both ways: a key the parser reads is one the writer writes.
struct NamedKey {
    const char* name;
    eng::KeyCode key;
};
const NamedKey kKeyNames[] = {
    {"back", eng::KeyCode::Back}, {"enter", eng::KeyCode::Enter}, {"space", eng::KeyCode::Space},
    {"left", eng::KeyCode::Left}, {"right", eng::KeyCode::Right}, {"up", eng::KeyCode::Up},
    {"down", eng::KeyCode::Down}, {"menu", eng::KeyCode::Menu},
};

bool keyNamed(const std::string& name, eng::KeyCode* key) {
    for (const NamedKey& k : kKeyNames)
        if (name == k.name) {
            *key = k.key;
            return true;
        }
    return false;
}

// SDL's names for the buttons (its game controller mappings use them), the d-pad's spelled out.
const char* const kPadButtonNames[] = {"a",
                                       "b",
                                       "x",
                                       "y",
                                       "back",
                                       "guide",
                                       "start",
                                       "leftstick",
                                       "rightstick",
                                       "leftshoulder",
                                       "rightshoulder",
                                       "dpad-up",
                                       "dpad-down",
                                       "dpad-left",
                                       "dpad-right"};
// A button's name is found by its enum value, so the names must stand in the order of
// eng::PadButton. This assertion checks their number, not their order.
static_assert(sizeof kPadButtonNames / sizeof kPadButtonNames[0] == static_cast<size_t>(eng::PadButton::Count),
              "a name for every pad button");

bool padButtonNamed(const std::string& name, eng::PadButton* button) {
    for (size_t i = 0; i < static_cast<size_t>(eng::PadButton::Count); ++i)
        if (name == kPadButtonNames[i]) {
            *button = static_cast<eng::PadButton>(i);
            return true;
        }
    return false;
}

// A stick's share of its travel as the pad reports it.
int stickValue(float share) {
    // Clamped before scaling, so the result stays within plus or minus kStickFullTravel, and
    // rounded to the nearest step instead of cut off towards zero.
    return static_cast<int>(std::lround(std::clamp(share, -1.0f, 1.0f) * eng::kStickFullTravel));
}

const char* keyName(eng::KeyCode key) {
    for (const NamedKey& k : kKeyNames)
        if (key == k.key) return k.name;
    // A key without a script name gives null, and writeScript() then leaves its event out.
    return nullptr;
}

// Nine significant digits read back as the same float.
std::string exact(float v) {
    // The longest results, such as "-1.17549435e-38", take 15 characters and the final null, so 32
    // are enough.
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
    return text;
}

// A script is typed by hand; anything this long is not one.
constexpr off_t kMaxScriptSize = 16 << 20;

}  // namespace

// On success the events stand in the order of their lines with frames that never decrease. One
// line can add no event, one or several.
ScriptParseResult parseScript(const std::string& text) {
    using T = eng::PlatformEvent::Type;
    ScriptParseResult result;
    std::istringstream lines(text);
    std::string line;
    long lineNo = 0;
    int64_t lastFrame = 0;
    // The pad as the lines so far have left it, so that its events are a real pad's.
    bool buttonDown[static_cast<size_t>(eng::PadButton::Count)] = {};
    eng::StickKeys leftStick;
    // Drops the events read so far, so a caller never plays the first part of a broken script.
    // lineNo is captured by reference and names the line being read.
    auto fail = [&](const std::string& why) {
        result.ok = false;
        result.events.clear();
        result.error = "line " + std::to_string(lineNo) + ": " + why;
        return result;
    };
    while (std::getline(lines, line)) {
        ++lineNo;
        // A '#' begins a comment anywhere in a line, so "10 quit # done" is read as "10 quit".
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream split(line);
        std::vector<std::string> words;
        for (std::string w; split >> w;) words.push_back(w);
        if (words.empty()) continue;  // blank or comment
        const std::string& frameText = words[0];
        int64_t frame = -1;
        if (!eng::parseInt(frameText, frame) || frame < 0) return fail("'" + frameText + "' is not a frame number");
        // An equal frame is accepted: several lines can act in the same frame and keep their
        // order.
        if (frame < lastFrame) return fail("frame " + frameText + " comes before an earlier line's frame");
        lastFrame = frame;
        if (words.size() < 2) return fail("missing event after the frame number");
        const std::string& verb = words[1];

        ScriptEvent e;
        e.frame = frame;
        // How many words the line's event has taken. Each branch sets it, and the check at the end
        // of the loop refuses whatever is left over.
        size_t used = 2;
        if (verb == "down" || verb == "move" || verb == "up" || verb == "cancel") {
            e.event.type = verb == "down"   ? T::TouchBegan
                           : verb == "move" ? T::TouchMoved
                           : verb == "up"   ? T::TouchEnded
                                            : T::TouchCancelled;
            float x = 0, y = 0;
            if (words.size() < 4 || !eng::parseFloat(words[2], x) || !eng::parseFloat(words[3], y))
                return fail(verb + " needs x and y");
            e.event.location = eng::Vec2(x, y);
            used = 4;
            // The finger is optional; without it the event keeps its default touchId.
            if (words.size() > 4) {
                int finger = 0;
                if (!eng::parseInt(words[4], finger) || finger < 0)
                    return fail("'" + words[4] + "' is not a finger number");
                e.event.touchId = finger;
                used = 5;
            }
            result.events.push_back(e);
        } else if (verb == "key") {
            eng::KeyCode key{};
            if (words.size() < 3 || !keyNamed(words[2], &key))
                return fail("key needs one of: back, enter, space, left, right, up, down, menu");
            used = 3;
            e.event.type = T::KeyPressed;
            e.event.key = key;
            result.events.push_back(e);
            // The same event goes in twice, first as a press and then as a release in the same
            // frame, so no key stays held after its line.
            e.event.type = T::KeyReleased;
            result.events.push_back(e);
        } else if (verb == "pad") {
            eng::PadButton button{};
            if (words.size() < 3 || !padButtonNamed(words[2], &button)) {
                std::string names;
                for (const char* name : kPadButtonNames) names += std::string(names.empty() ? "" : ", ") + name;
                return fail("pad needs a button: " + names);
            }
            used = 3;
            // With neither "down" nor "up" the line is a full tap. Another word in that place is
            // not counted in used, so "5 pad a hold" fails at the end as unexpected 'hold'.
            bool press = true, release = true;
            if (words.size() > 3 && (words[3] == "down" || words[3] == "up")) {
                press = words[3] == "down";
                release = !press;
                used = 4;
            }
            bool& down = buttonDown[static_cast<size_t>(button)];
            // This also refuses a tap on a button that is still held, since a real button has to
            // come up before it can go down again.
            if (press && down) return fail("pad " + words[2] + " is down already");
            if (release && !press && !down) return fail("pad " + words[2] + " is not down");
            // Only a press without a release leaves the button held; a tap and an "up" both end
            // with it up.
            down = press && !release;
            const eng::KeyCode key = eng::keyForPadButton(button);
            // A button that stands for no key still has its state tracked and checked above, but
            // adds no event.
            if (key != eng::KeyCode::None) {
                e.event.key = key;
                if (press) {
                    e.event.type = T::KeyPressed;
                    result.events.push_back(e);
                }
                if (release) {
                    e.event.type = T::KeyReleased;
                    result.events.push_back(e);
                }
            }
        } else if (verb == "stick") {
            float x = 0, y = 0;
            if (words.size() < 5 || (words[2] != "left" && words[2] != "right") || !eng::parseFloat(words[3], x) ||
                !eng::parseFloat(words[4], y))
                return fail("stick needs left or right, then x and y");
            if (std::fabs(x) > 1 || std::fabs(y) > 1) return fail("stick x and y go from -1 to 1");
            used = 5;
            // The right stick's line is checked like the left one's but adds no events.
            if (words[2] == "left") {
                // As the pad reports it: the x axis, then the y axis, which grows downwards.
                std::vector<eng::PlatformEvent> keys;
                leftStick.move(true, stickValue(x), keys);
                // In the script y grows upwards and the pad's axis downwards, hence the sign:
                // "stick left 0 1" moves the y axis to minus kStickFullTravel.
                leftStick.move(false, stickValue(-y), keys);
                for (const eng::PlatformEvent& k : keys) {
                    // Replaces the whole platform event but not e.frame, so the keys a move yields
                    // land in this line's frame.
                    e.event = k;
                    result.events.push_back(e);
                }
            }
        } else if (verb == "aim") {
            if (words.size() < 4 || !eng::parseFloat(words[2], e.aimAngle) || !eng::parseFloat(words[3], e.aimPower))
                return fail("aim needs an angle in radians and a power");
            if (std::fabs(e.aimAngle) > 7 || e.aimPower < 0 || e.aimPower > 1)
                return fail("aim takes an angle of -7..7 radians and a power of 0..1");
            // The flag marks the event as an aim; its platform event is left at the default and
            // writeScript() does not look at it.
            e.aim = true;
            used = 4;
            result.events.push_back(e);
        } else if (verb == "quit") {
            e.event.type = T::Quit;
            result.events.push_back(e);
        } else {
            return fail("unknown event '" + verb + "'");
        }
        if (words.size() > used) return fail("unexpected '" + words[used] + "' at the end");
    }
    result.ok = true;
    return result;
}

// Writes the events in the order given without sorting them. parseScript() refuses a frame that
// goes back, so the caller has to pass them in frame order.
std::string writeScript(const std::vector<ScriptEvent>& events, const std::string& header) {
    using T = eng::PlatformEvent::Type;
    std::string text;
    std::istringstream lines(header);
    // Prefixing every header line keeps a header of several lines a comment throughout.
    for (std::string line; std::getline(lines, line);) text += line.empty() ? "#\n" : "# " + line + "\n";
    for (const ScriptEvent& e : events) {
        const std::string frame = std::to_string(e.frame);
        if (e.aim) {
            text += frame + " aim " + exact(e.aimAngle) + " " + exact(e.aimPower) + "\n";
            continue;
        }
        const char* verb = nullptr;
        switch (e.event.type) {
            case T::TouchBegan: verb = "down"; break;
            case T::TouchMoved: verb = "move"; break;
            case T::TouchEnded: verb = "up"; break;
            case T::TouchCancelled: verb = "cancel"; break;
            case T::KeyPressed:
                if (const char* name = keyName(e.event.key)) text += frame + " key " + name + "\n";
                // continue moves on to the next event, not just out of the switch. Below it,
                // therefore, only the four touch types remain and verb is set. A release needs no
                // line, because reading "key" yields both the press and the release.
                continue;
            case T::Quit: text += frame + " quit\n"; continue;
            default: continue;
        }
        text += frame + " " + verb + " " + exact(e.event.location.x) + " " + exact(e.event.location.y);
        if (e.event.touchId != 0) text += " " + std::to_string(e.event.touchId);
        text += "\n";
    }
    return text;
}

bool readScriptFile(const std::string& path, std::string& text, std::string& error) {
    struct stat st;
    // Checked before opening: a FIFO or a device would block or never end.
    if (::stat(path.c_str(), &st) != 0) {
        error = std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? "it is a directory" : "it is not a regular file";
        return false;
    }
    if (st.st_size > kMaxScriptSize) {
        error = "it is larger than 16 MiB";
        return false;
    }
    // O_NONBLOCK lets the open return at once even if a FIFO has taken the file's place since the
    // check.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    text.clear();
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // A signal interrupted the call before it read anything, so it is repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        text.append(buf, static_cast<size_t>(n));
        // Checked again on what was really read, as the file may have grown since stat(). The text
        // can pass the limit by at most one buffer before the reading stops.
        if (text.size() > static_cast<size_t>(kMaxScriptSize)) {
            error = "it is larger than 16 MiB";
            ::close(fd);
            return false;
        }
    }
    ::close(fd);
    return true;
}
