#include "game/HvLevelHelper.h"

#include <pugixml.hpp>

#include "base/Log.h"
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
    if (_createdLevels[i] == 0) {
        _createdLevels[i] = 1;
        _levelsStrings[i] = hangets::levelText(index);
    }
    return _levelsStrings[i];
}

namespace {

using Element = HvLevelDefinition::HvLevelElement;

float attr(const pugi::xml_node& node, const char* name) { return node.attribute(name).as_float(); }

// Tags in reading order, which is also the order the game scene builds them in.
// Each builder takes the attributes its tag carries and fixes the rest.
struct TagReader {
    const char* tag;
    Element (*read)(const pugi::xml_node&);
};

const TagReader kReaders[] = {
    {"hangetsBottom", [](const pugi::xml_node& n) {
         return Element(HvLevelDefinition::TYPE_HANGETS_BOTTOM, attr(n, "x"), attr(n, "y"), attr(n, "w"), attr(n, "h"), 1, 1, 0, 0);
     }},
    {"hangetsTop", [](const pugi::xml_node& n) {
         // scaleX and angle are read like the rest: a beam without scaleX gets 0, not 1.
         return Element(HvLevelDefinition::TYPE_HANGETS_TOP, attr(n, "x"), attr(n, "y"), attr(n, "w"), attr(n, "h"),
                        attr(n, "scaleX"), 1, attr(n, "angle"), 0);
     }},
    {"isle", [](const pugi::xml_node& n) {
         return Element(HvLevelDefinition::TYPE_ISLE, attr(n, "x"), attr(n, "y"), attr(n, "w"), attr(n, "h"), 1, 1, 0, 0);
     }},
    {"hangman", [](const pugi::xml_node& n) {
         return Element(HvLevelDefinition::TYPE_HANGMAN, attr(n, "x"), attr(n, "y"), 0, 0, 1, 1, 0, 0);
     }},
    {"crate", [](const pugi::xml_node& n) {
         return Element(HvLevelDefinition::TYPE_CRATE, attr(n, "x"), attr(n, "y"), attr(n, "w"), attr(n, "h"), 1, 1, 0, 0);
     }},
    {"wall", [](const pugi::xml_node& n) {
         return Element(HvLevelDefinition::TYPE_WALL, attr(n, "x"), attr(n, "y"), attr(n, "w"), attr(n, "h"), 1, 1, 0, 0);
     }},
    {"autoArrow", [](const pugi::xml_node& n) {
         return Element(HvLevelDefinition::TYPE_AUTO_ARROW, attr(n, "x"), attr(n, "y"), 0.05f, 0.05f, 1, 1,
                        attr(n, "angle"), 0);
     }},
    {"arrowPack", [](const pugi::xml_node& n) {
         // Written sizes are ignored: every pack has the same box.
         return Element(HvLevelDefinition::TYPE_ARROW_PACK, attr(n, "x"), attr(n, "y"), 0.09f, 0.08f, 1, 1, 0,
                        n.attribute("amount").as_int());
     }},
    {"ground", [](const pugi::xml_node& n) {
         return Element(HvLevelDefinition::TYPE_GROUND, attr(n, "x"), attr(n, "y"), attr(n, "w"), attr(n, "h"), 1, 1, 0, 0);
     }},
};

}  // namespace

bool HvLevelHelper::parseLevel(const std::string& text, HvLevelDefinition& out) {
    pugi::xml_document doc;
    if (!doc.load_string(text.c_str())) return false;
    const pugi::xml_node level = doc.child("level");
    out.setArrowsNum(level.attribute("arrows").as_int());
    out.setSavedMenNeeded(level.attribute("savedMenNeeded").as_int());
    for (const TagReader& reader : kReaders)
        for (pugi::xml_node n = level.child(reader.tag); n; n = n.next_sibling(reader.tag))
            out.addElement(reader.read(n));
    if (const pugi::xml_node bow = level.child("bow"))  // one launcher: later ones are ignored
        out.addElement(Element(HvLevelDefinition::TYPE_BOW, attr(bow, "x"), attr(bow, "y"), 0, 0, 1, 1, 0, 0));
    return true;
}

const HvLevelDefinition& HvLevelHelper::getLevel(int index) {
    const std::string& text = getLevelString(index);  // checks the index first
    if (_levelsDefinitions.empty()) _levelsDefinitions.assign(static_cast<size_t>(getLevelsNum()), HvLevelDefinition());
    HvLevelDefinition& definition = _levelsDefinitions[static_cast<size_t>(index)];
    if (!definition.elements().empty()) return definition;
    HvLevelDefinition parsed;
    const bool parseResult = parseLevel(text, parsed);
    ENG_ASSERT(parseResult);
    definition = parsed;
    return definition;
}
