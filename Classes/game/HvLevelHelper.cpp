#include "game/HvLevelHelper.h"

#include <pugixml.hpp>

#include <cmath>
#include <cstdio>
#include <string_view>
#include <utility>

#include "base/Log.h"
#include "base/Parse.h"
#include "game/levels/HvLevelTexts.h"

std::vector<int> HvLevelHelper::_createdLevels;
std::vector<std::string> HvLevelHelper::_levelsStrings;
std::vector<HvLevelDefinition> HvLevelHelper::_levelsDefinitions;

HvLevelDefinition::HvLevelElement::HvLevelElement(int type_, float x_, float y_, float w_, float h_, float scaleX_,
                                                  float scaleY_, float angle_, int amount_)
    : type(type_), amount(amount_), x(x_), y(y_), w(w_), h(h_), scaleX(scaleX_), scaleY(scaleY_), angle(angle_) {}

const std::string& HvLevelHelper::getLevelString(int index) {
    ENG_ASSERT_MSG(index < getLevelsNum() && index >= 0, "index < getLevelsNum() && index >= 0");
    if (_createdLevels.empty()) {
        _createdLevels.assign(static_cast<size_t>(getLevelsNum()), 0);
        _levelsStrings.assign(static_cast<size_t>(getLevelsNum()), std::string());
    }
    const auto i = static_cast<size_t>(index);
    // The flag, not an empty text, tells whether a level was fetched, so each text is asked for
    // once even if it comes back empty.
    if (_createdLevels[i] == 0) {
        _createdLevels[i] = 1;
        _levelsStrings[i] = hangets::levelText(index);
    }
    return _levelsStrings[i];
}

namespace {

using Element = HvLevelDefinition::HvLevelElement;

// What a level may hold and still be built: Box2D stops the program on a box of (nearly) no
// area or on positions far outside its range, and the game scene counts shots and men in
// ints. Positions and sizes are fractions of the design frame; the smallest box, 0.64 design
// pixels square, still has a thousand times the area Box2D insists on.
constexpr float kMaxPosition = 10.0f;
constexpr float kMinSize = 0.001f;
constexpr float kMaxSize = 10.0f;
constexpr float kMaxScale = 10.0f;
constexpr float kMaxAngle = 3600.0f;
constexpr int kMaxCount = 1000;

std::string quoted(const char* text) { return std::string("\"") + text + "\""; }

std::string shown(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
}

// How a refused value is named: as the number when that is all its text says, else as the
// text with what the library made of it, so that a "1,5" read as 1 or an "abc" read as 0
// are recognisable.
std::string spelled(const char* text, float v) {
    float plain = 0;
    if (eng::parseFloat(text, plain) && plain == v) return shown(v);
    return quoted(text) + " (reads " + shown(v) + ")";
}

std::string spelled(const char* text, int v) {
    int plain = 0;
    if (eng::parseInt(std::string_view(text), plain) && plain == v) return std::to_string(v);
    return quoted(text) + " (reads " + std::to_string(v) + ")";
}

// Reads one node's attributes and keeps the first thing wrong with them. Numbers are read
// by the XML library's own conversions, the ones the level format is written for: blanks
// before the number and a sign are allowed, whatever follows the number is ignored (an
// integer "5.0" is 5), text that does not start with a number reads 0, and so does a missing
// attribute; each kind of field then has to allow what was read.
class Attributes {
public:
    Attributes(pugi::xml_node node, std::string where, std::string& error)
        : _node(node), _where(std::move(where)), _error(error) {}

    float number(const char* name, float lo, float hi) {
        const pugi::xml_attribute a = _node.attribute(name);
        if (!a) return check(name, 0.0f, "missing", lo, hi);
        const float v = a.as_float();
        if (!std::isfinite(v)) {  // "nan", "inf", or beyond a float's range
            fail(name, quoted(a.value()) + ", not a finite number");
            return 0.0f;
        }
        return check(name, v, spelled(a.value(), v), lo, hi);
    }
    float position(const char* name) { return number(name, -kMaxPosition, kMaxPosition); }
    float size(const char* name) { return number(name, kMinSize, kMaxSize); }
    int count(const char* name) {
        const pugi::xml_attribute a = _node.attribute(name);
        if (!a) return 0;
        const int v = a.as_int();  // beyond an int's range it reads the nearest end of it
        if (v < 0 || v > kMaxCount) {
            fail(name, spelled(a.value(), v) + ", must be 0 to " + std::to_string(kMaxCount));
            return 0;
        }
        return v;
    }

private:
    float check(const char* name, float v, const std::string& what, float lo, float hi) {
        if (v < lo || v > hi) {
            fail(name, what + ", must be " + shown(lo) + " to " + shown(hi));
            return 0.0f;
        }
        return v;
    }
    void fail(const char* name, const std::string& what) {
        if (_error.empty()) _error = _where + ": " + quoted(name) + " is " + what;
    }

