/*
 * Turns the solver's results into console text, a tab-separated table and stored plan files. Entry
 * i of the results belongs to entry i of config.levels, and the functions that take both rely on
 * that pairing. printReport goes from the per-level lines to the table and then to reportCurve,
 * which gathers its findings as strings first, so that their heading appears only when there is
 * something under it. Level indexes count from 0 and are shown plus 1; a negative tolerance or
 * difficulty means that it was not measured.
 */
#include "solver/Report.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace hvsolver {

// The share is a fraction: 0.666 gives "67 %". Zero counts as measured and prints as "0 %".
std::string percent(double share) {
    if (share < 0) return "-";
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.0f %%", share * 100);
    return buf;
}

std::string seedText(const std::vector<long>& seeds) {
    std::string s;
    for (long seed : seeds) s += (s.empty() ? "" : ",") + std::to_string(seed);
    return s;
}

void printReplay(const Outcome& o, long seed) {
    // A win is tested before a loss. A won play shows the frame at which the last needed man was
    // saved, the others the time played.
    std::printf(
        "seed %ld: %s at frame %d, saved %d dead %d, shots %d, counter %d (lowest %d), packs left %d, "
        "launchers left %d, men:",
        seed, o.won ? "won" : (o.lost ? "lost" : "undecided"), o.won ? o.winFrame : o.frames, o.saved, o.dead,
        o.shotsFired, o.arrowsLeft, o.minArrowsAfterShot, o.packsLeft, o.launchersLeft);
    for (int m : o.manState) std::printf(" %s", m == 0 ? "hanging" : (m == 1 ? "saved" : "dead"));
    std::printf("\n");
}

// An empty saveDir turns saving off. A plan that cannot be written does not stop the later ones
// from being stored.
void savePlans(const SolverConfig& config, const std::vector<LevelResult>& results) {
    if (config.saveDir.empty()) return;
    for (size_t i = 0; i < results.size(); ++i) {
        const LevelResult& r = results[i];
        const int level = config.levels[i];
        if (!r.solved) continue;
        char comment[300];
        // The strings made by levelName, seedText and percent live until the call ends, so their
        // c_str() pointers hold here. An unmeasured tolerance leaves both of its fields empty. The
        // win frame is the one from the first seed, as prove sets it.
        std::snprintf(comment, sizeof comment, "%s: won at frame %d at seeds %s; %zu shots of %d, +%d from packs%s%s%s",
                      levelName(level).c_str(), r.winFrame, seedText(config.seeds).c_str(), r.plan.size(), r.arrows,
                      r.packsTaken, r.tolerance >= 0 ? "; tolerance " : "",
                      r.tolerance >= 0 ? percent(r.tolerance).c_str() : "",
                      r.secondTryRounds > 0
                          ? "\nthe searched shots, fired again later as second tries in case the first ones miss"
                          : "");
        std::string error;
        if (!writePlan(config.saveDir + "/" + planFileName(level), r.plan, comment, error))
            std::fprintf(stderr, "level_solver: %s\n", error.c_str());
    }
}

namespace {

void printLevels(const SolverConfig& config, const std::vector<LevelResult>& results) {
    for (size_t i = 0; i < results.size(); ++i) {
        const LevelResult& r = results[i];
        const int level = config.levels[i];
        std::printf("%s: %s, %d shots of %d (+%d from packs), won at frame %d", levelLabel(level).c_str(),
                    r.solved ? "solvable" : "NOT SOLVED", static_cast<int>(r.plan.size()), r.arrows, r.packsTaken,
                    r.winFrame);
        if (config.tolerance) std::printf(", tolerance %s", percent(r.tolerance).c_str());
        if (config.difficulty) std::printf(", difficulty %s", percent(r.difficulty).c_str());
        std::printf("\n  plan %s\n", planText(r.plan, "%s%d %.2f %.1f", "; ").c_str());
    }
}

void printTable(const SolverConfig& config, const std::vector<LevelResult>& results) {
    const bool tolerance = config.tolerance, difficulty = config.difficulty;
    // The head, the rule below it and each row add the optional columns under the same two flags
    // and in the same order; a new column has to go into all three.
    std::printf(
        "\n| level | solvable | shots | allowance | from packs | won at (s) |%s%s\n|---|---|---|---|---|---|%s%s\n",
        tolerance ? " tolerance |" : "", difficulty ? " difficulty |" : "", tolerance ? "---|" : "",
        difficulty ? "---|" : "");
    for (size_t i = 0; i < results.size(); ++i) {
        const LevelResult& r = results[i];
        // A custom level is shown by name, a built-in one by its number. Frames are 1/60 s, so
        // frame 90 prints as 1.5.
        std::printf("| %s | %s | %d | %d | %d | %.1f |",
                    isCustomLevel(config.levels[i]) ? levelName(config.levels[i]).c_str()
                                                    : std::to_string(config.levels[i] + 1).c_str(),
                    r.solved ? "yes" : "no", static_cast<int>(r.plan.size()), r.arrows, r.packsTaken,
                    r.winFrame / 60.0);
        if (tolerance) std::printf(" %s |", percent(r.tolerance).c_str());
        if (difficulty) std::printf(" %s |", percent(r.difficulty).c_str());
        std::printf("\n");
    }
}

// Each block of ten measured whole: its hardest level among the last three, its first half
// no harder than the second on average and its second half no easier than the first.
void checkBlocks(const std::map<int, double>& measured, std::vector<std::string>& lines) {
    // A copy, because operator[] does not work on a const map. It adds no entries here, since a
    // block is read only after all ten of its levels were found.
    std::map<int, double> d = measured;
    char buf[200];
    // Three blocks cover levels 1 to 30: block 1 has a = 11 and b = 20.
    for (int block = 0; block < 3; ++block) {
        const int a = block * 10 + 1, b = a + 9;
        bool whole = true;
        for (int l = a; l <= b; ++l) whole = whole && d.count(l);
        // The averages below divide by five, so a block with even one unmeasured level is skipped.
        if (!whole) continue;
        int hardest = a;
        for (int l = a; l <= b; ++l)
            if (d[l] >= d[hardest]) hardest = l;  // of equals, the latest
        // In levels 1-10 the hardest may be 8, 9 or 10; level 7 is reported. Since ties go to the
        // later level, a block with equal figures passes.
        if (hardest < b - 2) {
            std::snprintf(buf, sizeof buf, "levels %d-%d: the hardest, level %d (%.0f %%), is not among the last three",
                          a, b, hardest, d[hardest] * 100);
            lines.push_back(buf);
        }
        double early = 0, late = 0;
        for (int l = a; l < a + 5; ++l) early += d[l] / 5;
        for (int l = a + 5; l <= b; ++l) late += d[l] / 5;
        // Each level is held against the average of the other half, so one block can give several
        // lines. With a second half averaging 40 %, a level 3 at 45 % is reported and one at 40 %
        // is not.
        for (int l = a; l <= b; ++l) {
            const bool first = l < a + 5;
            if (first ? d[l] > late : d[l] < early) {
                std::snprintf(
                    buf, sizeof buf, "level %d (%.0f %%) is %s than the %s half of its block on average (%.0f %%)", l,
                    d[l] * 100, first ? "harder" : "easier", first ? "second" : "first", (first ? late : early) * 100);
                lines.push_back(buf);
            }
        }
    }
}

}  // namespace

