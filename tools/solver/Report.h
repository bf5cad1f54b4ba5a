#pragma once

#include <string>
#include <vector>

#include "solver/Robustness.h"
#include "solver/SolverConfig.h"

// What the solver prints and writes: each level's verdict and plan, the table of all of
// them, where the figures break the difficulty curve, the TSV table and the stored plans.
namespace hvsolver {

// "67 %"; "-" for a share not measured (< 0).
std::string percent(double share);
// "1,2,3"
std::string seedText(const std::vector<long>& seeds);

// The replay of one plan at each seed, a line a seed.
void printReplay(const Outcome& o, long seed);

// Stores each solved level's plan in config.saveDir; a failure is reported on stderr.
void savePlans(const SolverConfig& config, const std::vector<LevelResult>& results);
// The levels' verdicts and plans on stdout, with the figures measured; the table of every
// level when there are several, and what the figures say to rework.
void printReport(const SolverConfig& config, const std::vector<LevelResult>& results, int crashes);
// Where the figures break the curve a player should meet: harder through each block of ten,
// the hardest late in it, and after level 10 none easier than level 2 or level 3. Only what
// the measured levels allow is checked; nothing is printed when all is well.
void reportCurve(const SolverConfig& config, const std::vector<LevelResult>& results);
// config.tableFile as tab-separated values; false (reported on stderr) when it cannot be written.
bool writeTable(const SolverConfig& config, const std::vector<LevelResult>& results);

}  // namespace hvsolver
