/*
 * Turns a recorded play into one line of text and back, and can thin out its finger moves. The
 * text is a header of seven fields parted by ';', then one field per input, whose own parts are
 * parted by ','. toText and fromText must change together: both rely on the same field order, on
 * steps stored as differences and on the key letters of one table. fromText checks each field as
 * it goes and hands over a play only when the whole text was good.
 */
#include "game/HvPlayRecording.h"

#include <cstdio>
#include <sstream>

#include "base/Parse.h"

namespace {

// Keys as one letter each in the text.
struct KeyLetter {
    eng::KeyCode key;
    char letter;
};
// Used in both directions, so each letter must stay unique, and changing one makes texts already
// written read differently.
constexpr KeyLetter kKeyLetters[] = {
    {eng::KeyCode::Left, 'L'}, {eng::KeyCode::Right, 'R'}, {eng::KeyCode::Up, 'U'},
    {eng::KeyCode::Down, 'D'}, {eng::KeyCode::Space, 'S'}, {eng::KeyCode::Enter, 'E'},
};

char letterOf(eng::KeyCode key) {
    for (const KeyLetter& k : kKeyLetters)
        if (k.key == key) return k.letter;
    // This mark is not in the table, so keyOf does not accept it: a key needs an entry here to be
    // read back.
    return '?';
}

bool keyOf(const std::string& text, eng::KeyCode* key) {
    for (const KeyLetter& k : kKeyLetters)
        if (text.size() == 1 && text[0] == k.letter) {
            *key = k.key;
            return true;
        }
    return false;
}

// Nine significant digits: a float read back is the float written, bit for bit.
std::string exact(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
    return text;
}

std::vector<std::string> split(const std::string& text, char by) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, by)) parts.push_back(part);
    // getline gives no part after a trailing separator, so the empty one is added here: "a;" gives
    // "a" and "". This way a text ending in ';' has an empty last field, which fromText refuses
    // instead of overlooking. An empty text gives no parts at all.
    if (!text.empty() && text.back() == by) parts.emplace_back();
    return parts;
}

bool isTouch(HvPlayInput::Kind kind) {
    return kind == HvPlayInput::TOUCH_DOWN || kind == HvPlayInput::TOUCH_MOVE || kind == HvPlayInput::TOUCH_UP ||
           kind == HvPlayInput::TOUCH_CANCEL;
}

}  // namespace

HvPlayRecording HvPlayRecording::withoutMoves() const {
    // Copying the whole play first carries the header fields over; only the inputs are then
    // rebuilt.
    HvPlayRecording play = *this;
    play.inputs.clear();
    for (size_t i = 0; i < inputs.size(); ++i) {
        const HvPlayInput& in = inputs[i];
        if (in.kind == HvPlayInput::TOUCH_MOVE) {
            // Kept when the next input of that finger lifts it.
            bool lastBeforeLift = false;
            // Looks ahead to the same finger's next touch, passing over keys, shots and other
            // fingers. Of down, move, move, up, the first move is followed by a move and goes, the
            // second by the lift and stays. A move with no later touch of its finger goes as well.
            for (size_t j = i + 1; j < inputs.size(); ++j) {
                const HvPlayInput& later = inputs[j];
                if (!isTouch(later.kind) || later.finger != in.finger) continue;
                lastBeforeLift = later.kind == HvPlayInput::TOUCH_UP || later.kind == HvPlayInput::TOUCH_CANCEL;
                break;
            }
            if (!lastBeforeLift) continue;
        }
        play.inputs.push_back(in);
    }
    return play;
}

