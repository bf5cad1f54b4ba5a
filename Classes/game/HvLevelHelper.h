#pragma once

#include <string>
#include <vector>

// One level as read from its XML text.
class HvLevelDefinition {
public:
    // One element of a level. Positions and sizes are fractions of the 640 x 480 design
    // frame, y measured upward from the bottom; angle in degrees, clockwise positive.
    struct HvLevelElement {
        int type;
        int amount;
        float x;
        float y;
        float w;
        float h;
        float scaleX;
        float scaleY;
        float angle;

        HvLevelElement(int type, float x, float y, float w, float h, float scaleX, float scaleY, float angle,
                       int amount);
    };

    // Element type codes of the XML tags.
    enum Type {
        TYPE_BOW = 1,
        TYPE_HANGMAN = 2,
        TYPE_GROUND = 3,
        TYPE_ISLE = 4,
        TYPE_HANGETS_TOP = 5,
        TYPE_HANGETS_BOTTOM = 6,
        TYPE_WALL = 7,
        TYPE_CRATE = 8,
        TYPE_AUTO_ARROW = 9,
        TYPE_ARROW_PACK = 10,
    };

    const std::vector<HvLevelElement>& elements() const { return _elements; }
    int getArrowsNum() const { return arrowsNum; }
    int getSavedMenNeeded() const { return savedMenNeeded; }
    void setArrowsNum(int n) { arrowsNum = n; }
    void setSavedMenNeeded(int n) { savedMenNeeded = n; }
    void addElement(const HvLevelElement& element) { _elements.push_back(element); }

private:
    int arrowsNum = 0;
    int savedMenNeeded = 0;
    std::vector<HvLevelElement> _elements;
};

// The thirty built-in levels: their texts and, parsed once per run, their definitions.
class HvLevelHelper {
public:
    static int getLevelsNum() { return 30; }
    static const std::string& getLevelString(int index);
    // Parsed on the first request and kept for the rest of the run.
    static const HvLevelDefinition& getLevel(int index);
    // Reads a level text, its numbers as the XML library reads them (" 0.5", "+5" and an
    // integer "5.0" are fine; text after a number is ignored, text that is no number reads 0).
    // False, with the reason in error ("crate 2: \"w\" is 0, must be 0.001 to 10"), when it
    // is not well-formed XML or holds something that cannot be built: a number that is not
    // finite or lies far outside the frame, a box of (nearly) no area, a count outside 0 to
    // 1000. out is only changed on success. Used by getLevel and by tools.
    static bool parseLevel(const std::string& text, HvLevelDefinition& out, std::string* error = nullptr);
    // The same limits on a definition however it was made, with unknown type codes.
    static bool checkLevel(const HvLevelDefinition& level, std::string* error = nullptr);

    // What a level needs to be played to an end within a frame's budget, on top of what
    // parseLevel asks: exactly one cannon, at least one shot, 1 to the level's men needed,
    // every element's centre inside the frame and no more elements than maxOfType allows.
    // Every built-in level meets them; a level file must.
    static bool checkPlayable(const HvLevelDefinition& level, std::string* error = nullptr);
    // parseLevel, then checkPlayable; a second "bow" in the text counts against the one
    // cannon although parseLevel reads only the first. Used for level files.
    static bool readPlayableLevel(const std::string& text, HvLevelDefinition& out, std::string* error = nullptr);
    // Every rule of checkPlayable the level breaks, in the order checkPlayable tries them (the
    // first is its message); empty when it is playable. The editor lists them all at once.
    static std::vector<std::string> playableProblems(const HvLevelDefinition& level);
    // The same for a level text: a text that cannot be read gives the reader's one message; a
    // second "bow" comes first. out is set only when the list is empty.
    static std::vector<std::string> playableProblems(const std::string& text, HvLevelDefinition* out = nullptr);
    // The most elements of a type (a code of HvLevelDefinition::Type) a playable level holds,
    // and of all types together.
    static int maxOfType(int type);
    static int maxElements();
    static int maxArrows();
    // The XML tag of a type code ("hangman" for 2); "?" for an unknown code.
    static const char* tagOfType(int type);

private:
    static std::vector<int> _createdLevels;
    static std::vector<std::string> _levelsStrings;
    static std::vector<HvLevelDefinition> _levelsDefinitions;
};
