// The level solver's parts on their own: the worker pool's forked plays against plays in
// this process, the search on the first level, the imprecise plays of the tolerance sample,
// the curve report and the command line's flag table.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "game/HvLevelHelper.h"
#include "solver/CommandLine.h"
#include "solver/Report.h"
#include "solver/Robustness.h"
#include "solver/Search.h"
#include "solver/WorkerPool.h"
#include "support/GameTest.h"

namespace {

using hvsolver::Job;
using hvsolver::Score;
using hvsolver::Shot;

class SolverTest : public GameTest {
protected:
    // The screen the solver plays on; plans give drags for a 480-pixel-high screen.
    SolverTest() : GameTest(eng::Size(640, 480)) {}
    void SetUp() override {
        GameTest::SetUp();
        startApp();
        eng::Director::instance().setDrawing(false);
    }
    static std::vector<Shot> storedPlan(int level) {
        std::vector<Shot> plan;
        std::string error;
        EXPECT_TRUE(hvsolver::readPlan(
            std::string(HANGETS_SOURCE_DIR) + "/tests/data/plans/" + hvsolver::planFileName(level), plan, error))
            << error;
        return plan;
    }
};

void expectSameScore(const Score& a, const Score& b) {
    EXPECT_EQ(a.crashed, b.crashed);
    EXPECT_EQ(a.won, b.won);
    EXPECT_EQ(a.lost, b.lost);
    EXPECT_EQ(a.winFrame, b.winFrame);
    EXPECT_EQ(a.saved, b.saved);
    EXPECT_EQ(a.dead, b.dead);
    EXPECT_EQ(a.arrowsLeft, b.arrowsLeft);
    EXPECT_EQ(a.minArrowsAfterShot, b.minArrowsAfterShot);
    EXPECT_EQ(a.packsLeft, b.packsLeft);
    EXPECT_EQ(a.launchersLeft, b.launchersLeft);
    EXPECT_EQ(a.minHealth, b.minHealth);  // exactly: the same steps give the same floats
    EXPECT_EQ(a.savedMen, b.savedMen);
}

// Jobs of one level and seed share a worker, which plays their common first shots once and
// forks a child at the frame where they part; every score must still be the one a play from
// the first frame in this process gives. With one worker the tasks hold a seed's jobs whole,
// with three they come in pairs; the plans part at the last shot, a middle one and the
// first frame, one is a prefix of another, one has no shot at all, and the reasonable plays
// take the other path of a worker. (A fork one step late, or from a start that holds a shot
// too many, fails here.)
TEST_F(SolverTest, AForkedPlayEndsExactlyLikeAStraightPlay) {
    const int level = 4;  // four shots: room for plans that part late and early
    const std::vector<Shot> plan = storedPlan(level);
    ASSERT_GE(plan.size(), 3u);
    // Variants that miss where they part from the plan, so that a play carried on from the
    // wrong start or at the wrong frame ends differently.
    auto missingFrom = [&](size_t shot) {
        std::vector<Shot> p(plan.begin(), plan.begin() + static_cast<long>(shot) + 1);
        p[shot].angle += 30;
        return p;
    };
    const std::vector<Shot> firstShot(plan.begin(), plan.begin() + 1);
    std::vector<Job> jobs;
    // The worker forks at the last shot, at the third, and at the first frame.
    for (const std::vector<Shot>& p : {plan, missingFrom(plan.size() - 1)}) jobs.push_back(Job{level, p, 3, 2400});
    for (const std::vector<Shot>& p : {plan, missingFrom(2)}) jobs.push_back(Job{level, p, 5, 2400});
    for (const std::vector<Shot>& p : {plan, missingFrom(1), firstShot, std::vector<Shot>{}})
        jobs.push_back(Job{level, p, 8, 2400});
    jobs.push_back(Job{level, {}, 2, 2400, 0});
    jobs.push_back(Job{level, {}, 2, 2400, 5});
    // Three workers at 25 Hz frames a quarter uneven (where a shot can meet a later step than at
    // 60 Hz): the pool hands its timing on.
    const struct {
        int workers;
        hvsolver::FrameTiming timing;
    } pools[] = {{1, {}}, {3, {}}, {3, {25, 0.25}}};
    for (const auto& config : pools) {
        SCOPED_TRACE("workers " + std::to_string(config.workers) + " at " + std::to_string(config.timing.rate));
        hvsolver::WorkerPool pool(config.workers, config.timing);
        const std::vector<Score> forked = pool.run(jobs);
        ASSERT_EQ(forked.size(), jobs.size());
        EXPECT_EQ(pool.crashes(), 0);
        for (size_t i = 0; i < jobs.size(); ++i) {
            SCOPED_TRACE("job " + std::to_string(i) + ": " + hvsolver::planText(jobs[i].plan));
            const Job& j = jobs[i];
            const Score straight =
                j.sample >= 0
                    ? hvsolver::reasonablePlay(j.level, j.seed, j.sample, config.timing)
                    : hvsolver::reduce(hvsolver::play(j.level, j.plan, j.seed, j.frames, true, config.timing));
            expectSameScore(forked[i], straight);
        }
    }
    // The stored plan wins; the variants are there to part from it, whatever they end with.
    EXPECT_TRUE(hvsolver::wins(hvsolver::reduce(hvsolver::play(level, plan, 3, 2400))));
}

// The plays one after another in this process (--jobs 0, for where there is no fork) give
// the verdicts of the forked ones, over several levels and a level read from a file in one
// list: nothing one play leaves behind in the engine or the generator changes the next.
TEST_F(SolverTest, PlaysInThisProcessGiveTheForkedPlaysVerdicts) {
    auto custom = std::make_shared<HvLevelDefinition>();
    std::string error;
    ASSERT_TRUE(HvLevelHelper::readPlayableLevel(HvLevelHelper::getLevelString(6), *custom, &error)) << error;
    const int file = hvsolver::addCustomLevel(custom, "level_07.xml");
    std::vector<Job> jobs;
    for (int level : {0, 4, 6, file}) {
        const std::vector<Shot> plan = storedPlan(level == file ? 6 : level);
        std::vector<Shot> off = plan;
        off.front().angle += 12;
        for (long seed : {1L, 4L}) {
            jobs.push_back(Job{level, plan, seed, 2400});
            jobs.push_back(Job{level, off, seed, 2400});
            jobs.push_back(Job{level, {}, seed, 2400, 3});
        }
    }
    hvsolver::WorkerPool forkedPool(3), inProcess(0);
    const std::vector<Score> forked = forkedPool.run(jobs);
    const std::vector<Score> here = inProcess.run(jobs);
    ASSERT_EQ(here.size(), jobs.size());
    int won = 0;
    for (size_t i = 0; i < jobs.size(); ++i) {
        SCOPED_TRACE("job " + std::to_string(i) + " of " + hvsolver::levelName(jobs[i].level));
        expectSameScore(here[i], forked[i]);
        won += hvsolver::wins(here[i]);
    }
    EXPECT_GE(won, 8);  // the stored plans at both seeds
    // The file's level is the built-in one: the same plays end the same.
    for (size_t i = 0; i < 6; ++i) expectSameScore(here[18 + i], here[12 + i]);
}

// Definitions the reader would refuse still play without stopping the solver: a level
// without a cannon fires nothing and is not won; one that needs no man is never finished by
// the game, so it is not won either (and not at frame 0).
TEST_F(SolverTest, LevelsTheReaderRefusesAreNotWonAndStopNothing) {
    auto noCannon = std::make_shared<HvLevelDefinition>();
    noCannon->setArrowsNum(3);
    noCannon->setSavedMenNeeded(1);
    noCannon->addElement(
        HvLevelDefinition::HvLevelElement(HvLevelDefinition::TYPE_HANGMAN, 0.5f, 0.6f, 0, 0, 1, 1, 0, 0));
    auto noneNeeded = std::make_shared<HvLevelDefinition>(HvLevelHelper::getLevel(0));
    noneNeeded->setSavedMenNeeded(0);
    for (const auto& [definition, name] : {std::pair{noCannon, "no cannon"}, std::pair{noneNeeded, "none needed"}}) {
        SCOPED_TRACE(name);
        const int level = hvsolver::addCustomLevel(definition, name);
        const hvsolver::Outcome o = hvsolver::play(level, storedPlan(0), 1, 600);
        EXPECT_FALSE(o.won);
        EXPECT_EQ(o.winFrame, -1);
        EXPECT_EQ(o.frames, 600);  // played to the end: nothing decided it
        hvsolver::WorkerPool pool(0);
        EXPECT_FALSE(hvsolver::wins(pool.run({Job{level, storedPlan(0), 1, 600}}).front()));
    }
}

// Each built-in level written out as a file, given to the solver with its stored plan,
// gets the built-in level's verdict, shots and winning frame at every seed.
TEST(SolverLevelFiles, EveryBuiltInLevelAsAFileKeepsItsVerdict) {
#ifndef HANGETS_SOLVER_BINARY
    GTEST_SKIP() << "the tools are not built";
#else
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("hangets-solver-files-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string files;
    for (int i = 0; i < HvLevelHelper::getLevelsNum(); ++i) {
        const fs::path file = dir / ("level_" + std::string(i < 9 ? "0" : "") + std::to_string(i + 1) + ".xml");
        std::ofstream(file) << HvLevelHelper::getLevelString(i);
        files += " --level-file " + file.string();
    }
    auto run = [](const std::string& args) {
        std::string out;
        const std::string command = "SDL_AUDIODRIVER=dummy '" HANGETS_SOLVER_BINARY "' --root '" HANGETS_SOURCE_DIR
                                    "' --check '" HANGETS_SOURCE_DIR "/tests/data/plans' --seeds 1-10 --quiet " +
                                    args + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        char buffer[512];
        while (pipe && fgets(buffer, sizeof buffer, pipe)) out += buffer;
        const int status = pipe ? pclose(pipe) : -1;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << args << "\n" << out;
        return out;
    };
    const std::string builtIn = run("--all --jobs 4");
    std::string fromFiles = run(files + " --jobs 4");
    // "level file DIR/level_07.xml:" reads "level  7:" as the built-in report has it.
    for (int i = HvLevelHelper::getLevelsNum(); i-- > 0;) {
        const std::string number = std::to_string(i + 1);
        const std::string name =
            "level file " + (dir / ("level_" + std::string(i < 9 ? "0" : "") + number + ".xml")).string();
        for (size_t at; (at = fromFiles.find(name)) != std::string::npos;)
            fromFiles.replace(at, name.size(), "level " + std::string(i < 9 ? " " : "") + number);
    }
    const std::string summary = builtIn.substr(0, builtIn.find("\n|"));
    EXPECT_EQ(fromFiles.substr(0, fromFiles.find("\n|")), summary);
    EXPECT_EQ(std::count(summary.begin(), summary.end(), '\n') >= 59, true) << summary;
    EXPECT_EQ(summary.find("NOT SOLVED"), std::string::npos) << summary;
    fs::remove_all(dir);
#endif
}

// The whole search on the first level (one man, five shots): the plan it finds wins at every
// seed it was asked for, within the allowance, no earlier than a person fires.
TEST_F(SolverTest, TheSearchFindsAPlanThatWinsAtEverySeed) {
    hvsolver::SolverConfig config;
    config.seeds = {1, 2};
    config.robustPlays = 1;
    config.verbose = false;
    config.jobs = 4;
    hvsolver::WorkerPool pool(config.jobs);
    const std::vector<Shot> plan = hvsolver::search(config, pool, 0);
    ASSERT_FALSE(plan.empty());
    EXPECT_GE(plan.front().frame, hvsolver::kEarliestShotFrame);
    EXPECT_LE(static_cast<int>(plan.size()), HvLevelHelper::getLevel(0).getArrowsNum());
    for (long seed : config.seeds) {
        const hvsolver::Outcome o = hvsolver::play(0, plan, seed, hvsolver::kWinWithin);
        EXPECT_TRUE(o.won) << "seed " << seed << ": " << hvsolver::planText(plan);
        EXPECT_GE(o.minArrowsAfterShot, 0);
    }
    EXPECT_EQ(pool.crashes(), 0);
}

// The tolerance sample: as many plays as asked at each fair seed, every shot off by no more
// than a person's imprecision and the shots in frame order; the same sample on every run,
// another one for the tuning's own salt.
TEST(SolverRobustness, ToleranceSampleStaysWithinAPersonsImprecision) {
    hvsolver::SolverConfig config;
    config.tolerancePlays = 4;
    const std::vector<Shot> plan{{30, 10.0f, 200.0f}, {33, -40.0f, 150.0f}, {200, 170.0f, 224.0f}};
    const std::vector<Job> jobs = hvsolver::toleranceJobs(config, 6, plan);
    ASSERT_EQ(jobs.size(), hvsolver::fairSeeds().size() * 4);
    bool anyOff = false;
    for (const Job& j : jobs) {
        ASSERT_EQ(j.plan.size(), plan.size());
        EXPECT_EQ(j.level, 6);
        EXPECT_EQ(j.sample, -1);
        EXPECT_TRUE(std::is_sorted(j.plan.begin(), j.plan.end(),
                                   [](const Shot& a, const Shot& b) { return a.frame < b.frame; }));
        for (const Shot& s : j.plan) {
            // Shots 0 and 1 may swap places: match each to the nearest original by angle.
            const Shot& o = *std::min_element(plan.begin(), plan.end(), [&](const Shot& a, const Shot& b) {
                return std::fabs(a.angle - s.angle) < std::fabs(b.angle - s.angle);
            });
            EXPECT_LE(std::abs(s.frame - o.frame), hvsolver::kFrameSlack);
            EXPECT_LE(std::fabs(s.angle - o.angle), hvsolver::kAngleSlack + 1e-4f);
            EXPECT_LE(std::fabs(s.drag / o.drag - 1), hvsolver::kDragSlack + 1e-5f);
            anyOff = anyOff || s.frame != o.frame || s.angle != o.angle;
        }
    }
    EXPECT_TRUE(anyOff);
    const std::vector<Job> again = hvsolver::toleranceJobs(config, 6, plan);
    const std::vector<Job> salted = hvsolver::toleranceJobs(config, 6, plan, 1);
    EXPECT_EQ(hvsolver::planText(again[5].plan), hvsolver::planText(jobs[5].plan));
    EXPECT_NE(hvsolver::planText(salted[5].plan), hvsolver::planText(jobs[5].plan));

    // A search's imprecise versions keep the shots already chosen exact.
    hvsolver::Rng rng(17);
    const std::vector<Shot> rough = hvsolver::perturbed(plan, 2, rng);
    EXPECT_EQ(hvsolver::planText(std::vector<Shot>(rough.begin(), rough.begin() + 2)),
              hvsolver::planText(std::vector<Shot>(plan.begin(), plan.begin() + 2)));
}

// The curve a player should meet, block by block of ten levels.
TEST(SolverReport, CurveNamesTheLevelsThatBreakIt) {
    struct Case {
        const char* what;
        std::vector<double> difficulty;  // levels 1 to 10
        std::vector<std::string> lines;  // expected in the report; none: nothing printed
    };
    const Case cases[] = {
        {"rising", {.1, .15, .2, .25, .3, .35, .4, .45, .5, .55}, {}},
        {"the hardest early",
         {.1, .15, .9, .25, .3, .35, .4, .45, .5, .55},
         {"levels 1-10: the hardest, level 3 (90 %), is not among the last three",
          "level 3 (90 %) is harder than the second half of its block on average (45 %)"}},
        {"a late dip",
         {.1, .15, .2, .25, .3, .35, .4, .05, .5, .55},
         {"level 8 (5 %) is easier than the first half of its block on average (20 %)"}},
        {"equal hardest: the latest counts",
         {.3125, .3125, .3125, .3125, .3125, .3125, .3125, .3125, .3125, .3125},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hvsolver::SolverConfig config;
        config.difficulty = true;
        std::vector<hvsolver::LevelResult> results(10);
        for (int l = 0; l < 10; ++l) {
            config.levels.push_back(l);
            results[static_cast<size_t>(l)].difficulty = c.difficulty[static_cast<size_t>(l)];
        }
        ::testing::internal::CaptureStdout();
        hvsolver::reportCurve(config, results);
        const std::string out = ::testing::internal::GetCapturedStdout();
        if (c.lines.empty()) {
            EXPECT_EQ(out, "");
        }
        for (const std::string& line : c.lines) EXPECT_NE(out.find("  " + line + "\n"), std::string::npos) << out;
    }
}

struct Args {
    std::vector<const char*> argv{"level_solver"};
    Args(std::initializer_list<const char*> args) { argv.insert(argv.end(), args); }
    hvsolver::CommandLineResult parse(hvsolver::SolverConfig& config) const {
        return hvsolver::parseCommandLine(static_cast<int>(argv.size()), argv.data(), config);
    }
};

TEST(SolverCommandLine, FlagsFillTheConfiguration) {
    hvsolver::SolverConfig c;
    const Args args{"--levels",
                    "3-5",
                    "--level",
                    "9",
                    "--seeds",
                    "1,4-6",
                    "--jobs",
                    "2",
                    "--plays",
                    "3",
                    "--robust",
                    "0",
                    "--improve",
                    "2",
                    "--retries",
                    "--min-tolerance",
                    "50",
                    "--frame-rate",
                    "144",
                    "--frame-jitter",
                    "25",
                    "--replay",
                    "30,1.5,120;40,-2,130.5",
                    "--quiet",
                    "--survey"};
    ASSERT_EQ(args.parse(c).status, hvsolver::CommandLineResult::Run);
    EXPECT_EQ(c.levels, (std::vector<int>{2, 3, 4, 8}));
    EXPECT_EQ(c.seeds, (std::vector<long>{1, 4, 5, 6}));
    EXPECT_EQ(c.jobs, 2);
    EXPECT_EQ(c.tolerancePlays, 3);
    EXPECT_EQ(c.difficultyPlays, 3);
    EXPECT_EQ(c.robustPlays, 0);
    EXPECT_EQ(c.improveRounds, 2);
    EXPECT_TRUE(c.secondTries);
    EXPECT_TRUE(c.tolerance);  // implied by --improve, --retries and --min-tolerance
    EXPECT_DOUBLE_EQ(c.minTolerance, 0.5);
    EXPECT_DOUBLE_EQ(c.timing.rate, 144);
    EXPECT_DOUBLE_EQ(c.timing.jitter, 0.25);
    ASSERT_EQ(c.replayPlan.size(), 2u);
    EXPECT_EQ(c.replayPlan[1].frame, 40);
    EXPECT_FLOAT_EQ(c.replayPlan[1].drag, 130.5f);
    EXPECT_FALSE(c.verbose);
    EXPECT_TRUE(c.survey);

    hvsolver::SolverConfig all;
    ASSERT_EQ(Args{"--all"}.parse(all).status, hvsolver::CommandLineResult::Run);
    EXPECT_EQ(all.levels.size(), static_cast<size_t>(HvLevelHelper::getLevelsNum()));
    EXPECT_EQ(all.seeds, hvsolver::fairSeeds());
    EXPECT_EQ(all.robustPlays, 3);
    EXPECT_TRUE(all.verbose);
    hvsolver::SolverConfig help;
    const Args asksForHelp{"--level", "2", "-h"};
    EXPECT_EQ(asksForHelp.parse(help).status, hvsolver::CommandLineResult::Help);
}

TEST(SolverCommandLine, BadArgumentsSayWhatIsWrong) {
    const std::string last = std::to_string(HvLevelHelper::getLevelsNum());
    struct Case {
        Args args;
        std::string error;
    };
    const Case cases[] = {
        {{"--bogus"}, "unknown argument '--bogus'"},
        {{"--tolerance"}, "give --level N, --levels A-B, --all or --level-file FILE"},
        {{"--level-file", "/nonexistent/level.xml"}, "--level-file: cannot read '/nonexistent/level.xml'"},
        {{"--level", "1", "--level", "2", "--plan", HANGETS_SOURCE_DIR "/tests/data/plans/level_01.plan"},
         "--plan needs exactly one level and no --check"},
        {{"--level", "1", "--plan", "/nonexistent.plan"}, "--plan needs an existing file"},
        {{"--level", "0"}, "--level needs a number from 1 to " + last},
        {{"--level", "31"}, "--level needs a number from 1 to " + last},
        {{"--level"}, "--level needs a number from 1 to " + last},
        {{"--levels", "5-40"}, "--levels needs a range such as 11-20 within 1 to " + last},
        {{"--levels", "7-3"}, "--levels needs a range such as 11-20 within 1 to " + last},
        {{"--all", "--seeds", "1,,2"}, "--seeds needs numbers or ranges separated by commas"},
        {{"--all", "--jobs", "-1"}, "--jobs needs a number from 0"},
        {{"--all", "--robust", "101"}, "--robust needs a number from 0 to 100"},
        {{"--all", "--check", "/nonexistent-folder"}, "--check needs an existing folder"},
        {{"--all", "--frame-rate", "4"}, "--frame-rate needs a rate from 5 to 1000 (Hz)"},
        {{"--all", "--frame-jitter", "51"}, "--frame-jitter needs a percentage from 0 to 50"},
        {{"--replay", "30,1,2", "--level", "1"}, "--replay needs --level first and a plan"},
        {{"--level", "1", "--replay", "40,1,2;30,1,2"},
         "--replay: a plan is frame,angle,drag shots separated by ';', in frame order"},
        // A flag's value is the next argument, even one that looks like a flag.
        {{"--all", "--table", "--quiet", "--bogus"}, "unknown argument '--bogus'"},
        {{"--all", "--jobs", "--quiet"}, "--jobs needs a number from 0"},
    };
    for (const Case& c : cases) {
        hvsolver::SolverConfig config;
        const hvsolver::CommandLineResult r = c.args.parse(config);
        EXPECT_EQ(r.status, hvsolver::CommandLineResult::Error) << c.error;
        EXPECT_EQ(r.error, c.error);
    }
}

// The help is made from the flag table: every flag on a line of its own, its help in one
// column, the level count from the levels.
TEST(SolverCommandLine, HelpListsEveryFlagOfTheTable) {
    const std::string help = hvsolver::solverUsage();
    EXPECT_EQ(help.rfind("usage: level_solver ", 0), 0u);
    for (const hvsolver::SolverFlag& f : hvsolver::solverFlags()) {
        const std::string line = std::string("\n  ") + f.name + (f.valueName ? std::string(" ") + f.valueName : "");
        EXPECT_NE(help.find(line + "  "), std::string::npos) << f.name;
    }
    EXPECT_NE(help.find("a level (1 to " + std::to_string(HvLevelHelper::getLevelsNum()) + ")"), std::string::npos);
    EXPECT_NE(help.find("\n  --seeds LIST   seeds every plan"), std::string::npos) << help;
    EXPECT_NE(help.find("(default 3;\n                 0: pick"), std::string::npos) << help;
}

}  // namespace
