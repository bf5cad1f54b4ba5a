/*
 * Turns the solver's arguments into a SolverConfig and builds the help from the same table of
 * flags, so a row added to the table is both readable and documented. A row couples a name and its
 * help with a function that checks the value and stores it, answering with an empty string when it
 * accepts and with the error message when it refuses. parseCommandLine walks the arguments, lets
 * the matching rows change the configuration, and then tests the rules that span several flags.
 * Level files are read and registered during that walk, so the configuration holds plain level
 * numbers for them too.
 */
#include "solver/CommandLine.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <utility>

#include "base/Parse.h"
#include "game/HvLevelHelper.h"

namespace hvsolver {

namespace {

const char* const kUsageLine =
    "usage: level_solver (--level N ... | --levels A-B | --all | --level-file FILE ...) [options]\n";

// Fields between one separator, empty ones kept (so that "1,,2" is an error, not "1,2").
std::vector<std::string> splitKeep(const std::string& text, char separator) {
    std::vector<std::string> out;
    size_t pos = 0;
    while (true) {
        const size_t at = text.find(separator, pos);
        // The last field is added even when nothing follows the final separator, so "1," gives "1"
        // and "", and an empty text gives one empty field. The callers then refuse the empty field
        // instead of passing over it.
        out.push_back(text.substr(pos, at == std::string::npos ? std::string::npos : at - pos));
        if (at == std::string::npos) return out;
        pos = at + 1;
    }
}

// Both limits are inclusive. The null test has to come first, because a string_view cannot be made
// from a null pointer; a flag at the end of the command line arrives here with no value.
bool number(const char* value, long lo, long hi, long& out) {
    return value && eng::parseInt(std::string_view(value), out) && out >= lo && out <= hi;
}

std::string levelCount() { return std::to_string(HvLevelHelper::getLevelsNum()); }

// The kinds of row the table holds: a switch, a whole number within limits, a text, a folder
// that must exist.
SolverFlag switchFlag(const char* name, std::string help, void (*set)(SolverConfig&)) {
    // The null value name keeps parseCommandLine from taking the next argument as this flag's
    // value.
    return {name, nullptr, std::move(help), [set](SolverConfig& c, const char*) {
                set(c);
                return std::string();
            }};
}

SolverFlag numberFlag(const char* name, const char* valueName, std::string help, long lo, long hi, const char* error,
                      void (*set)(SolverConfig&, long)) {
    // Captures by copy, because the function stays in the table long after this call has returned.
    // The names and messages are kept as bare pointers, so callers must pass string literals or
    // other text that lasts as long.
    return {name, valueName, std::move(help), [=](SolverConfig& c, const char* v) {
                long n = 0;
                if (!number(v, lo, hi, n)) return std::string(error);
                set(c, n);
                return std::string();
            }};
}

SolverFlag textFlag(const char* name, const char* valueName, std::string help, const char* error,
                    std::string SolverConfig::*field) {
    // The member pointer says which text of the configuration to fill, so one function serves
    // several flags. Only a missing value is refused here; whether the file or folder can be used
    // shows later.
    return {name, valueName, std::move(help), [=](SolverConfig& c, const char* v) {
                if (!v) return std::string(error);
                c.*field = v;
                return std::string();
            }};
}

SolverFlag folderFlag(const char* name, std::string help, std::string SolverConfig::*field) {
    return {name, "DIR", std::move(help), [=](SolverConfig& c, const char* v) {
                if (!v || !std::filesystem::is_directory(v)) return std::string(name) + " needs an existing folder";
                c.*field = v;
                return std::string();
            }};
}

std::vector<SolverFlag> makeFlags() {
    const std::string count = levelCount();
    return {
        {"--level", "N", "a level (1 to " + count + "); may be given more than once",
         [](SolverConfig& c, const char* v) {
             long n = 0;
             if (!number(v, 1, HvLevelHelper::getLevelsNum(), n))
                 return "--level needs a number from 1 to " + levelCount();
             // Levels count from 1 on the command line and from 0 inside, so "--level 1" stores 0.
             // Repeated levels are kept and worked on twice.
             c.levels.push_back(static_cast<int>(n - 1));
             return std::string();
         }},
        {"--levels", "A-B", "the levels A to B",
         [](SolverConfig& c, const char* v) {
             long from = 0, to = 0;
             // A single number passes as a range of one, and a reversed range such as 20-11 is
             // already refused by parseRange. "11-20" stores 10 to 19.
             if (!v || !parseRange(v, from, to) || from < 1 || to > HvLevelHelper::getLevelsNum())
                 return "--levels needs a range such as 11-20 within 1 to " + levelCount();
             for (long l = from; l <= to; ++l) c.levels.push_back(static_cast<int>(l - 1));
             return std::string();
         }},
        {"--level-file", "FILE",
         "a level text in FILE, read by the game's reader and its rules; may be given\n"
         "more than once, and beside built-in levels",
         [](SolverConfig& c, const char* v) {
             if (!v) return std::string("--level-file needs a file name");
             std::ifstream in(v, std::ios::binary);
             std::stringstream text;
             if (in) text << in.rdbuf();
             // The folder test is separate because opening a folder as a stream can succeed on
             // Linux, with only the reading failing. An empty file gets past this line and is left
             // to the level reader to judge.
             if (!in || std::filesystem::is_directory(v)) return "--level-file: cannot read '" + std::string(v) + "'";
             auto level = std::make_shared<HvLevelDefinition>();
             std::string error;
             if (!HvLevelHelper::readPlayableLevel(text.str(), *level, &error))
                 return "--level-file: '" + std::string(v) + "' cannot be played: " + error;
             // Registered only once the reader has accepted it, so a refused file takes no number.
             // Numbers go on from the built-in levels: with 50 of those, the first file would be
             // 50 and the second 51.
             c.levels.push_back(addCustomLevel(std::move(level), v));
             return std::string();
         }},
        switchFlag("--all", "every level",
                   [](SolverConfig& c) {
                       for (int l = 0; l < HvLevelHelper::getLevelsNum(); ++l) c.levels.push_back(l);
                   }),
        {"--seeds", "LIST", "seeds every plan must win at, e.g. 1,2,3 or 1-10 (default 1-10)",
         [](SolverConfig& c, const char* v) {
             // The list replaces the default seeds, and a later --seeds replaces an earlier one,
             // whereas the level flags add up.
             if (!v || !parseSeeds(v, c.seeds))
                 return std::string("--seeds needs numbers or ranges separated by commas");
             return std::string();
         }},
        numberFlag("--jobs", "J",
                   "worker processes (default: the number of cores, at most 10);\n"
                   "0: every play in this process, one after another, without fork",
                   0, 1024, "--jobs needs a number from 0",
                   [](SolverConfig& c, long n) { c.jobs = static_cast<int>(n); }),
        textFlag("--root", "DIR", "the folder holding assets/ (default: found from the program)",
                 "--root needs a folder", &SolverConfig::root),
        folderFlag("--check", "replay DIR/level_NN.plan instead of searching", &SolverConfig::checkDir),
        folderFlag("--save", "write each plan found to DIR/level_NN.plan (a level file's to DIR/NAME.plan)",
                   &SolverConfig::saveDir),
        {"--plan", "FILE",
         "with one level (a level file, say): replay the plan in FILE instead of\n"
         "searching, as --check does with a folder",
         [](SolverConfig& c, const char* v) {
             if (!v || !std::filesystem::is_regular_file(v)) return std::string("--plan needs an existing file");
             c.planFile = v;
             return std::string();
         }},
        switchFlag("--tolerance", "report each plan's tolerance (perturbed plays that win)",
                   [](SolverConfig& c) { c.tolerance = true; }),
        switchFlag("--difficulty", "report each level's difficulty (reasonable plays that lose)",
                   [](SolverConfig& c) { c.difficulty = true; }),
        textFlag("--table", "FILE", "write level, allowance, needed, shots, tolerance, difficulty as TSV",
                 "--table needs a file name", &SolverConfig::tableFile),
        numberFlag("--min-tolerance", "P", "fail (exit 1) when a plan's tolerance is below P percent", 0, 100,
                   "--min-tolerance needs a percentage",
                   [](SolverConfig& c, long n) {
                       // Kept as a share, so 80 becomes 0.8, the scale on which allPassed compares
                       // it. The limit needs a measured figure, hence tolerance is switched on as
                       // well.
                       c.minTolerance = n / 100.0;
                       c.tolerance = true;
                   }),
        numberFlag("--plays", "N", "perturbed and reasonable plays per seed (default 10)", 1, 1000,
                   "--plays needs a positive number",
                   [](SolverConfig& c, long n) { c.tolerancePlays = c.difficultyPlays = static_cast<int>(n); }),
        numberFlag("--robust", "N",
                   "imprecise versions per seed of each candidate in a search (default 3;\n"
                   "0: pick the best exact shot, as a first win)",
                   0, 100, "--robust needs a number from 0 to 100",
                   [](SolverConfig& c, long n) { c.robustPlays = static_cast<int>(n); }),
        numberFlag("--improve", "R",
                   "nudge each plan (searched or --check'ed) for up to R rounds toward a\n"
                   "higher tolerance; with --save the nudged plan is stored",
                   1, 100, "--improve needs a number of rounds",
                   [](SolverConfig& c, long n) {
                       c.improveRounds = static_cast<int>(n);
                       c.tolerance = true;
                   }),
        switchFlag("--retries",
                   "then fire the plan's shots again later, as second tries after a miss,\n"
                   "as often as the allowance allows and each round raises the tolerance",
                   [](SolverConfig& c) {
                       c.secondTries = true;
                       c.tolerance = true;
                   }),
        {"--replay", "P", "with --level: replay the plan P, \"frame,angle,drag;...\"",
         [](SolverConfig& c, const char* v) {
             // Unlike the other flags, this one depends on its place: a level must already have
             // been given. The text is only stored here and is parsed after the last argument.
             if (!v || c.levels.empty()) return std::string("--replay needs --level first and a plan");
             c.replay = v;
             return std::string();
         }},
        switchFlag("--survey", "count the opening shots (every direction and power) that help and that win",
                   [](SolverConfig& c) { c.survey = true; }),
        {"--frame-rate", "HZ",
         "frames of 1/HZ s (5 to 1000, default 60), as a display of that rate\n"
         "gives them; the plans' frames are times in 1/60 s at any rate",
         [](SolverConfig& c, const char* v) {
             float f = 0;
             if (!v || !eng::parseFloat(v, f) || f < 5 || f > 1000)
                 return std::string("--frame-rate needs a rate from 5 to 1000 (Hz)");
             // Play::step divides by this rate, so the lower limit of 5 also keeps the divisor
             // away from zero.
             c.timing.rate = static_cast<double>(f);
             return std::string();
         }},
        {"--frame-jitter", "P", "each frame up to P percent (0 to 50) longer or shorter, drawn from the seed",
         [](SolverConfig& c, const char* v) {
             float f = 0;
             if (!v || !eng::parseFloat(v, f) || f < 0 || f > 50)
                 return std::string("--frame-jitter needs a percentage from 0 to 50");
             // 20 becomes 0.2, and Play::step then scales a frame by a factor between 0.8 and 1.2.
             // With the limit of 50 a frame keeps at least half its length, so time still moves
             // forward.
             c.timing.jitter = static_cast<double>(f) / 100.0;
             return std::string();
         }},
        switchFlag("--quiet", "no progress lines while searching", [](SolverConfig& c) { c.verbose = false; }),
    };
}

// Names must match in full: "--jobs=4" or a shortened name is not found. The pointer stays valid
// because the table lives in a static vector that is not changed.
const SolverFlag* findFlag(const std::string& name) {
    for (const SolverFlag& f : solverFlags())
        if (name == f.name) return &f;
    return nullptr;
}

}  // namespace

const std::vector<SolverFlag>& solverFlags() {
    // Built at the first call, not at program start, since the help texts ask the game for its
    // number of levels.
    static const std::vector<SolverFlag> flags = makeFlags();
    return flags;
}

std::string solverUsage() {
    // "  --flag VALUE   help", the help in one column; continued lines under it.
    const size_t column = 15;
    std::string text = kUsageLine;
    for (const SolverFlag& f : solverFlags()) {
        std::string left = f.name;
        if (f.valueName) left += std::string(" ") + f.valueName;
        // Pads to the help column, or by two spaces when the flag is too long for it. "--jobs J"
        // has 8 characters and gets 7 spaces; "--level-file FILE" has 17 and gets 2, so its help
        // starts further right.
        left.append(left.size() + 2 > column ? 2 : column - left.size(), ' ');
        text += "  " + left;
        for (char ch : f.help) text += ch == '\n' ? "\n" + std::string(2 + column, ' ') : std::string(1, ch);
        text += "\n";
    }
    return text;
}

CommandLineResult parseCommandLine(int argc, const char* const* argv, SolverConfig& config) {
    // The status starts as Error, so the early returns below need to set only the message.
    CommandLineResult result;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            result.status = CommandLineResult::Help;
            return result;
        }
        const SolverFlag* flag = findFlag(a);
        if (!flag) {
            result.error = "unknown argument '" + a + "'";
            return result;
        }
        // A flag's value is the next argument, whatever it looks like.
        const char* value = flag->valueName && i + 1 < argc ? argv[++i] : nullptr;
        // The first refusal ends the reading; what earlier flags stored stays in the
        // configuration.
        result.error = flag->apply(config, value);
        if (!result.error.empty()) return result;
    }
    if (config.levels.empty()) {
        result.error = "give --level N, --levels A-B, --all or --level-file FILE";
        return result;
    }
    // findPlans would read this one file for every level and would prefer it to the --check
    // folder, so both combinations are refused. The test waits until here because the level may
    // follow --plan.
    if (!config.planFile.empty() && (config.levels.size() != 1 || !config.checkDir.empty())) {
        result.error = "--plan needs exactly one level and no --check";
        return result;
    }
    // main replays whenever this plan is not empty, so it must hold nothing unless --replay was
    // given and parsed.
    config.replayPlan.clear();
    if (!config.replay.empty() && !parseReplay(config.replay, config.replayPlan)) {
        result.error = "--replay: a plan is frame,angle,drag shots separated by ';', in frame order";
        return result;
    }
    result.status = CommandLineResult::Run;
    return result;
}