std::string HvPlayRecording::toText() const {
    std::string text = std::string(FORMAT) + ";" + std::to_string(levelIndex) + ";" + std::to_string(seed) + ";" +
                       (won ? "1" : "0") + ";" + std::to_string(score) + ";" + std::to_string(winStep) + ";" +
                       std::to_string(saved);
    // Steps as the difference to the input before: most are a few steps apart.
    long last = 0;
    for (const HvPlayInput& in : inputs) {
        // Inputs at steps 10, 14 and 14 are written as 10, 4 and 0. The list must be in step
        // order, since fromText refuses a negative difference. The cast writes the kind as its
        // character, not as a number.
        text += ";" + std::to_string(in.step - last) + "," + static_cast<char>(in.kind);
        last = in.step;
        if (isTouch(in.kind)) {
            // A tenth of a design pixel is finer than any screen shows; the shot is kept exactly.
            char at[64];
            std::snprintf(at, sizeof at, ",%d,%.1f,%.1f", in.finger, static_cast<double>(in.at.x),
                          static_cast<double>(in.at.y));
            text += at;
        } else if (in.kind == HvPlayInput::SHOT) {
            text += "," + exact(in.angle) + "," + exact(in.power);
        } else {
            text += ",";
            text += letterOf(in.key);
        }
    }
    return text;
}

bool HvPlayRecording::fromText(const std::string& text, HvPlayRecording& out, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    const std::vector<std::string> fields = split(text, ';');
    // The format mark is compared before anything else, so a text of another kind is refused
    // before its fields are read as numbers.
    if (fields.empty() || fields[0] != FORMAT) return fail("not a recorded play (no '" + std::string(FORMAT) + "')");
    if (fields.size() < 7) return fail("the play's header is cut short");
    // Everything is read into a local play, so out keeps its old content when any field fails.
    HvPlayRecording play;
    int won = 0;
    // The level index may be as low as -1, the seed must not be negative and the won flag must be
    // 0 or 1; score, win step and saved count only have to be numbers.
    if (!eng::parseInt(fields[1], play.levelIndex) || play.levelIndex < -1 || !eng::parseInt(fields[2], play.seed) ||
        play.seed < 0 || !eng::parseInt(fields[3], won) || (won != 0 && won != 1) ||
        !eng::parseInt(fields[4], play.score) || !eng::parseInt(fields[5], play.winStep) ||
        !eng::parseInt(fields[6], play.saved))
        return fail("the play's header has a bad number");
    play.won = won == 1;
    long step = 0;
    for (size_t i = 7; i < fields.size(); ++i) {
        const std::vector<std::string> parts = split(fields[i], ',');
        // The first input is field 7, so taking 6 off counts inputs from 1 in the messages.
        const std::string where = "input " + std::to_string(i - 6) + ": ";
        long delta = -1;
        // Each kind has at least three parts, so parts[1] and parts[2] can be used below without
        // another check; the one-character test makes the cast to a kind unambiguous.
        if (parts.size() < 3 || !eng::parseInt(parts[0], delta) || delta < 0 || parts[1].size() != 1)
            return fail(where + "'" + fields[i] + "' is no input");
        HvPlayInput in;
        // Undoes the differences of toText: 10, 4 and 0 become steps 10, 14 and 14.
        step += delta;
        in.step = step;
        in.kind = static_cast<HvPlayInput::Kind>(parts[1][0]);
        if (isTouch(in.kind)) {
            if (parts.size() != 5 || !eng::parseInt(parts[2], in.finger) || in.finger < 0 ||
                !eng::parseFloat(parts[3], in.at.x) || !eng::parseFloat(parts[4], in.at.y))
                return fail(where + "a touch needs a finger, x and y");
        } else if (in.kind == HvPlayInput::SHOT) {
            if (parts.size() != 4 || !eng::parseFloat(parts[2], in.angle) || !eng::parseFloat(parts[3], in.power))
                return fail(where + "a shot needs an angle and a power");
        } else if (in.kind == HvPlayInput::KEY_DOWN || in.kind == HvPlayInput::KEY_UP) {
            if (parts.size() != 3 || !keyOf(parts[2], &in.key)) return fail(where + "unknown key '" + parts[2] + "'");
        } else {
            // The cast above accepts any character, so this branch is what turns away a kind that
            // none of the tests recognised.
            return fail(where + "unknown kind '" + parts[1] + "'");
        }
        play.inputs.push_back(in);
    }
    out = std::move(play);
    return true;
}