    pugi::xml_node _node;
    std::string _where;
    std::string& _error;
};

// Tags in reading order, which is also the order the game scene builds them in.
// Each builder takes the attributes its tag carries and fixes the rest.
struct TagReader {
    const char* tag;
    Element (*read)(Attributes&);
};

Element box(int type, Attributes& a) {
    // Read into variables first rather than inside the constructor call, where C++ leaves the
    // order of arguments open; so with both x and w wrong, x is the one reported.
    const float x = a.position("x"), y = a.position("y"), w = a.size("w"), h = a.size("h");
    return Element(type, x, y, w, h, 1, 1, 0, 0);
}

// Elements come out grouped by tag, not in document order: a crate written before an isle still
// lands after it. Moving a row changes the build order.
const TagReader kReaders[] = {
    {"hangetsBottom", [](Attributes& a) { return box(HvLevelDefinition::TYPE_HANGETS_BOTTOM, a); }},
    {"hangetsTop",
     [](Attributes& a) {
         // scaleX and angle are read like the rest: a beam without scaleX gets 0, not 1.
         const float x = a.position("x"), y = a.position("y"), w = a.size("w"), h = a.size("h");
         const float scaleX = a.number("scaleX", -kMaxScale, kMaxScale);
         const float angle = a.number("angle", -kMaxAngle, kMaxAngle);
         return Element(HvLevelDefinition::TYPE_HANGETS_TOP, x, y, w, h, scaleX, 1, angle, 0);
     }},
    {"isle", [](Attributes& a) { return box(HvLevelDefinition::TYPE_ISLE, a); }},
    {"hangman",
     [](Attributes& a) {
         const float x = a.position("x"), y = a.position("y");
         return Element(HvLevelDefinition::TYPE_HANGMAN, x, y, 0, 0, 1, 1, 0, 0);
     }},
    {"crate", [](Attributes& a) { return box(HvLevelDefinition::TYPE_CRATE, a); }},
    {"wall", [](Attributes& a) { return box(HvLevelDefinition::TYPE_WALL, a); }},
    {"autoArrow",
     [](Attributes& a) {
         const float x = a.position("x"), y = a.position("y");
         const float angle = a.number("angle", -kMaxAngle, kMaxAngle);
         return Element(HvLevelDefinition::TYPE_AUTO_ARROW, x, y, 0.05f, 0.05f, 1, 1, angle, 0);
     }},
    {"arrowPack",
     [](Attributes& a) {
         // Written sizes are ignored: every pack has the same box.
         const float x = a.position("x"), y = a.position("y");
         // Added to the player's arrow count when the pack is hit; a missing amount gives a pack
         // of 0.
         const int amount = a.count("amount");
         return Element(HvLevelDefinition::TYPE_ARROW_PACK, x, y, 0.09f, 0.08f, 1, 1, 0, amount);
     }},
    {"ground", [](Attributes& a) { return box(HvLevelDefinition::TYPE_GROUND, a); }},
};

}  // namespace

bool HvLevelHelper::checkLevel(const HvLevelDefinition& level, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (level.getArrowsNum() < 0 || level.getArrowsNum() > kMaxCount) return fail("level: \"arrows\" out of range");
    if (level.getSavedMenNeeded() < 0 || level.getSavedMenNeeded() > kMaxCount)
        return fail("level: \"savedMenNeeded\" out of range");
    int n = 0;
    for (const Element& e : level.elements()) {
        // Counts over all types from 1, so the message names a place in the list ("element 7"),
        // unlike parseLevel's count per tag ("crate 2").
        ++n;
        const std::string where = "element " + std::to_string(n) + ": ";
        // Relies on the codes running without gaps from TYPE_BOW to TYPE_ARROW_PACK; a code added
        // outside that range is refused until this test changes.
        if (e.type < HvLevelDefinition::TYPE_BOW || e.type > HvLevelDefinition::TYPE_ARROW_PACK)
            return fail(where + "unknown type " + std::to_string(e.type));
        // Bows and hanged men are stored with w and h of 0, which the size limit would reject.
        const bool hasBox = e.type != HvLevelDefinition::TYPE_BOW && e.type != HvLevelDefinition::TYPE_HANGMAN;
        // Must come before the range tests below: a comparison such as fabs(x) > limit is false
        // for NaN, which would slip through.
        for (float v : {e.x, e.y, e.w, e.h, e.scaleX, e.scaleY, e.angle})
            if (!std::isfinite(v)) return fail(where + "a number is not finite");
        if (std::fabs(e.x) > kMaxPosition || std::fabs(e.y) > kMaxPosition)
            return fail(where + "position out of range");
        if (hasBox && !(e.w >= kMinSize && e.h >= kMinSize && e.w <= kMaxSize && e.h <= kMaxSize))
            return fail(where + "size out of range");
        if (std::fabs(e.scaleX) > kMaxScale || std::fabs(e.scaleY) > kMaxScale || std::fabs(e.angle) > kMaxAngle)
            return fail(where + "scale or angle out of range");
        if (e.amount < 0 || e.amount > kMaxCount) return fail(where + "amount out of range");
    }
    return true;
}

