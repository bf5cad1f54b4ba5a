#pragma once

#include <functional>
#include <string>
#include <vector>

#include "solver/SolverConfig.h"

// The level solver's command line: one table of flags that both reads the arguments and
// makes the help.
namespace hvsolver {

struct SolverFlag {
    const char* name;
    const char* valueName;  // nullptr: the flag takes no value
    std::string help;       // lines after the first are indented under the first
    // Applies the flag's value (nullptr when it takes none, or when the command line ended
    // before it) to the configuration; the error message when it cannot.
    std::function<std::string(SolverConfig& config, const char* value)> apply;
};

const std::vector<SolverFlag>& solverFlags();
// The help, made from the flag table.
std::string solverUsage();

struct CommandLineResult {
    enum Status { Run, Help, Error } status = Error;
    std::string error;
};
// Reads the arguments into `config` (whose defaults stand for what is not given): Run when
// the solver has something to do, Help for --help, Error with the reason otherwise.
CommandLineResult parseCommandLine(int argc, const char* const* argv, SolverConfig& config);

// "3" or "1-10": a number or an inclusive range.
bool parseRange(const std::string& text, long& from, long& to);
// Seeds separated by commas, each a number or a range: "1,2,3", "1-10".
bool parseSeeds(const std::string& text, std::vector<long>& seeds);
// A plan on the command line: "frame,angle,drag;frame,angle,drag", in frame order.
bool parseReplay(const std::string& text, std::vector<Shot>& plan);

}  // namespace hvsolver
