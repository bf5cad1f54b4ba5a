/*
 * Exercises the path from level text to a playable scene, one gate at a time. parseLevel turns XML
 * into a definition and refuses what cannot be built, checkLevel applies the same limits to
 * definitions assembled in code, and readPlayableLevel and playableProblems add the rules a level
 * needs to be winnable. The tables pin exact wording as well as the verdict, so changing a limit
 * or a message in the reader means changing it here too. The later tests hold the built-in
 * catalogue to the file rules and run a level at the extreme limits in the real game scene.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "game/HvLevelHelper.h"
#include "game/KrGameScene.h"
#include "support/GameTest.h"

namespace {

using Def = HvLevelDefinition;

// A helper that returns a value cannot use the ASSERT macros, so a failed parse is only recorded
// and the caller goes on with whatever d holds. Tests that index into the elements should
// therefore check the size first.
Def parse(const std::string& text) {
    Def d;
    EXPECT_TRUE(HvLevelHelper::parseLevel(text, d));
    return d;
}

TEST(LevelReader, ElementsComeInTheFixedTagOrderWhateverTheDocumentOrder) {
    // Index 0 is the level players know as level 1. The positions used below, 3 for the ground and
    // 1 for the top beam, rely on the order checked here.
    const Def& level1 = HvLevelHelper::getLevel(0);
    EXPECT_EQ(level1.getArrowsNum(), 5);
    EXPECT_EQ(level1.getSavedMenNeeded(), 1);
    std::vector<int> types;
    for (const auto& e : level1.elements()) types.push_back(e.type);
    EXPECT_EQ(types, (std::vector<int>{Def::TYPE_HANGETS_BOTTOM, Def::TYPE_HANGETS_TOP, Def::TYPE_HANGMAN,
                                       Def::TYPE_GROUND, Def::TYPE_BOW}));
    const auto& ground = level1.elements()[3];
    EXPECT_FLOAT_EQ(ground.w, 2.0f);  // twice the frame: nothing is clamped
    EXPECT_FLOAT_EQ(level1.elements()[1].scaleX, -1.0f);

    // Apart from the last hangman, the tags stand in exactly the reverse of the expected order, so
    // a reader that kept document order could not pass. The second hangman is set apart from the
    // first to show that equal tags are gathered together.
    const Def mixed = parse(
        "<level arrows='3' savedMenNeeded='2'><bow x='0.1' y='0.2'/><ground x='0.5' y='0.035' w='2' h='0.07'/>"
        "<arrowPack x='0.3' y='0.4' amount='3'/><autoArrow x='0.6' y='0.7' angle='-165'/>"
        "<wall x='1' y='1' w='1' h='1'/>"
        "<crate x='1' y='1' w='1' h='1'/><hangman x='0.2' y='0.5'/><isle x='1' y='1' w='1' h='1'/>"
        "<hangetsTop x='1' y='1' w='1' h='1' scaleX='1'/><hangetsBottom x='1' y='1' w='1' h='1'/>"
        "<hangman x='0.4' y='0.5'/></level>");
    types.clear();
    for (const auto& e : mixed.elements()) types.push_back(e.type);
    // Type codes run from 1 for the bow to 10 for the arrow pack. The list reads: bottom post, top
    // beam, isle, two men, crate, wall, auto launcher, arrow pack, ground, bow. The bow is written
    // first and comes out last.
    EXPECT_EQ(types, (std::vector<int>{6, 5, 4, 2, 2, 8, 7, 9, 10, 3, 1}));
    EXPECT_FLOAT_EQ(mixed.elements()[3].x, 0.2f);  // same tag: document order
    EXPECT_FLOAT_EQ(mixed.elements()[4].x, 0.4f);
}

TEST(LevelReader, FieldsWithoutAttributesGetTheirFixedValues) {
    // Several tags carry sizes the reader must not use: the launcher says 9 by 9, the man has w 5,
    // and the pack gives 0.085 by 0.083. Their boxes are fixed by type, so the checks below expect
    // the fixed values and not the written ones.
    const Def d = parse(
        "<level><hangetsTop x='0.2' y='0.6' w='0.1' h='0.018'/>"
        "<arrowPack x='0.3' y='0.4' w='0.085' h='0.083' amount='3'/>"
        "<autoArrow x='0.5' y='0.5' angle='10' w='9' h='9'/><hangman x='0.1' y='0.2' w='5'/><bow x='0.4' y='0.3'/>"
        "<bow x='0.9' y='0.9'/></level>");
    // Six tags are written and five elements remain, because only one bow is kept. This has to be
    // an ASSERT, since indexes 0 to 4 are read right after it.
    ASSERT_EQ(d.elements().size(), 5u);  // the second launcher is ignored
    const auto& beam = d.elements()[0];
    EXPECT_FLOAT_EQ(beam.scaleX, 0.0f);  // read like the others: missing reads 0, not 1
    EXPECT_FLOAT_EQ(beam.angle, 0.0f);
    EXPECT_FLOAT_EQ(beam.scaleY, 1.0f);
    const auto& man = d.elements()[1];
    EXPECT_EQ(man.type, Def::TYPE_HANGMAN);
    EXPECT_FLOAT_EQ(man.w, 0.0f);
    EXPECT_FLOAT_EQ(man.h, 0.0f);
    const auto& launcher = d.elements()[2];
    EXPECT_FLOAT_EQ(launcher.w, 0.05f);
    EXPECT_FLOAT_EQ(launcher.h, 0.05f);
    EXPECT_FLOAT_EQ(launcher.angle, 10.0f);
    const auto& pack = d.elements()[3];
    EXPECT_FLOAT_EQ(pack.w, 0.09f);
    EXPECT_FLOAT_EQ(pack.h, 0.08f);
    EXPECT_EQ(pack.amount, 3);
    // The bow at 0.4 is the first in the document, so with two cannons the first one wins and the
    // one at 0.9 is dropped.
    const auto& bow = d.elements()[4];
    EXPECT_FLOAT_EQ(bow.x, 0.4f);
    EXPECT_EQ(d.getArrowsNum(), 0);  // missing level attributes read 0
    EXPECT_EQ(d.getSavedMenNeeded(), 0);
}

TEST(LevelReader, OddDocumentsGiveEmptyDefinitionsAndBrokenOnesFail) {
    // A well-formed document with another root still counts as read. It yields no elements; parse
    // itself expects success.
    EXPECT_TRUE(parse("<other/>").elements().empty());
    // The level attributes are read even when no child is recognised. Comments and unknown tags
    // are skipped without an error.
    const Def noChildren = parse("<level arrows='4' savedMenNeeded='1'><!-- note --><unknown/></level>");
    EXPECT_TRUE(noChildren.elements().empty());
    EXPECT_EQ(noChildren.getArrowsNum(), 4);
    Def broken;
    EXPECT_FALSE(HvLevelHelper::parseLevel("<level arrows='1'><ground", broken));
}

// What cannot be built is refused with the attribute named, and the definition is untouched.
TEST(LevelReader, ValuesThatCannotBeBuiltAreRefusedByName) {
    // The error is only the beginning of the expected message, so a case can stop once the part it
    // cares about has been named.
    struct Case {
        const char* level;
        const char* error;
    };
    // A message names the tag and its place among elements of that tag, so the second isle is
    // "isle 2"; the bow has no number. Text that is a plain number is shown as its value, 1e9 as
    // 1e+09, while other text is quoted with what it reads. The two huge x values differ: 3.4e38
    // still fits a float and is refused by range, 1e39 does not fit and is refused as not finite.
    const Case cases[] = {
        {"<level arrows='-2147483648'/>", "level: \"arrows\" is -2147483648, must be 0 to 1000"},
        {"<level arrows='1001'/>", "level: \"arrows\" is 1001"},
        // Beyond an int the library reads the nearest end of its range.
        {"<level arrows='99999999999'/>", "level: \"arrows\" is \"99999999999\" (reads 2147483647), must be 0 to 1000"},
        {"<level arrows='-5.0'/>", "level: \"arrows\" is \"-5.0\" (reads -5), must be 0 to 1000"},
        {"<level arrows=' 1001 shots'/>", "level: \"arrows\" is \" 1001 shots\" (reads 1001)"},
        {"<level savedMenNeeded='-1'/>", "level: \"savedMenNeeded\" is -1"},
        {"<level savedMenNeeded='2000'/>", "level: \"savedMenNeeded\" is 2000"},
        {"<level><crate x='0.5' y='0.5' w='0' h='0.1'/></level>", "crate 1: \"w\" is 0, must be 0.001 to 10"},
        {"<level><crate x='0.5' y='0.5' w='0.1' h='0.0009'/></level>", "crate 1: \"h\" is 0.0009, must be 0.001 to 10"},
        {"<level><crate x='0.5' y='0.5' w='0.1'/></level>", "crate 1: \"h\" is missing, must be 0.001 to 10"},
        // Text that is no number reads 0, which no box can be.
        {"<level><crate x='0.5' y='0.5' w='abc' h='0.1'/></level>",
         "crate 1: \"w\" is \"abc\" (reads 0), must be 0.001 to 10"},
        {"<level><crate x='0.5' y='0.5' w='0.1' h=''/></level>", "crate 1: \"h\" is \"\" (reads 0), must be"},
        {"<level><crate x='0.5' y='0.5' w=' -0.1' h='0.1'/></level>", "crate 1: \"w\" is \" -0.1\" (reads -0.1)"},
        {"<level><wall x='0.5' y='0.5' w='-0.1' h='0.1'/></level>", "wall 1: \"w\" is -0.1"},
        {"<level><ground x='0.5' y='0.5' w='1e9' h='0.1'/></level>", "ground 1: \"w\" is 1e+09"},
        {"<level><isle x='0.5' y='0.5' w='0.1' h='0.1'/><isle x='nan' y='0.5' w='0.1' h='0.1'/></level>",
         "isle 2: \"x\" is \"nan\", not a finite number"},
        {"<level><hangman x='0.5' y='inf'/></level>", "hangman 1: \"y\" is \"inf\", not a finite number"},
        {"<level><hangman x='3.4e38' y='0.5'/></level>", "hangman 1: \"x\" is 3.4e+38"},
        {"<level><hangman x='1e39' y='0.5'/></level>", "hangman 1: \"x\" is \"1e39\", not a finite number"},
        {"<level><hangman x=' -1e39m' y='0.5'/></level>", "hangman 1: \"x\" is \" -1e39m\", not a finite number"},
        {"<level><hangman x='+11' y='0.5'/></level>", "hangman 1: \"x\" is \"+11\" (reads 11), must be -10 to 10"},
        {"<level><hangman x='0.5' y='12 metres'/></level>", "hangman 1: \"y\" is \"12 metres\" (reads 12)"},
        {"<level><bow x='0.5' y='-11'/></level>", "bow: \"y\" is -11"},
        {"<level><hangetsTop x='0.5' y='0.5' w='0.1' h='0.02' scaleX='1e30'/></level>",
         "hangetsTop 1: \"scaleX\" is 1e+30"},
        {"<level><hangetsTop x='0.5' y='0.5' w='0.1' h='0.02' angle='1e20'/></level>",
         "hangetsTop 1: \"angle\" is 1e+20"},
        {"<level><hangetsBottom x='0.5' y='0.5' w='0.1' h='0'/></level>", "hangetsBottom 1: \"h\" is 0"},
        {"<level><autoArrow x='0.5' y='0.5' angle='-nan'/></level>", "autoArrow 1: \"angle\" is \"-nan\""},
        {"<level><autoArrow x='0.5' y='0.5' angle=' Infinity'/></level>",
         "autoArrow 1: \"angle\" is \" Infinity\", not a finite number"},
        {"<level><arrowPack x='0.5' y='0.5' amount='2147483647'/></level>",
         "arrowPack 1: \"amount\" is 2147483647, must be 0 to 1000"},
        {"<level><arrowPack x='0.5' y='0.5' amount='1001'/></level>", "arrowPack 1: \"amount\" is 1001"},
        {"<level><arrowPack x='0.5' y='0.5' amount='-3'/></level>", "arrowPack 1: \"amount\" is -3"},
        {"<level><arrowPack x='0.5' y='0.5' amount='+1001'/></level>",
         "arrowPack 1: \"amount\" is \"+1001\" (reads 1001), must be 0 to 1000"},
        {"<level arrows='1'><ground", "not well-formed XML"},
    };
    for (const Case& c : cases) {
        Def d;
        // No case writes 77 and an absent attribute reads 0, so any other value afterwards means a
        // refused level leaked into the caller's definition.
        d.setArrowsNum(77);
        std::string error;
        EXPECT_FALSE(HvLevelHelper::parseLevel(c.level, d, &error)) << c.level;
        // Searching backwards from position 0 can match only at position 0, which makes this a
        // test for a prefix. Otherwise the result is npos and the comparison fails.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.level << "\n  got: " << error;
        EXPECT_EQ(d.getArrowsNum(), 77);
        EXPECT_TRUE(d.elements().empty());
    }
    // The edges of what is allowed still read.
    const Def edges = parse(
        "<level arrows='1000' savedMenNeeded='0'><arrowPack x='-10' y='10' amount='1000'/>"
        "<crate x='0' y='0' w='10' h='0.001'/><hangetsTop x='1' y='1' w='1' h='1' scaleX='-10' "
        "angle='-3600'/></level>");
    // Both ends of the ranges are inclusive: counts 0 and 1000, positions and scaleX from -10 to
    // 10, sizes from 0.001 to 10, and an angle of -3600.
    EXPECT_EQ(edges.getArrowsNum(), 1000);
    EXPECT_EQ(edges.elements().size(), 3u);
}

// Numbers are read as the XML library reads them, which level files written by hand rely
// on: blanks before the number, a sign, text after it ignored, so an integer written "5.0"
// is 5. Text that does not start with a number reads 0, as a missing attribute does; where
// 0 can be built (a position, an angle, a count) it is kept.
TEST(LevelReader, NumbersReadAsTheXmlLibraryReadsThem) {
    struct Decimal {
        const char* written;
        float reads;
    };
    // Reading stops at the first character that cannot continue the number: "1,5" gives 1 and "1e"
    // gives 1, as its exponent has no digits. Hexadecimal floats are accepted, so 0x1p-2 is 1
    // times 2 to the power -2, or 0.25. A value too small for a float, such as 1e-50, becomes 0
    // and is not an error.
    const Decimal decimals[] = {
        {"0.5", 0.5f},   {"+0.5", 0.5f},   {" 0.5", 0.5f}, {" \t+0.5 ", 0.5f}, {"0.5abc", 0.5f}, {"0.5 0.7", 0.5f},
        {"1,5", 1.0f},   {"-.25", -0.25f}, {"5.", 5.0f},   {"2e-1", 0.2f},     {"1e", 1.0f},     {"0x1p-2", 0.25f},
        {"1e-50", 0.0f}, {"-0", 0.0f},     {"abc", 0.0f},  {"", 0.0f},         {"+-1", 0.0f},    {"- 1", 0.0f},
    };
    for (const Decimal& c : decimals) {
        SCOPED_TRACE(std::string("written \"") + c.written + "\"");
        const std::string w = c.written;
        Def d;
        std::string error;
        // The same text goes into four attributes at once, to show they share one way of reading.
        // Width and height keep valid constants because 0 is refused there, which would fail the
        // "abc" and empty cases for another reason. New entries must lie within -10 to 10, the
        // range for x, y and scaleX.
        ASSERT_TRUE(HvLevelHelper::parseLevel("<level><hangetsTop x='" + w + "' y='" + w +
                                                  "' w='0.1' h='0.02' scaleX='" + w + "' angle='" + w + "'/></level>",
                                              d, &error))
            << error;
        ASSERT_EQ(d.elements().size(), 1u);
        const auto& beam = d.elements()[0];
        EXPECT_FLOAT_EQ(beam.x, c.reads);
        EXPECT_FLOAT_EQ(beam.y, c.reads);
        EXPECT_FLOAT_EQ(beam.scaleX, c.reads);
        EXPECT_FLOAT_EQ(beam.angle, c.reads);
    }
    struct Whole {
        const char* written;
        int reads;
    };
    // Integers have no exponent and no fraction: "1e3" stops at the e and gives 1, and "3.9" gives
    // 3 without rounding. Hexadecimal is understood, so 0x10 is 16.
    const Whole wholes[] = {
        {"5", 5},   {"5.0", 5},   {"+5", 5}, {" 5", 5},  {"5 shots", 5}, {"5x", 5}, {"3.9", 3},
        {"1e3", 1}, {"0x10", 16}, {"-0", 0}, {"007", 7}, {"abc", 0},     {"", 0},   {".5", 0},
    };
    for (const Whole& c : wholes) {
        SCOPED_TRACE(std::string("written \"") + c.written + "\"");
        const std::string w = c.written;
        Def d;
        std::string error;
        // Here savedMenNeeded goes up to 16 in a level without a single man. parseLevel accepts
        // that, because comparing the two is a rule for playable levels, not for buildable ones.
        ASSERT_TRUE(HvLevelHelper::parseLevel("<level arrows='" + w + "' savedMenNeeded='" + w +
                                                  "'><arrowPack x='0.5' y='0.5' amount='" + w + "'/></level>",
                                              d, &error))
            << error;
        EXPECT_EQ(d.getArrowsNum(), c.reads);
        EXPECT_EQ(d.getSavedMenNeeded(), c.reads);
        ASSERT_EQ(d.elements().size(), 1u);
        EXPECT_EQ(d.elements()[0].amount, c.reads);
    }
}

TEST(LevelReader, DefinitionsMadeOtherwiseMeetTheSameLimits) {
    Def ok;
    // The last four arguments are scaleX, scaleY, angle and amount. This valid crate becomes
    // element 1 of each copy below, which is why the errors all speak of element 2.
    ok.addElement(Def::HvLevelElement(Def::TYPE_CRATE, 0.5f, 0.5f, 0.1f, 0.1f, 1, 1, 0, 0));
    EXPECT_TRUE(HvLevelHelper::checkLevel(ok));
    struct Case {
        Def::HvLevelElement element;
        const char* error;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Types 0 and 11 lie just outside the valid codes 1 to 10. Elements made in code carry no tag
    // or attribute text, so messages give the position in the list instead of a name like "crate
    // 1".
    const Case cases[] = {
        {Def::HvLevelElement(0, 0.5f, 0.5f, 0.1f, 0.1f, 1, 1, 0, 0), "element 2: unknown type 0"},
        {Def::HvLevelElement(11, 0.5f, 0.5f, 0.1f, 0.1f, 1, 1, 0, 0), "element 2: unknown type 11"},
        {Def::HvLevelElement(Def::TYPE_WALL, nan, 0.5f, 0.1f, 0.1f, 1, 1, 0, 0), "element 2: a number is not finite"},
        {Def::HvLevelElement(Def::TYPE_WALL, 0.5f, 0.5f, 0.0f, 0.1f, 1, 1, 0, 0), "element 2: size"},
        {Def::HvLevelElement(Def::TYPE_ARROW_PACK, 0.5f, 0.5f, 0.09f, 0.08f, 1, 1, 0, -1), "element 2: amount"},
    };
    for (const Case& c : cases) {
        Def d = ok;
        d.addElement(c.element);
        std::string error;
        EXPECT_FALSE(HvLevelHelper::checkLevel(d, &error));
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
    // The element is still valid here, so the refusal can only come from the arrow count.
    Def counts = ok;
    counts.setArrowsNum(-1);
    EXPECT_FALSE(HvLevelHelper::checkLevel(counts));
}

// A level file must be playable to an end, not only buildable: each case breaks one rule of a
// small level that keeps them all, and the message says which.
TEST(LevelReader, PlayableLevelsKeepEveryRuleAndBrokenOnesSayWhich) {
    // The closing tag is left off so that a case can append an element to the good level. Cases
    // that need other level attributes write their own opening tag. The body holds one ground, one
    // bow, one man and one beam, four elements in all, and the counts below build on that.
    const std::string head = "<level arrows='3' savedMenNeeded='1'>";
    const std::string body =
        "<ground x='0.5' y='0.035' w='2' h='0.07'/><bow x='0.4' y='0.2'/><hangman x='0.8' y='0.3'/>"
        "<hangetsTop x='0.82' y='0.3' w='0.1' h='0.018' scaleX='-1'/>";
    Def good;
    std::string error;
    ASSERT_TRUE(HvLevelHelper::readPlayableLevel(head + body + "</level>", good, &error)) << error;
    EXPECT_EQ(good.elements().size(), 4u);

    auto repeat = [](const std::string& element, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += element;
        return out;
    };
    struct Case {
        const char* rule;
        std::string text;
        std::string error;  // the whole message
    };
    const std::string men = "<hangman x='0.6' y='0.3'/>";
    // Each count goes one past its limit without crossing another. For the total, 4 from the body,
    // 24 crates, 12 walls and 1 isle make 41, while 24 crates are still allowed. The last case
    // also lacks a cannon and needs no man, yet reports the crate's width: limits on what can be
    // built are checked before the rules of play.
    const Case cases[] = {
        {"no cannon", "<level arrows='3' savedMenNeeded='1'><hangman x='0.8' y='0.3'/></level>",
         "level: no \"bow\", a level needs exactly one cannon"},
        {"two cannons", head + body + "<bow x='0.1' y='0.1'/></level>",
         "level: 2 \"bow\", a level needs exactly one cannon"},
        {"no shot", "<level savedMenNeeded='1'>" + body + "</level>",
         "level: \"arrows\" is 0, must be 1 to 50 (at least one shot)"},
        {"too many shots", "<level arrows='51' savedMenNeeded='1'>" + body + "</level>",
         "level: \"arrows\" is 51, must be 1 to 50 (at least one shot)"},
        {"no man needed", "<level arrows='3' savedMenNeeded='0'>" + body + "</level>",
         "level: \"savedMenNeeded\" is 0, must be 1 to the level's 1 \"hangman\""},
        {"more needed than men", "<level arrows='3' savedMenNeeded='3'>" + body + men + "</level>",
         "level: \"savedMenNeeded\" is 3, must be 1 to the level's 2 \"hangman\""},
        {"no men at all", "<level arrows='3' savedMenNeeded='1'><bow x='0.4' y='0.2'/></level>",
         "level: \"savedMenNeeded\" is 1, must be 1 to the level's 0 \"hangman\""},
        {"a man beside the frame", head + body + "<hangman x='1.2' y='0.5'/></level>",
         "hangman 2: centre x 1.2, y 0.5 is outside the frame (both must be 0 to 1)"},
        {"a crate below it", head + body + "<crate x='0.5' y='-0.01' w='0.1' h='0.1'/></level>",
         "crate 1: centre x 0.5, y -0.01 is outside the frame (both must be 0 to 1)"},
        {"the cannon above it", "<level arrows='3' savedMenNeeded='1'><bow x='0.4' y='1.5'/>" + men + "</level>",
         "bow 1: centre x 0.4, y 1.5 is outside the frame (both must be 0 to 1)"},
        {"too many men", "<level arrows='3' savedMenNeeded='1'><bow x='0.4' y='0.2'/>" + repeat(men, 11) + "</level>",
         "level: 11 \"hangman\", at most 10 men"},
        {"too many crates", head + body + repeat("<crate x='0.5' y='0.5' w='0.05' h='0.05'/>", 25) + "</level>",
         "level: 25 \"crate\", at most 24 crates"},
        {"too many auto launchers", head + body + repeat("<autoArrow x='0.5' y='0.5' angle='90'/>", 13) + "</level>",
         "level: 13 \"autoArrow\", at most 12 auto launchers"},
        {"too many elements",
         head + body + repeat("<crate x='0.5' y='0.5' w='0.05' h='0.05'/>", 24) +
             repeat("<wall x='0.5' y='0.5' w='0.05' h='0.05'/>", 12) +
             "<isle x='0.5' y='0.5' w='0.1' h='0.1'/></level>",
         "level: 41 elements, at most 40"},
        {"a pack too generous", head + body + "<arrowPack x='0.5' y='0.5' amount='11'/></level>",
         "arrowPack 1: \"amount\" is 11, must be 0 to 10"},
        {"unbuildable first", "<level arrows='3' savedMenNeeded='0'><crate x='0.5' y='0.5' w='0' h='1'/></level>",
         "crate 1: \"w\" is 0, must be 0.001 to 10"},
    };
    for (const Case& c : cases) {
        // Starting from a copy of the good level shows that a refusal leaves an already filled
        // definition with its elements, not just an empty one.
        Def d = good;
        std::string why;
        EXPECT_FALSE(HvLevelHelper::readPlayableLevel(c.text, d, &why)) << c.rule;
        EXPECT_EQ(why, c.error) << c.rule;
        EXPECT_EQ(d.elements().size(), good.elements().size()) << c.rule << ": a refused level changes nothing";
    }
}

TEST(LevelCatalogue, TextsAndDefinitionsAreMadeOnceAndKept) {
    EXPECT_EQ(HvLevelHelper::getLevelsNum(), 30);
    const std::string& first = HvLevelHelper::getLevelString(0);
    // Comparing addresses proves that the second call returns the same object, so callers may hold
    // on to the reference.
    EXPECT_EQ(&first, &HvLevelHelper::getLevelString(0));
    EXPECT_FALSE(HvLevelHelper::getLevelString(29).empty());
    const Def& a = HvLevelHelper::getLevel(1);
    EXPECT_EQ(&a, &HvLevelHelper::getLevel(1));
    EXPECT_EQ(a.getSavedMenNeeded(), 2);
    // Level 2 has one bow, one ground, and two each of men, isles, beams and posts, which makes
    // 10.
    EXPECT_EQ(a.elements().size(), 10u);
    for (int i = 0; i < HvLevelHelper::getLevelsNum(); ++i) {
        EXPECT_FALSE(HvLevelHelper::getLevel(i).elements().empty()) << "level " << i + 1;
        // Every built-in level is one a player could have written in a file.
        Def asFile;
        std::string error;
        EXPECT_TRUE(HvLevelHelper::readPlayableLevel(HvLevelHelper::getLevelString(i), asFile, &error))
            << "level " << i + 1 << ": " << error;
    }
}

TEST(LevelCatalogueDeathTest, IndexOutsideTheCatalogueStopsWithTheCondition) {
    // The condition is matched as a regular expression against what the dying child process
    // prints, hence the escaped parentheses. Index 30 is the first past the end and -1 the last
    // before the start.
    EXPECT_DEATH(HvLevelHelper::getLevel(30), "index < getLevelsNum\\(\\) && index >= 0");
    EXPECT_DEATH(HvLevelHelper::getLevelString(-1), "index < getLevelsNum\\(\\) && index >= 0");
}

// The edges of what the reader lets through can all be built and played: Box2D does not
// stop, nothing overflows.
class LevelEdgesTest : public GameTest {};

TEST_F(LevelEdgesTest, EverythingTheReaderAcceptsCanBeBuiltAndPlayed) {
    std::string boxes;
    // Five tags with four boxes each give twenty bodies: the smallest and the largest size at
    // opposite corners of the allowed positions, and two slivers that are extreme in one direction
    // only.
    for (const char* tag : {"hangetsBottom", "isle", "crate", "wall", "ground"})
        for (const char* box : {"x='-10' y='-10' w='MIN' h='MIN'", "x='10' y='10' w='10' h='10'",
                                "x='0.5' y='0.9' w='MIN' h='10'", "x='0.3' y='0.9' w='10' h='MIN'"})
            boxes += std::string("<") + tag + " " + box + "/>";
    std::string text = "<level arrows='1000' savedMenNeeded='1000'>" + boxes +
                       "<hangetsTop x='0.5' y='0.8' w='MIN' h='MIN' scaleX='0' angle='3600'/>"
                       "<hangetsTop x='-10' y='10' w='10' h='10' scaleX='-10' angle='-3600'/>"
                       "<hangman x='10' y='-10'/><hangman x='-10' y='10'/>"
                       "<autoArrow x='10' y='10' angle='-3600'/><arrowPack x='0.5' y='0.5' amount='1000'/>"
                       "<arrowPack x='-10' y='-10' amount='0'/></level>";
    // MIN stands for the smallest allowed size, 0.001. The search restarts from the beginning each
    // time and ends because the replacement never contains MIN.
    for (size_t at; (at = text.find("MIN")) != std::string::npos;) text.replace(at, 3, "0.001");
    Def edges;
    std::string error;
    // The text has to go through parseLevel: it has no cannon, 1000 arrows and pieces far outside
    // the frame, all of which readPlayableLevel would refuse.
    ASSERT_TRUE(HvLevelHelper::parseLevel(text, edges, &error)) << error;

    // The order matters: the app must be up before a scene can run, and the game instance is
    // fetched after one frame. Only then is the edge level built into the running game.
    startApp();
    eng::Director::instance().runWithScene(KrGame::scene(0));
    stepFrames(1);
    KrGame* game = KrGame::instance();
    ASSERT_NE(game, nullptr);
    game->createLevelFromDefinition(edges);
    for (int i = 0; i < 20; ++i) game->launchArrow(0, b2Vec2(0, 0), b2Vec2(5, 5), true);
    stepFrames(240);
    // The same instance after the launches and 240 frames shows that the game was not replaced by
    // another scene along the way.
    EXPECT_EQ(KrGame::instance(), game);
}

}  // namespace

// The editor lists every rule a level breaks at once; the first is the message a level file
// gets, and a text that cannot be read gives its one reason.
TEST(LevelReader, ProblemsListEveryBrokenRuleWithTheFileMessageFirst) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> problems;
    };
    const std::string cannon = "<bow x='0.4' y='0.2'/>";
    const std::string man = "<hangman x='0.8' y='0.3'/>";
    // Problems with single elements follow the reader's tag order, crates before packs, and come
    // ahead of a missing cannon. The level's own rules follow as cannon, arrows, men needed. The
    // unreadable level also has no man and needs none, but text that cannot be read stops at its
    // first reason, so those rules are not reached.
    const Case cases[] = {
        {"playable", "<level arrows='3' savedMenNeeded='1'>" + cannon + man + "</level>", {}},
        {"empty frame",
         "<level/>",
         {"level: no \"bow\", a level needs exactly one cannon",
          "level: \"arrows\" is 0, must be 1 to 50 (at least one shot)",
          "level: \"savedMenNeeded\" is 0, must be 1 to the level's 0 \"hangman\""}},
        {"two outside, a rich pack, no cannon",
         "<level arrows='3' savedMenNeeded='1'>" + man +
             "<crate x='1.2' y='0.5' w='0.05' h='0.05'/><crate x='0.5' y='-0.1' w='0.05' h='0.05'/>"
             "<arrowPack x='0.5' y='0.5' amount='12'/></level>",
         {"crate 1: centre x 1.2, y 0.5 is outside the frame (both must be 0 to 1)",
          "crate 2: centre x 0.5, y -0.1 is outside the frame (both must be 0 to 1)",
          "arrowPack 1: \"amount\" is 12, must be 0 to 10", "level: no \"bow\", a level needs exactly one cannon"}},
        {"a second cannon comes first",
         "<level arrows='3' savedMenNeeded='2'>" + cannon + cannon + man + "</level>",
         {"level: 2 \"bow\", a level needs exactly one cannon",
          "level: \"savedMenNeeded\" is 2, must be 1 to the level's 1 \"hangman\""}},
        {"unreadable",
         "<level arrows='3'><crate x='0.5' y='0.5' w='0' h='1'/>" + cannon + "</level>",
         {"crate 1: \"w\" is 0, must be 0.001 to 10"}},
        {"not XML", "<level", {"not well-formed XML: Error parsing start element tag at offset 5"}},
    };
    for (const Case& c : cases) {
        Def read;
        // Both entry points get the same text, so they cannot drift apart: readPlayableLevel must
        // succeed exactly when the list is empty, and otherwise report the first entry of that
        // list.
        EXPECT_EQ(HvLevelHelper::playableProblems(c.text, &read), c.problems) << c.what;
        Def d;
        std::string first;
        EXPECT_EQ(HvLevelHelper::readPlayableLevel(c.text, d, &first), c.problems.empty()) << c.what;
        if (c.problems.empty()) {
            // The playable case consists of one cannon and one man, hence two elements.
            EXPECT_EQ(read.elements().size(), 2u) << c.what;
        } else {
            EXPECT_EQ(first, c.problems.front()) << c.what;
        }
    }
}
