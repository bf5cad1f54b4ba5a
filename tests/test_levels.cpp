// The thirty built-in levels: what each holds, that its pieces sit where a player can
// make sense of them, and that each can be won, by replaying the shot plans the level
// solver found (tests/data/plans) at several seeds.
#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "KrUnits.h"
#include "game/HvLevelHelper.h"
#include "solver/HvLevelSolver.h"
#include "support/GameTest.h"

namespace {

using Def = HvLevelDefinition;
using Element = HvLevelDefinition::HvLevelElement;

// arrows, savedMenNeeded, then how many of each kind in type-code order: bow, hangman,
// ground, isle, hangetsTop, hangetsBottom, wall, crate, autoArrow, arrowPack.
struct Catalogue {
    int arrows, needed;
    std::array<int, 10> counts;
};

const Catalogue kCatalogue[30] = {
    {5, 1, {1, 1, 1, 0, 1, 1, 0, 0, 0, 0}},   {5, 2, {1, 2, 1, 2, 2, 2, 0, 0, 0, 0}},
    {3, 3, {1, 4, 1, 0, 2, 2, 0, 0, 0, 0}},   {3, 1, {1, 1, 1, 1, 1, 1, 1, 3, 0, 0}},
    {7, 4, {1, 4, 1, 1, 4, 4, 0, 0, 1, 0}},   {1, 4, {1, 4, 1, 0, 0, 0, 1, 0, 0, 6}},
    {20, 2, {1, 2, 1, 1, 2, 2, 1, 0, 6, 0}},  {15, 1, {1, 1, 1, 0, 1, 1, 0, 7, 0, 0}},
    {8, 2, {1, 2, 1, 0, 2, 2, 2, 0, 2, 2}},   {10, 2, {1, 2, 1, 2, 2, 2, 0, 0, 6, 0}},
    {1, 2, {1, 2, 1, 0, 0, 0, 4, 0, 6, 0}},   {10, 3, {1, 3, 1, 1, 2, 2, 0, 0, 1, 0}},
    {10, 2, {1, 2, 1, 2, 2, 2, 3, 0, 0, 1}},  {6, 5, {1, 5, 1, 0, 1, 0, 0, 0, 0, 0}},
    {1, 2, {1, 2, 1, 0, 0, 0, 2, 0, 0, 1}},   {20, 3, {1, 5, 1, 0, 1, 1, 5, 0, 0, 0}},
    {5, 1, {1, 1, 1, 1, 1, 1, 0, 0, 9, 0}},   {6, 2, {1, 2, 1, 0, 4, 2, 0, 6, 0, 2}},
    {15, 2, {1, 2, 1, 2, 2, 2, 1, 0, 1, 0}},  {15, 6, {1, 7, 1, 0, 0, 0, 7, 0, 2, 0}},
    {10, 5, {1, 5, 1, 0, 5, 0, 5, 0, 0, 0}},  {10, 2, {1, 2, 1, 2, 2, 2, 2, 2, 0, 0}},
    {12, 3, {1, 4, 1, 2, 2, 2, 0, 8, 0, 2}},  {1, 5, {1, 5, 1, 0, 3, 3, 1, 0, 2, 1}},
    {20, 1, {1, 1, 1, 1, 1, 1, 0, 16, 1, 0}}, {1, 1, {1, 4, 1, 0, 0, 0, 4, 0, 7, 0}},
    {4, 5, {1, 5, 0, 0, 0, 0, 5, 0, 0, 1}},   {20, 1, {1, 1, 1, 1, 1, 1, 4, 0, 0, 0}},
    {2, 2, {1, 2, 1, 2, 2, 2, 0, 0, 0, 1}},   {20, 8, {1, 8, 0, 0, 0, 0, 8, 0, 0, 0}},
};

// Sizes and angles the catalogue states for what recurs across its levels. Each fact is
// about single elements; the posts' and the walls' also say how many of all may differ.
enum class Fact { AutoLauncherAngle, BeamAngle, PostSize, WallWidth };

const char* factName(Fact f) {
    switch (f) {
        case Fact::AutoLauncherAngle: return "auto launcher angle between -179 and 130";
        case Fact::BeamAngle: return "beam angle";
        case Fact::PostSize: return "post w 0.016, h 0.23";
        case Fact::WallWidth: return "wall w 0.075";
    }
    return "?";
}

// Levels being reworked back to the stated facts: each entry excuses that many of the
// level's elements from one fact until its rework is done. The tests fail on an element
// that breaks a fact unexcused, and on an entry its level no longer needs: take the entry
// out with the rework. The posts' and walls' facts allow a few exceptions of their own
// (34 of 38 posts standard, all walls but two), which stay outside this table: here the
// tall posts of levels 5, 16, 18 and 24 and the long blocks of levels 6 and 28. Which
// levels keep them is the rework's choice, as long as the counts come out.
struct Rework {
    int level;  // as the player counts, 1 to 30
    Fact fact;
    int elements;
};
const Rework kLevelsBeingReworked[] = {
    {19, Fact::WallWidth, 1},  // w 0.04
    {20, Fact::WallWidth, 2},  // two w 0.175
};

int excused(int level, Fact fact) {
    int n = 0;
    for (const Rework& r : kLevelsBeingReworked)
        if (r.level == level && r.fact == fact) n += r.elements;
    return n;
}

int excusedInAll(Fact fact) {
    int n = 0;
    for (const Rework& r : kLevelsBeingReworked)
        if (r.fact == fact) n += r.elements;
    return n;
}

// The beams' stated angles, by level; every other beam lies flat.
const std::map<int, std::vector<float>> kBeamAngles = {
    {14, {-45}},
    {18, {20, -20}},
    {21, {21, 21, 21, 21, 21}},
};

// The reader's floats against the catalogue's decimals.
bool same(float a, float b) { return std::fabs(a - b) <= 1e-6f; }

std::string num(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
}

// Design-frame pixels: the level's fractions are of a 640 x 480 frame.
float px(float fx) { return 640 * fx; }
float py(float fy) { return 480 * fy; }

std::vector<Element> ofType(const Def& def, int type) {
    std::vector<Element> out;
    for (const Element& e : def.elements())
        if (e.type == type) out.push_back(e);
    return out;
}

bool isBlock(int type) { return type == Def::TYPE_GROUND || type == Def::TYPE_ISLE || type == Def::TYPE_WALL; }

// Distance in design pixels from (x, y) to a beam's centre line, or a large number when
// the point lies beyond the beam's ends. The beam turns clockwise by its angle.
float distanceToBeam(const Element& beam, float x, float y) {
    const float a = -beam.angle * static_cast<float>(kPi) / 180.0f;
    const float dx = px(x) - px(beam.x), dy = py(y) - py(beam.y);
    const float along = dx * std::cos(a) + dy * std::sin(a);
    const float across = -dx * std::sin(a) + dy * std::cos(a);
    if (std::fabs(along) > px(beam.w) / 2 + 1) return 1e9f;
    return std::fabs(across);
}

class LevelTest : public GameTest, public ::testing::WithParamInterface<int> {
protected:
    // The screen the solver plays on; plans give drags for a 480-pixel-high screen.
    LevelTest() : GameTest(eng::Size(640, 480)) {}
    const Def& level() const { return HvLevelHelper::getLevel(GetParam()); }
};

TEST_P(LevelTest, HoldsWhatTheCatalogueLists) {
    const Catalogue& want = kCatalogue[GetParam()];
    EXPECT_EQ(level().getArrowsNum(), want.arrows);
    EXPECT_EQ(level().getSavedMenNeeded(), want.needed);
    for (int type = Def::TYPE_BOW; type <= Def::TYPE_ARROW_PACK; ++type)
        EXPECT_EQ(ofType(level(), type).size(), static_cast<size_t>(want.counts[type - 1])) << "type " << type;
    // A level asks for no more men than it has.
    EXPECT_LE(want.needed, want.counts[Def::TYPE_HANGMAN - 1]);
}

TEST_P(LevelTest, PiecesSitWhereAPlayerCanReachThem) {
    for (const Element& e : level().elements()) {
        if (e.type == Def::TYPE_GROUND) {
            // The one ground slab all levels share.
            EXPECT_FLOAT_EQ(e.x, 0.5f);
            EXPECT_FLOAT_EQ(e.y, 0.035f);
            EXPECT_FLOAT_EQ(e.w, 2.0f);
            EXPECT_FLOAT_EQ(e.h, 0.07f);
            continue;
        }
        SCOPED_TRACE("element of type " + std::to_string(e.type) + " at " + std::to_string(e.x) + ", " +
                     std::to_string(e.y));
        EXPECT_GT(e.x, 0.0f);
        EXPECT_LT(e.x, 1.0f);
        EXPECT_GT(e.y, 0.0f);
        // Targets stay below the HUD's buttons and counters.
        if (e.type == Def::TYPE_HANGMAN || e.type == Def::TYPE_ARROW_PACK || e.type == Def::TYPE_AUTO_ARROW) {
            EXPECT_LT(e.y, 0.88f);
        }
        if (e.type == Def::TYPE_CRATE) {
            EXPECT_FLOAT_EQ(e.w, 0.053f);
            EXPECT_FLOAT_EQ(e.h, 0.054f);
        }
        if (e.type == Def::TYPE_ARROW_PACK) {
            EXPECT_EQ(e.amount, 3);
        }
    }

    // The cannon stands clear of every block, so it can turn and fire.
    const Element bow = ofType(level(), Def::TYPE_BOW).at(0);
    for (const Element& e : level().elements()) {
        if (!isBlock(e.type) || e.type == Def::TYPE_GROUND) continue;
        EXPECT_FALSE(std::fabs(px(bow.x - e.x)) < px(e.w) / 2 + 12 && std::fabs(py(bow.y - e.y)) < py(e.h) / 2 + 12)
            << "the cannon is inside the block at " << e.x << ", " << e.y;
    }
}

TEST_P(LevelTest, EveryManHangsFromABeamOrUnderABlock) {
    const std::vector<Element> beams = ofType(level(), Def::TYPE_HANGETS_TOP);
    for (const Element& man : ofType(level(), Def::TYPE_HANGMAN)) {
        bool held = false;
        for (const Element& beam : beams) held = held || distanceToBeam(beam, man.x, man.y) <= 6;
        for (const Element& e : level().elements()) {
            if (e.type != Def::TYPE_WALL) continue;
            const float gap = py(e.y - e.h / 2) - py(man.y);  // the block's underside above the man
            held = held || (gap >= -2 && gap <= 12 && std::fabs(px(man.x - e.x)) <= px(e.w) / 2);
        }
        EXPECT_TRUE(held) << "nothing holds the man at " << man.x << ", " << man.y;
    }
}

TEST_P(LevelTest, EveryPostStandsOnABlock) {
    for (const Element& post : ofType(level(), Def::TYPE_HANGETS_BOTTOM)) {
        const float foot = py(post.y - post.h / 2);
        bool stands = false;
        for (const Element& e : level().elements()) {
            if (!isBlock(e.type) || std::fabs(px(post.x - e.x)) > px(e.w) / 2) continue;
            const float top = py(e.y + e.h / 2);
            stands = stands || (foot >= top - 6 && foot <= top + 3);
        }
        EXPECT_TRUE(stands) << "the post at " << post.x << ", " << post.y << " stands on nothing";
    }
}

// How many of a level's elements break each stated fact, each named in a message.
struct Breaks {
    std::map<Fact, int> count;
    std::vector<std::string> what;
    void add(Fact f, const Element& e, const std::string& value) {
        ++count[f];
        what.push_back(std::string(factName(f)) + ": the one at " + num(e.x) + ", " + num(e.y) + " has " + value);
    }
};

Breaks breaksOfLevel(int index) {
    const Def& def = HvLevelHelper::getLevel(index);
    Breaks b;
    for (const Element& e : ofType(def, Def::TYPE_AUTO_ARROW))
        if (e.angle < -179.0f || e.angle > 130.0f) b.add(Fact::AutoLauncherAngle, e, "angle " + num(e.angle));
    for (const Element& e : ofType(def, Def::TYPE_HANGETS_BOTTOM))
        if (!same(e.w, 0.016f) || !same(e.h, 0.23f)) b.add(Fact::PostSize, e, "w " + num(e.w) + ", h " + num(e.h));
    for (const Element& e : ofType(def, Def::TYPE_WALL))
        if (!same(e.w, 0.075f)) b.add(Fact::WallWidth, e, "w " + num(e.w));
    // Each beam takes one of the level's stated angles, the rest lie flat.
    const auto stated = kBeamAngles.find(index + 1);
    std::vector<float> angles = stated == kBeamAngles.end() ? std::vector<float>() : stated->second;
    const std::vector<Element> beams = ofType(def, Def::TYPE_HANGETS_TOP);
    if (angles.size() < beams.size()) angles.resize(beams.size(), 0.0f);
    for (const Element& e : beams) {
        const auto match = std::find_if(angles.begin(), angles.end(), [&](float a) { return same(a, e.angle); });
        if (match == angles.end()) {
            b.add(Fact::BeamAngle, e, "angle " + num(e.angle));
        } else {
            angles.erase(match);
        }
    }
    return b;
}

TEST_P(LevelTest, KeepsTheStatedSizesAndAngles) {
    const int number = GetParam() + 1;
    const Breaks b = breaksOfLevel(GetParam());
    std::string all;
    for (const std::string& w : b.what) all += "\n  " + w;
    for (Fact f : {Fact::AutoLauncherAngle, Fact::BeamAngle}) {
        const auto n = b.count.find(f);
        EXPECT_EQ(n == b.count.end() ? 0 : n->second, excused(number, f))
            << factName(f) << " (kLevelsBeingReworked excuses " << excused(number, f) << ")" << all;
    }
    // The posts' and walls' facts allow exceptions catalogue-wide (see below); an excuse
    // must still be needed.
    for (Fact f : {Fact::PostSize, Fact::WallWidth}) {
        const auto n = b.count.find(f);
        EXPECT_LE(excused(number, f), n == b.count.end() ? 0 : n->second)
            << factName(f) << ": kLevelsBeingReworked excuses more than the level breaks" << all;
    }

    for (const Element& beam : ofType(level(), Def::TYPE_HANGETS_TOP)) {
        SCOPED_TRACE("beam at " + num(beam.x) + ", " + num(beam.y));
        EXPECT_TRUE(same(beam.h, 0.018f)) << beam.h;
        EXPECT_GE(beam.w, 0.1f - 1e-6f);
        EXPECT_LE(beam.w, 0.57f + 1e-6f);
        EXPECT_TRUE(beam.scaleX == 1.0f || beam.scaleX == -1.0f) << beam.scaleX;  // the side it reaches to
    }
    // The reader gives every pack one box; the text still writes the catalogue's size.
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(HvLevelHelper::getLevelString(GetParam()).c_str()));
    for (pugi::xml_node pack = doc.child("level").child("arrowPack"); pack; pack = pack.next_sibling("arrowPack")) {
        EXPECT_TRUE(same(pack.attribute("w").as_float(), 0.085f)) << pack.attribute("w").value();
        EXPECT_TRUE(same(pack.attribute("h").as_float(), 0.083f)) << pack.attribute("h").value();
    }
}