bool parseRange(const std::string& text, long& from, long& to) {
    // The search starts at the second character, so a minus sign in front stays with the first
    // number and is not taken for the range's dash.
    const size_t dash = text.find('-', 1);
    if (dash == std::string::npos) return eng::parseInt(text, from) && eng::parseInt(text, to);
    return eng::parseInt(std::string_view(text).substr(0, dash), from) &&
           eng::parseInt(std::string_view(text).substr(dash + 1), to) && from <= to;
}

bool parseSeeds(const std::string& text, std::vector<long>& seeds) {
    seeds.clear();
    for (const std::string& part : splitKeep(text, ',')) {
        long from = 0, to = 0;
        // The limit is for each part: 1-10001 passes and 1-10002 does not, while several parts may
        // add up to more. Overlaps are kept, so "1,1-3" gives 1, 1, 2, 3.
        if (!parseRange(part, from, to) || to - from > 10000) return false;
        for (long s = from; s <= to; ++s) seeds.push_back(s);
    }
    return !seeds.empty();
}

bool parseReplay(const std::string& text, std::vector<Shot>& plan) {
    plan.clear();
    for (const std::string& shotText : splitKeep(text, ';')) {
        const std::vector<std::string> f = splitKeep(shotText, ',');
        Shot shot{};
        // Frames may repeat but not go back. Play::run walks the plan with a single index and
        // stops at the first shot not yet due, so a shot listed after a later one would fire late.
        // Angle and drag have no limits here; powerForDrag clamps the power that results from any
        // drag. A ';' at the end leaves an empty shot, which fails the count of three.
        if (f.size() != 3 || !eng::parseInt(f[0], shot.frame) || !eng::parseFloat(f[1], shot.angle) ||
            !eng::parseFloat(f[2], shot.drag) || shot.frame < 0 || (!plan.empty() && shot.frame < plan.back().frame))
            return false;
        plan.push_back(shot);
    }
    return !plan.empty();
}

}  // namespace hvsolver
