#include <gtest/gtest.h>

#include "game/HvLevelHelper.h"

namespace {

using Def = HvLevelDefinition;

Def parse(const std::string& text) {
    Def d;
    EXPECT_TRUE(HvLevelHelper::parseLevel(text, d));
    return d;
}

TEST(LevelReader, ElementsComeInTheFixedTagOrderWhateverTheDocumentOrder) {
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

    const Def mixed = parse(
        "<level arrows='3' savedMenNeeded='2'><bow x='0.1' y='0.2'/><ground x='0.5' y='0.035' w='2' h='0.07'/>"
        "<arrowPack x='0.3' y='0.4' amount='3'/><autoArrow x='0.6' y='0.7' angle='-165'/>"
        "<wall x='1' y='1' w='1' h='1'/>"
        "<crate x='1' y='1' w='1' h='1'/><hangman x='0.2' y='0.5'/><isle x='1' y='1' w='1' h='1'/>"
        "<hangetsTop x='1' y='1' w='1' h='1' scaleX='1'/><hangetsBottom x='1' y='1' w='1' h='1'/>"
        "<hangman x='0.4' y='0.5'/></level>");
    types.clear();
    for (const auto& e : mixed.elements()) types.push_back(e.type);
    EXPECT_EQ(types, (std::vector<int>{6, 5, 4, 2, 2, 8, 7, 9, 10, 3, 1}));
    EXPECT_FLOAT_EQ(mixed.elements()[3].x, 0.2f);  // same tag: document order
    EXPECT_FLOAT_EQ(mixed.elements()[4].x, 0.4f);
}

TEST(LevelReader, FieldsWithoutAttributesGetTheirFixedValues) {
    const Def d = parse(
        "<level><hangetsTop x='0.2' y='0.6' w='0.1' h='0.018'/>"
        "<arrowPack x='0.3' y='0.4' w='0.085' h='0.083' amount='3'/>"
        "<autoArrow x='0.5' y='0.5' angle='10' w='9' h='9'/><hangman x='0.1' y='0.2' w='5'/><bow x='0.4' y='0.3'/>"
        "<bow x='0.9' y='0.9'/></level>");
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
    const auto& bow = d.elements()[4];
    EXPECT_FLOAT_EQ(bow.x, 0.4f);
    EXPECT_EQ(d.getArrowsNum(), 0);  // missing level attributes read 0
    EXPECT_EQ(d.getSavedMenNeeded(), 0);
}

TEST(LevelReader, OddDocumentsGiveEmptyDefinitionsAndBrokenOnesFail) {
    EXPECT_TRUE(parse("<other/>").elements().empty());
    const Def noChildren = parse("<level arrows='4' savedMenNeeded='1'><!-- note --><unknown/></level>");
    EXPECT_TRUE(noChildren.elements().empty());
    EXPECT_EQ(noChildren.getArrowsNum(), 4);
    Def broken;
    EXPECT_FALSE(HvLevelHelper::parseLevel("<level arrows='1'><ground", broken));
}

TEST(LevelCatalogue, TextsAndDefinitionsAreMadeOnceAndKept) {
    EXPECT_EQ(HvLevelHelper::getLevelsNum(), 30);
    const std::string& first = HvLevelHelper::getLevelString(0);
    EXPECT_EQ(&first, &HvLevelHelper::getLevelString(0));
    EXPECT_FALSE(HvLevelHelper::getLevelString(29).empty());
    const Def& a = HvLevelHelper::getLevel(1);
    EXPECT_EQ(&a, &HvLevelHelper::getLevel(1));
    EXPECT_EQ(a.getSavedMenNeeded(), 2);
    EXPECT_EQ(a.elements().size(), 10u);
    for (int i = 0; i < HvLevelHelper::getLevelsNum(); ++i)
        EXPECT_FALSE(HvLevelHelper::getLevel(i).elements().empty()) << "level " << i + 1;
}

TEST(LevelCatalogueDeathTest, IndexOutsideTheCatalogueStopsWithTheCondition) {
    EXPECT_DEATH(HvLevelHelper::getLevel(30), "index < getLevelsNum\\(\\) && index >= 0");
    EXPECT_DEATH(HvLevelHelper::getLevelString(-1), "index < getLevelsNum\\(\\) && index >= 0");
}

}  // namespace