// A plan the solver found must still win: at every seed (each man starts with a random
// swing), within 40 s and the level's allowance of shots, with a first shot a person can
// make. Three seeds here; the CTest label "plans" replays every plan at all ten with the solver.
TEST_P(LevelTest, StoredPlanWinsAtEverySeed) {
    startApp();
    eng::Director::instance().setDrawing(false);  // the plays read the scene only
    std::vector<hvsolver::Shot> plan;
    std::string error;
    const std::string path =
        std::string(HANGETS_SOURCE_DIR) + "/tests/data/plans/" + hvsolver::planFileName(GetParam());
    ASSERT_TRUE(hvsolver::readPlan(path, plan, error)) << error;
    ASSERT_FALSE(plan.empty());
    EXPECT_GE(plan.front().frame, hvsolver::kEarliestShotFrame) << "no person fires that soon after the level appears";
    for (long seed : {1L, 2L, 3L}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const hvsolver::Outcome out = hvsolver::play(GetParam(), plan, seed, 2400);
        EXPECT_TRUE(out.won) << "saved " << out.saved << ", dead " << out.dead << ", still needed " << out.savedLeft;
        EXPECT_GE(out.minArrowsAfterShot, 0) << "the plan fires more shots than the level allows";
    }
}

// A play carried on in pieces ends exactly as one played in one go, as long as the first
// piece fired the same shots: the solver branches its searches from shared starts on this.
class LevelPlayTest : public GameTest {
protected:
    LevelPlayTest() : GameTest(eng::Size(640, 480)) {}
};