namespace {

// Limits of a playable level. The largest catalogue level holds 23 elements: 16 crates, 9 auto
// launchers, 8 men, 8 walls, 6 packs; the limits leave room above that, and the worst level
// they allow (bench_game's BM_WorstAllowedLevelStep) still steps well inside a phone's frame.
struct TypeLimit {
    int type;
    const char* tag;
    const char* kind;  // in messages
    int most;
};
const TypeLimit kTypeLimits[] = {
    {HvLevelDefinition::TYPE_BOW, "bow", "cannons", 1},
    {HvLevelDefinition::TYPE_HANGMAN, "hangman", "men", 10},
    {HvLevelDefinition::TYPE_GROUND, "ground", "grounds", 2},
    {HvLevelDefinition::TYPE_ISLE, "isle", "islands", 8},
    {HvLevelDefinition::TYPE_HANGETS_TOP, "hangetsTop", "gallows beams", 10},
    {HvLevelDefinition::TYPE_HANGETS_BOTTOM, "hangetsBottom", "gallows posts", 10},
    {HvLevelDefinition::TYPE_WALL, "wall", "walls", 12},
    {HvLevelDefinition::TYPE_CRATE, "crate", "crates", 24},
    {HvLevelDefinition::TYPE_AUTO_ARROW, "autoArrow", "auto launchers", 12},
    {HvLevelDefinition::TYPE_ARROW_PACK, "arrowPack", "ammo packs", 10},
};
constexpr int kMaxElements = 40;
constexpr int kMaxArrows = 50;
constexpr int kMaxPackAmount = 10;

const TypeLimit* limitOf(int type) {
    for (const TypeLimit& l : kTypeLimits)
        if (l.type == type) return &l;
    return nullptr;
}

// Reads the document into read; problem gets the first thing wrong. bowTags counts every
// "bow" child, the ones the definition leaves out included.
void readDocument(const std::string& text, HvLevelDefinition& read, std::string& problem, int* bowTags) {
    pugi::xml_document doc;
    if (const pugi::xml_parse_result parsed = doc.load_string(text.c_str()); !parsed) {
        problem =
            std::string("not well-formed XML: ") + parsed.description() + " at offset " + std::to_string(parsed.offset);
    } else {
        const pugi::xml_node level = doc.child("level");
        Attributes levelAttributes(level, "level", problem);
        read.setArrowsNum(levelAttributes.count("arrows"));
        read.setSavedMenNeeded(levelAttributes.count("savedMenNeeded"));
        for (const TagReader& reader : kReaders) {
            int n = 0;
            for (pugi::xml_node node = level.child(reader.tag); node && problem.empty();
                 node = node.next_sibling(reader.tag)) {
                Attributes a(node, std::string(reader.tag) + " " + std::to_string(++n), problem);
                read.addElement(reader.read(a));
            }
        }
        if (const pugi::xml_node bow = level.child("bow")) {  // one launcher: later ones are ignored
            Attributes a(bow, "bow", problem);
            const float x = a.position("x"), y = a.position("y");
            read.addElement(Element(HvLevelDefinition::TYPE_BOW, x, y, 0, 0, 1, 1, 0, 0));
        }
        if (bowTags)
            for (pugi::xml_node bow = level.child("bow"); bow; bow = bow.next_sibling("bow")) ++*bowTags;
        // The attribute checks above name the culprit; this one guards the whole.
        if (problem.empty()) HvLevelHelper::checkLevel(read, &problem);
    }
}

}  // namespace

int HvLevelHelper::maxOfType(int type) {
    const TypeLimit* limit = limitOf(type);
    return limit ? limit->most : 0;
}

int HvLevelHelper::maxElements() { return kMaxElements; }

int HvLevelHelper::maxArrows() { return kMaxArrows; }

const char* HvLevelHelper::tagOfType(int type) {
    const TypeLimit* limit = limitOf(type);
    return limit ? limit->tag : "?";
}