void printReport(const SolverConfig& config, const std::vector<LevelResult>& results, int crashes) {
    printLevels(config, results);
    if (crashes > 0) std::printf("\n%d plays stopped the program (not used in any plan)\n", crashes);
    if (results.size() > 1) printTable(config, results);
    reportCurve(config, results);
}

void reportCurve(const SolverConfig& config, const std::vector<LevelResult>& results) {
    std::map<int, double> d;  // level number -> difficulty
    // Unmeasured levels stay out of the map, so count() tells whether a level has a figure.
    for (size_t i = 0; i < results.size(); ++i)
        if (results[i].difficulty >= 0 && !isCustomLevel(config.levels[i]))  // the curve is the catalogue's
            d[config.levels[i] + 1] = results[i].difficulty;
    std::vector<std::string> lines;
    char buf[200];
    if (config.difficulty && d.count(2) && d.count(3)) {
        // The harder of the two sets the floor: with level 2 at 10 % and level 3 at 20 %, a level
        // 12 at 15 % is reported.
        const double floor = std::max(d[2], d[3]);
        for (const auto& [level, v] : d)
            if (level > 10 && v < floor) {
                std::snprintf(buf, sizeof buf, "level %d (%.0f %%) is easier than level 2 or 3 (%.0f %%, %.0f %%)",
                              level, v * 100, d[2] * 100, d[3] * 100);
                lines.push_back(buf);
            }
    }
    if (config.difficulty) checkBlocks(d, lines);
    // The flag in the loop condition skips the whole pass when tolerance is off. Custom levels are
    // checked here too, and a level without a plan, which prove gives a tolerance of 0, is listed
    // as well.
    for (size_t i = 0; config.tolerance && i < results.size(); ++i)
        if (results[i].tolerance >= 0 && results[i].tolerance < 0.5) {
            std::snprintf(buf, sizeof buf, "%s: the plan's tolerance %.0f %% is below 50 %%",
                          levelName(config.levels[i]).c_str(), results[i].tolerance * 100);
            lines.push_back(buf);
        }
    if (lines.empty()) return;
    std::printf("\nTo rework:\n");
    for (const std::string& line : lines) std::printf("  %s\n", line.c_str());
}

bool writeTable(const SolverConfig& config, const std::vector<LevelResult>& results) {
    // No table asked for counts as success.
    if (config.tableFile.empty()) return true;
    FILE* f = std::fopen(config.tableFile.c_str(), "w");
    if (!f) {
        std::fprintf(stderr, "level_solver: cannot write %s\n", config.tableFile.c_str());
        return false;
    }
    std::fprintf(f, "level\tallowance\tneeded\tshots\tsolved\ttolerance\tdifficulty\n");
    for (size_t i = 0; i < results.size(); ++i) {
        const LevelResult& r = results[i];
        // The values follow the order of the header line above. Shares are written as fractions
        // with three decimals, not as percentages, and solved as 1 or 0.
        std::fprintf(f, "%d\t%d\t%d\t%zu\t%d\t%.3f\t%.3f\n", config.levels[i] + 1, r.arrows,
                     geometryOf(config.levels[i]).needed, r.plan.size(), r.solved ? 1 : 0, r.tolerance, r.difficulty);
    }
    // Buffered output may reach the disk only on closing, so a write error can first show up here.
    if (std::fclose(f) != 0) {
        std::fprintf(stderr, "level_solver: cannot write %s\n", config.tableFile.c_str());
        return false;
    }
    return true;
}

}  // namespace hvsolver