TEST_F(LevelPlayTest, APlayCarriedOnInPiecesEndsAsOnePlayedInOneGo) {
    startApp();
    eng::Director::instance().setDrawing(false);
    std::vector<hvsolver::Shot> plan;
    std::string error;
    ASSERT_TRUE(hvsolver::readPlan(std::string(HANGETS_SOURCE_DIR) + "/tests/data/plans/" + hvsolver::planFileName(4),
                                   plan, error))
        << error;
    ASSERT_GE(plan.size(), 2u);
    // Also with uneven frames: the pieces draw the same frame lengths as the whole.
    for (const hvsolver::FrameTiming timing : {hvsolver::FrameTiming(), hvsolver::FrameTiming{60, 0.25}}) {
        SCOPED_TRACE(timing.jitter > 0 ? "jittered frames" : "60 Hz");
        const hvsolver::Outcome whole = hvsolver::play(4, plan, 3, 2400, true, timing);
        ASSERT_TRUE(whole.won);
        const std::vector<hvsolver::Shot> firstShot(plan.begin(), plan.begin() + 1);
        struct Case {
            bool wholePlanFirst;  // the first piece knows every shot (else only the first)
            int cut;              // frames the first piece plays
        };
        const Case cases[] = {
            {false, 0},           {false, plan[1].frame / 2}, {false, plan[1].frame}, {true, plan[1].frame + 1},
            {true, whole.frames}, {true, whole.frames + 200}};
        for (const Case& c : cases) {
            SCOPED_TRACE("first piece to frame " + std::to_string(c.cut) +
                         (c.wholePlanFirst ? " with every shot" : ""));
            hvsolver::Play pieces(4, 3, timing);
            pieces.run(c.wholePlanFirst ? plan : firstShot, c.cut, c.wholePlanFirst);
            pieces.run(plan, 2400, true);
            const hvsolver::Outcome o = pieces.outcome();
            EXPECT_EQ(o.won, whole.won);
            EXPECT_EQ(o.winFrame, whole.winFrame);
            EXPECT_EQ(o.frames, whole.frames);
            EXPECT_EQ(o.manState, whole.manState);
            EXPECT_EQ(o.minHealth, whole.minHealth);
            EXPECT_EQ(o.shotsFired, whole.shotsFired);
        }
    }
}