std::vector<std::string> HvLevelHelper::playableProblems(const HvLevelDefinition& level) {
    std::vector<std::string> problems;
    std::string broken;
    if (!checkLevel(level, &broken)) return {broken};
    int counts[HvLevelDefinition::TYPE_ARROW_PACK + 1] = {};
    for (const Element& e : level.elements()) {
        const int n = ++counts[e.type];
        // A centre outside the frame cannot be seen, aimed at or reached; the ground may reach
        // beyond the frame, its centre may not.
        if (e.x < 0 || e.x > 1 || e.y < 0 || e.y > 1)
            problems.push_back(std::string(tagOfType(e.type)) + " " + std::to_string(n) + ": centre x " + shown(e.x) +
                               ", y " + shown(e.y) + " is outside the frame (both must be 0 to 1)");
        if (e.type == HvLevelDefinition::TYPE_ARROW_PACK && e.amount > kMaxPackAmount)
            problems.push_back("arrowPack " + std::to_string(n) + ": \"amount\" is " + std::to_string(e.amount) +
                               ", must be 0 to " + std::to_string(kMaxPackAmount));
    }
    const int cannons = counts[HvLevelDefinition::TYPE_BOW];
    if (cannons != 1)
        problems.push_back("level: " + std::string(cannons == 0 ? "no" : std::to_string(cannons)) + " \"bow\"" +
                           ", a level needs exactly one cannon");
    if (level.getArrowsNum() < 1 || level.getArrowsNum() > kMaxArrows)
        problems.push_back("level: \"arrows\" is " + std::to_string(level.getArrowsNum()) + ", must be 1 to " +
                           std::to_string(kMaxArrows) + " (at least one shot)");
    const int men = counts[HvLevelDefinition::TYPE_HANGMAN];
    if (level.getSavedMenNeeded() < 1 || level.getSavedMenNeeded() > men)
        problems.push_back("level: \"savedMenNeeded\" is " + std::to_string(level.getSavedMenNeeded()) +
                           ", must be 1 to the level's " + std::to_string(men) + " \"hangman\"");
    for (const TypeLimit& limit : kTypeLimits)
        if (counts[limit.type] > limit.most)
            problems.push_back("level: " + std::to_string(counts[limit.type]) + " " + quoted(limit.tag) + ", at most " +
                               std::to_string(limit.most) + " " + limit.kind);
    if (level.elements().size() > static_cast<size_t>(kMaxElements))
        problems.push_back("level: " + std::to_string(level.elements().size()) + " elements, at most " +
                           std::to_string(kMaxElements));
    return problems;
}

bool HvLevelHelper::checkPlayable(const HvLevelDefinition& level, std::string* error) {
    const std::vector<std::string> problems = playableProblems(level);
    if (problems.empty()) return true;
    if (error) *error = problems.front();
    return false;
}

std::vector<std::string> HvLevelHelper::playableProblems(const std::string& text, HvLevelDefinition* out) {
    std::string problem;
    HvLevelDefinition read;
    int bowTags = 0;
    readDocument(text, read, problem, &bowTags);
    if (!problem.empty()) return {problem};  // nothing after the first fault can be trusted
    std::vector<std::string> problems = playableProblems(read);
    // Only the first "bow" is read, so the definition alone cannot show a second one.
    if (bowTags > 1)
        problems.insert(problems.begin(),
                        "level: " + std::to_string(bowTags) + " \"bow\", a level needs exactly one cannon");
    if (problems.empty() && out) *out = read;
    return problems;
}

bool HvLevelHelper::readPlayableLevel(const std::string& text, HvLevelDefinition& out, std::string* error) {
    const std::vector<std::string> problems = playableProblems(text, &out);
    if (problems.empty()) return true;
    if (error) *error = problems.front();
    return false;
}

bool HvLevelHelper::parseLevel(const std::string& text, HvLevelDefinition& out, std::string* error) {
    std::string problem;
    HvLevelDefinition read;
    readDocument(text, read, problem, nullptr);
    if (!problem.empty()) {
        if (error) *error = problem;
        return false;
    }
    out = read;
    return true;
}

const HvLevelDefinition& HvLevelHelper::getLevel(int index) {
    const std::string& text = getLevelString(index);  // checks the index first
    if (_levelsDefinitions.empty()) _levelsDefinitions.assign(static_cast<size_t>(getLevelsNum()), HvLevelDefinition());
    HvLevelDefinition& definition = _levelsDefinitions[static_cast<size_t>(index)];
    if (!definition.elements().empty()) return definition;
    HvLevelDefinition parsed;
    std::string problem;
    const bool parseResult = readPlayableLevel(text, parsed, &problem);
    if (!parseResult) eng::log("level %d: %s", index + 1, problem.c_str());
    ENG_ASSERT(parseResult);
    definition = parsed;
    return definition;
}