// A display faster than 60 Hz only spreads the same steps over more frames, and a shot fired
// at a plan's time meets the same step: the whole play is the same, to the last bit of every
// crate's position. (Slower or uneven frames can put a shot one step later; the CTest label
// "plans" proves every plan still wins then.)
TEST_F(LevelPlayTest, APlanPlaysTheSameOnEveryDisplayFrom60HzUp) {
    startApp();
    eng::Director::instance().setDrawing(false);
    for (int level : {4, 12, 22, 29}) {  // launchers, packs, crates, a long plan
        SCOPED_TRACE("level " + std::to_string(level + 1));
        std::vector<hvsolver::Shot> plan;
        std::string error;
        ASSERT_TRUE(hvsolver::readPlan(
            std::string(HANGETS_SOURCE_DIR) + "/tests/data/plans/" + hvsolver::planFileName(level), plan, error))
            << error;
        const hvsolver::Outcome at60 = hvsolver::play(level, plan, 2, 2400, false);
        EXPECT_TRUE(at60.won);
        for (double hz : {75.0, 90.0, 120.0, 144.0}) {
            SCOPED_TRACE(std::to_string(hz) + " Hz");
            const hvsolver::Outcome o = hvsolver::play(level, plan, 2, 2400, false, hvsolver::FrameTiming{hz, 0});
            EXPECT_EQ(o.frames, at60.frames);
            EXPECT_EQ(o.winFrame, at60.winFrame);
            EXPECT_EQ(o.manState, at60.manState);
            EXPECT_EQ(o.minHealth, at60.minHealth);
            EXPECT_EQ(o.arrowsLeft, at60.arrowsLeft);
            EXPECT_EQ(o.packsLeft, at60.packsLeft);
            EXPECT_EQ(o.launchersLeft, at60.launchersLeft);
            EXPECT_EQ(o.crates, at60.crates);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, LevelTest, ::testing::Range(0, 30), [](const ::testing::TestParamInfo<int>& info) {
    return "Level" + std::to_string(info.param + 1);
});

// What the catalogue states across all levels: 34 of its 38 gallows posts standard, every
// wall but two 0.075 wide (not counting the elements kLevelsBeingReworked excuses), and the
// sizes seen most often.
TEST(LevelCatalogue, RecurringSizesAreTheStatedOnes) {
    std::map<Fact, int> breaks;
    std::map<float, int> beamWidths, wallHeights;
    std::map<std::pair<float, float>, int> isles;
    int posts = 0, walls = 0;
    for (int i = 0; i < HvLevelHelper::getLevelsNum(); ++i) {
        for (const auto& [fact, n] : breaksOfLevel(i).count) breaks[fact] += n;
        const Def& def = HvLevelHelper::getLevel(i);
        posts += static_cast<int>(ofType(def, Def::TYPE_HANGETS_BOTTOM).size());
        walls += static_cast<int>(ofType(def, Def::TYPE_WALL).size());
        for (const Element& e : ofType(def, Def::TYPE_HANGETS_TOP)) ++beamWidths[e.w];
        for (const Element& e : ofType(def, Def::TYPE_WALL)) ++wallHeights[e.h];
        for (const Element& e : ofType(def, Def::TYPE_ISLE)) ++isles[{e.w, e.h}];
    }
    EXPECT_EQ(posts, 38);
    EXPECT_EQ(posts - (breaks[Fact::PostSize] - excusedInAll(Fact::PostSize)), 34)
        << breaks[Fact::PostSize] << " posts differ, " << excusedInAll(Fact::PostSize) << " of them excused";
    EXPECT_EQ(breaks[Fact::WallWidth] - excusedInAll(Fact::WallWidth), 2)
        << "of " << walls << " walls " << breaks[Fact::WallWidth] << " differ, " << excusedInAll(Fact::WallWidth)
        << " of them excused";

    auto mostOften = [](const auto& counts) {
        return std::max_element(counts.begin(), counts.end(),
                                [](const auto& a, const auto& b) { return a.second < b.second; })
            ->first;
    };
    EXPECT_TRUE(same(mostOften(beamWidths), 0.12f));
    EXPECT_TRUE(same(mostOften(wallHeights), 0.06f));  // the short block over a hanging man
    const std::pair<float, float> isle = mostOften(isles);
    EXPECT_TRUE(same(isle.first, 0.18f) && same(isle.second, 0.12f)) << isle.first << " x " << isle.second;
}

// Plan files are hand-editable; a damaged one is reported, not half read.
// The first two levels are fixed to the letter: the opening a player meets.
TEST(LevelCatalogue, TheFirstTwoLevelsReadExactly) {
    EXPECT_EQ(HvLevelHelper::getLevelString(0),
              R"(<level arrows="5" savedMenNeeded="1" ><ground x="0.5" y="0.035" w="2.0" h="0.07" />)"
              R"(<bow x="0.44" y="0.24" /><hangman x="0.81" y="0.29" />)"
              R"(<hangetsTop x="0.82" y="0.295" w="0.1" h="0.018" scaleX="-1" />)"
              R"(<hangetsBottom x="0.88" y="0.18" w="0.016" h="0.23" /></level>)");
    EXPECT_EQ(HvLevelHelper::getLevelString(1),
              R"(<level arrows="5" savedMenNeeded="2" ><ground x="0.5" y="0.035" w="2.0" h="0.07" />)"
              R"(<bow x="0.5" y="0.63" /><hangman x="0.22" y="0.65" /><hangman x="0.76" y="0.65" />)"
              R"(<isle x="0.22" y="0.37" w="0.18" h="0.12" /><isle x="0.76" y="0.37" w="0.18" h="0.12" />)"
              R"(<hangetsTop x="0.22" y="0.65" w="0.1" h="0.018" scaleX="1" />)"
              R"(<hangetsBottom x="0.16" y="0.545" w="0.016" h="0.23" />)"
              R"(<hangetsTop x="0.76" y="0.65" w="0.1" h="0.018" scaleX="-1" />)"
              R"(<hangetsBottom x="0.82" y="0.545" w="0.016" h="0.23" /></level>)");
}

TEST(LevelPlanFile, ReadsShotsAndRejectsDamagedLines) {
    const std::string dir = ::testing::TempDir();
    struct Case {
        const char* text;
        bool ok;
        size_t shots;
    };
    const Case cases[] = {
        {"# comment\n30 12.5 200.0\n\n120 -45 180 # trailing\n", true, 2},
        {"30 12.5\n", false, 0},
        {"30 12.5 200 7\n", false, 0},
        {"120 1 1\n30 1 1\n", false, 0},  // out of frame order
        {"x 1 1\n", false, 0},
        {"30 nan 200\n", false, 0},
        {"30 +12.5 200\n", false, 0},
        {"30 12.5 200x\n", false, 0},
        {"-3 12.5 200\n", false, 0},
        {"30\t-12.5e0  200\r\n", true, 1},
        {"  \t\n# only comments\n", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string path = dir + "/plan.txt";
        FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(c.text, f);
        std::fclose(f);
        std::vector<hvsolver::Shot> plan;
        std::string error;
        EXPECT_EQ(hvsolver::readPlan(path, plan, error), c.ok) << error;
        if (c.ok) {
            EXPECT_EQ(plan.size(), c.shots);
        }
    }
    std::vector<hvsolver::Shot> plan{{30, 12.5f, 200.0f}, {120, -45.25f, 180.5f}}, back;
    std::string error;
    ASSERT_TRUE(hvsolver::writePlan(dir + "/round.plan", plan, "made by a test\nin two lines", error)) << error;
    ASSERT_TRUE(hvsolver::readPlan(dir + "/round.plan", back, error)) << error;
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].frame, 120);
    EXPECT_FLOAT_EQ(back[1].angle, -45.25f);
    EXPECT_FLOAT_EQ(back[1].drag, 180.5f);
}

}  // namespace
