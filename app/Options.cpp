/*
 * Turns the program's arguments into an Options value or one error message, and builds the help
 * text from the same table. The table says which flags take a value; the parser looks an argument
 * up there, finds its value after '=' or in the next argument, and hands both to apply(), which
 * checks the value and stores it. Rules between options are tested once the arguments have been
 * read, so their order does not matter. The first error ends the parsing, and the options gathered
 * until then are dropped.
 */
#include "Options.h"

#include <cctype>
#include <cstring>
#include <map>

#include "KrTexts.h"
#include "base/Parse.h"
#include "game/HvLevelHelper.h"

namespace {

constexpr int kMinSide = 64, kMaxSide = 16384;
// The largest signed 32-bit number, so a seed fits the long in Options even where long has 32
// bits.
constexpr int64_t kMaxSeed = 2147483647;
constexpr int64_t kMaxFrames = int64_t(1) << 40;  // years of frames; keeps the arithmetic far from overflow
// Below 5 Hz a frame is longer than the game steps at all; above 1000 Hz no display runs.
constexpr float kMinFrameRate = 5, kMaxFrameRate = 1000;

// Ties a row of kFlags to its case in Parser::apply() and is the key under which repeats are
// found. A new option needs an entry here, a row there and a case in the switch.
enum class Flag {
    Size,
    Fullscreen,
    Headless,
    Frames,
    FrameRate,
    Seed,
    DataDir,
    Screenshot,
    Level,
    Hint,
    LevelFile,
    EditView,
    Script,
    DumpState,
    ExportBest,
    Assets,
    Lang,
    Help,
    Version
};

// valueName is null where takesValue is false, so it may be read only after takesValue has been
// tested, as run() and usageText() do.
struct FlagInfo {
    const char* name;
    Flag flag;
    bool takesValue;
    const char* valueName;
    const char* help;
};

// The help lists the rows in this order. The limits in the help texts are written out by hand, so
// they have to be changed together with the constants above and the number of levels.
const FlagInfo kFlags[] = {
    {"--size", Flag::Size, true, "WxH",
     "window size in pixels, 64..16384 a side (default: as last left, else 1280x720)"},
    {"--fullscreen", Flag::Fullscreen, false, nullptr, "fill the screen instead of opening a window"},
    {"--headless", Flag::Headless, false, nullptr, "run without a window, sound or GL, as fast as possible"},
    {"--frames", Flag::Frames, true, "N", "stop after N frames (N >= 1; default: run until quit)"},
    {"--frame-rate", Flag::FrameRate, true, "HZ",
     "with --headless: frames of 1/HZ s, as a HZ display gives them (5..1000, default 60)"},
    {"--seed", Flag::Seed, true, "N", "seed the random numbers with N (0..2147483647) so a run repeats"},
    {"--data-dir", Flag::DataDir, true, "DIR", "keep progress and settings in DIR"},
    {"--screenshot", Flag::Screenshot, true, "FILE.png", "save the last frame drawn as a PNG before exiting"},
    {"--level", Flag::Level, true, "N", "start straight in level N (1..30)"},
    {"--hint", Flag::Hint, false, nullptr, "show each level's hint from its start (the next shot of its stored plan)"},
    {"--level-file", Flag::LevelFile, true, "FILE",
     "play the level text in FILE (records no progress; a level that breaks a rule exits with 2)"},
    {"--edit-view", Flag::EditView, false, nullptr,
     "show the --level-file level (or an empty frame) as the level editor draws it, standing still; any level "
     "the reader builds shows, playable or not"},
    {"--script", Flag::Script, true, "FILE", "play the timed touches and keys in FILE"},
    {"--dump-state", Flag::DumpState, true, "FILE", "write the game's state as JSON to FILE when the run ends"},
    {"--export-best", Flag::ExportBest, true, "N=FILE",
     "write level N's best play, kept with the progress, to FILE as a --script and exit"},
    {"--assets", Flag::Assets, true, "DIR", "find the pictures, fonts and sounds in DIR"},
    {"--lang", Flag::Lang, true, "zh|en",
     "show the texts in Chinese (zh) or English (en) for this run (default: as last chosen, else zh)"},
    {"--help", Flag::Help, false, nullptr, "show this help and exit"},
    {"--version", Flag::Version, false, nullptr, "show the version and exit"},
};

// The result points into the static table and stays valid; null means the name is unknown. "-h"
// has no row of its own and is matched to the row of --help.
const FlagInfo* findFlag(const std::string& name) {
    for (const FlagInfo& f : kFlags)
        if (name == f.name || (name == "-h" && f.flag == Flag::Help)) return &f;
    return nullptr;
}

enum class NumberStatus { Ok, NotANumber, OutOfRange };

// Plain decimal: an optional minus and digits only (no spaces, no '+', no junk).
NumberStatus parseNumber(const std::string& text, int64_t min, int64_t max, int64_t* out) {
    // *out is written only for Ok, so a caller's default survives a refused number. With a range
    // of 1..30, "31" is OutOfRange, "12x" is NotANumber, and a lone "-" is NotANumber because no
    // digit follows the sign.
    long long value = 0;
    if (!eng::parseInt(text, value)) {
        // Digits too many for any integer are still a number, only far out of range.
        const size_t first = !text.empty() && text[0] == '-' ? 1 : 0;
        const bool digitsOnly = text.size() > first && text.find_first_not_of("0123456789", first) == std::string::npos;
        return digitsOnly ? NumberStatus::OutOfRange : NumberStatus::NotANumber;
    }
    if (value < min || value > max) return NumberStatus::OutOfRange;
    *out = int64_t(value);
    return NumberStatus::Ok;
}

bool endsWithPngIgnoringCase(const std::string& s) {
    if (s.size() < 4) return false;
    std::string tail = s.substr(s.size() - 4);
    // tolower() is undefined for negative values other than EOF, and a byte of a non-ASCII name
    // can be negative as a plain char; hence the cast.
    for (char& c : tail) c = char(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".png";
}

std::string quoted(const std::string& s) { return "'" + s + "'"; }

// Good for one command line: _options and _seen fill up during run() and are not reset, so
// parseOptions() makes a new Parser for each call.
class Parser {
public:
    ParseResult run(int argc, const char* const* argv) {
        ParseResult result;
        for (int i = 1; i < argc; ++i) {
            // A null entry becomes an empty string, which then fails below as an unexpected
            // argument.
            std::string arg = argv[i] ? argv[i] : "";
            std::string name = arg, value;
            bool hasValue = false;
            if (arg.rfind("--", 0) == 0) {
                // Split at the first '=' only, so that the value may contain more of them:
                // "--export-best=3=best.txt" gives the name "--export-best" and the value
                // "3=best.txt".
                size_t eq = arg.find('=');
                if (eq != std::string::npos) {
                    name = arg.substr(0, eq);
                    value = arg.substr(eq + 1);
                    hasValue = true;
                }
            } else if (arg != "-h") {
                return fail(result, "unexpected argument " + quoted(arg) + " (options start with --)");
            }
            const FlagInfo* info = findFlag(name);
            if (!info) return fail(result, "unknown option " + quoted(name));
            // Only a double dash marks the next argument as an option, so "--seed -5" reaches the
            // range check and is refused there with the number named. A value that does begin with
            // two dashes has to be joined on with '='.
            if (info->takesValue && !hasValue) {
                // A following option is not a value: "--data-dir --headless" lost its directory.
                if (i + 1 >= argc || !argv[i + 1] || std::strncmp(argv[i + 1], "--", 2) == 0)
                    return fail(result, std::string(info->name) + " needs a value (" + info->valueName + ")");
                // Advancing i here keeps the loop from reading the value as an option of its own.
                value = argv[++i];
            } else if (!info->takesValue && hasValue) {
                return fail(result, std::string(info->name) + " takes no value (got " + quoted(value) + ")");
            }
            std::string error;
            std::string canonical;
            if (!apply(*info, value, &canonical, &error)) return fail(result, error);
            // Repeating an option is accepted when the canonical values agree: "--size 1280x720
            // --size 1280X720" passes, as both become "1280x720". apply() has already stored the
            // second value by now, which is harmless when equal and undone by fail() when not.
            // Options without a value leave canonical empty and so agree with themselves.
            auto seen = _seen.find(info->flag);
            if (seen != _seen.end() && seen->second != canonical)
                return fail(result, std::string(info->name) + " given twice with different values (" +
                                        quoted(seen->second) + " and " + quoted(canonical) + ")");
            _seen[info->flag] = canonical;
        }
        // The checks from here on compare options with each other and need the final state; inside
        // the loop they would depend on which option came first.
        if (_options.headless && !_options.screenshot.empty())
            return fail(result, "--screenshot needs a window; drop --headless");
        if (_options.headless && _options.fullscreen)
            return fail(result, "--fullscreen needs a window; drop --headless");
        if (_options.level > 0 && !_options.levelFile.empty())
            return fail(result, "--level and --level-file both name a level; give one of them");
        if (_options.editView && _options.level > 0)
            return fail(result, "--edit-view shows a --level-file level, not a built-in one (--level)");
        // Tests frameRateGiven and not the rate, since an explicit "--frame-rate 60" equals the
        // default and must be refused in a window too.
        if (_options.frameRateGiven && !_options.headless)
            return fail(result, "--frame-rate needs --headless (in a window the display sets the frames)");
        result.ok = true;
        result.options = _options;
        return result;
    }

private:
    // Resets the options to their defaults, so that a caller never gets the half that was read
    // before the error.
    static ParseResult& fail(ParseResult& r, const std::string& error) {
        r.ok = false;
        r.options = Options();
        r.error = error;
        return r;
    }

    // Parses one value into _options; canonical is the value as compared for repeats.
    bool apply(const FlagInfo& info, const std::string& value, std::string* canonical, std::string* error) {
        const std::string flag = info.name;
        // Shared by the options that are one whole number. It sets canonical from the parsed
        // number and not from the text, and on failure leaves the message in *error, so a case
        // only has to store n.
        auto number = [&](int64_t min, int64_t max, int64_t* out) {
            switch (parseNumber(value, min, max, out)) {
                case NumberStatus::Ok: *canonical = std::to_string(*out); return true;
                case NumberStatus::NotANumber:
                    *error = flag + ": " + quoted(value) + " is not a whole number";
                    return false;
                case NumberStatus::OutOfRange:
                    *error = flag + ": " + quoted(value) + " is out of range (" + std::to_string(min) +
                             (max == kMaxFrames ? " or more" : ".." + std::to_string(max)) + ")";
                    return false;
            }
            return false;
        };
        int64_t n = 0;
        switch (info.flag) {
            case Flag::Size: {
                size_t x = value.find_first_of("xX");
                int64_t w = 0, h = 0;
                const std::string shape = flag + ": " + quoted(value) + " is not WIDTHxHEIGHT (e.g. 1920x1080)";
                // The comma operator sets the message and returns false in one statement; the same
                // form is used in the cases below.
                if (x == std::string::npos) return *error = shape, false;
                NumberStatus ws = parseNumber(value.substr(0, x), kMinSide, kMaxSide, &w);
                NumberStatus hs = parseNumber(value.substr(x + 1), kMinSide, kMaxSide, &h);
                // A malformed side is reported before one out of range: "99999xabc" gets the
                // message about the shape, although its width is too large as well.
                if (ws == NumberStatus::NotANumber || hs == NumberStatus::NotANumber) return *error = shape, false;
                if (ws != NumberStatus::Ok || hs != NumberStatus::Ok) {
                    *error = flag + ": " + quoted(value) + " is out of range (each side " + std::to_string(kMinSide) +
                             ".." + std::to_string(kMaxSide) + ")";
                    return false;
                }
                _options.width = int(w);
                _options.height = int(h);
                _options.sizeGiven = true;
                *canonical = std::to_string(w) + "x" + std::to_string(h);
                return true;
            }
            case Flag::Frames:
                if (!number(1, kMaxFrames, &n)) return false;
                _options.frames = n;
                return true;
            case Flag::FrameRate: {
                float hz = 0;
                if (!eng::parseFloat(value, hz))
                    return *error = flag + ": " + quoted(value) + " is not a number", false;
                if (hz < kMinFrameRate || hz > kMaxFrameRate) {
                    *error = flag + ": " + quoted(value) + " is out of range (5..1000)";
                    return false;
                }
                // Stored as a double but parsed as a float, so a rate carries float precision. The
                // canonical text comes from the number, which makes "60" and "60.0" the same value
                // for a repeat.
                _options.frameRate = static_cast<double>(hz);
                _options.frameRateGiven = true;
                *canonical = std::to_string(hz);
                return true;
            }
            case Flag::Seed:
                if (!number(0, kMaxSeed, &n)) return false;
                _options.seed = n;
                _options.seedGiven = true;
                return true;
            case Flag::Level:
                // The upper end comes from the game's own level count. Numbers start at 1, which
                // leaves 0 in Options to mean that no level was given.
                if (!number(1, HvLevelHelper::getLevelsNum(), &n)) return false;
                _options.level = int(n);
                return true;
            case Flag::DataDir:
                // An empty value gets this far through "--data-dir=" or an empty argument. In
                // Options an empty dataDir means the default place, so it would pass for an option
                // not given.
                if (value.empty()) return *error = flag + " needs a directory, got an empty name", false;
                _options.dataDir = value;
                *canonical = value;
                return true;
            case Flag::Screenshot: {
                size_t slash = value.find_last_of('/');
                std::string base = slash == std::string::npos ? value : value.substr(slash + 1);
                // The second test wants a name before the extension: "shots/.png" ends well, but
                // its base ".png" has just 4 characters and is refused, while "shots/a.PNG"
                // passes.
                if (!endsWithPngIgnoringCase(value) || base.size() <= 4) {
                    *error = flag + ": " + quoted(value) + " must be a file name ending in .png";
                    return false;
                }
                _options.screenshot = value;
                *canonical = value;
                return true;
            }
            case Flag::Assets:
                if (value.empty()) return *error = flag + " needs a directory, got an empty name", false;
                _options.assetsDir = value;
                *canonical = value;
                return true;
            case Flag::Lang: {
                hangets::texts::Language language = hangets::texts::Language::Zh;
                // The language is stored only once its code is known, together with languageGiven,
                // which tells an explicit "zh" from the default.
                if (!hangets::texts::parseCode(value.c_str(), &language))
                    return *error = flag + ": " + quoted(value) + " is no language (zh or en)", false;
                _options.language = language;
                _options.languageGiven = true;
                *canonical = value;
                return true;
            }
            // These three differ only in the field that takes the name, chosen by info.flag below.
            // An empty name is refused because it stands for "none" in Options; whether the file
            // exists is not looked at here.
            case Flag::Script:
            case Flag::DumpState:
            case Flag::LevelFile:
                if (value.empty()) return *error = flag + " needs a file name, got an empty one", false;
                (info.flag == Flag::Script      ? _options.script
                 : info.flag == Flag::DumpState ? _options.dumpState
                                                : _options.levelFile) = value;
                *canonical = value;
                return true;
            case Flag::ExportBest: {
                // The first '=' ends the level, so the file name may hold others: "3=a=b.txt" is
                // level 3 and the file "a=b.txt". The second test refuses "3=", which names no
                // file.
                const size_t eq = value.find('=');
                const std::string shape = flag + ": " + quoted(value) + " is not LEVEL=FILE (e.g. 3=best-3.txt)";
                if (eq == std::string::npos || eq + 1 == value.size()) return *error = shape, false;
                int64_t level = 0;
                switch (parseNumber(value.substr(0, eq), 1, HvLevelHelper::getLevelsNum(), &level)) {
                    case NumberStatus::Ok: break;
                    case NumberStatus::NotANumber: return *error = shape, false;
                    case NumberStatus::OutOfRange:
                        *error = flag + ": level " + quoted(value.substr(0, eq)) + " is out of range (1.." +
                                 std::to_string(HvLevelHelper::getLevelsNum()) + ")";
                        return false;
                }
                _options.exportBestLevel = int(level);
                _options.exportBestFile = value.substr(eq + 1);
                *canonical = std::to_string(level) + "=" + _options.exportBestFile;
                return true;
            }
            // The plain switches cannot fail, and giving one twice changes nothing.
            case Flag::Fullscreen: _options.fullscreen = true; return true;
            case Flag::Headless: _options.headless = true; return true;
            case Flag::Hint: _options.hint = true; return true;
            case Flag::EditView: _options.editView = true; return true;
            case Flag::Help: _options.help = true; return true;
            case Flag::Version: _options.version = true; return true;
        }
        return false;
    }

    Options _options;
    // The canonical value by option, not by spelling, so "-h" and "--help" share one entry.
    std::map<Flag, std::string> _seen;
};

}  // namespace

ParseResult parseOptions(int argc, const char* const* argv) { return Parser().run(argc, argv); }

// A null name, an empty one, or one that ends in a slash leaves nothing to show, and "hangets" is
// used instead.
std::string usageText(const char* programName) {
    std::string name = programName ? programName : "";
    const size_t slash = name.find_last_of('/');
    if (slash != std::string::npos) name.erase(0, slash + 1);
    std::string text = "Usage: ";
    text += name.empty() ? "hangets" : name;
    text += " [options]\n\noptions (--flag VALUE and --flag=VALUE both work):\n";
    for (const FlagInfo& f : kFlags) {
        std::string left = std::string("  ") + f.name;
        if (f.flag == Flag::Help) left = "  -h, --help";
        if (f.takesValue) left += std::string(" ") + f.valueName;
        // The help texts start in column 26: "  --seed N" has 10 characters and gets 16 spaces. A
        // left part of 26 characters or more is not cut but followed by two spaces, so its help
        // starts further right.
        if (left.size() < 26)
            left.resize(26, ' ');
        else
            left += "  ";
        text += left + f.help + "\n";
    }
    text +=
        "\nIn the game: drag to aim the cannon, release to fire; Escape is the back key.\n"
        "Progress is saved in your user data directory (or in --data-dir).\n"
        "The assets are looked for in --assets DIR, else $HANGETS_ASSETS, else assets/ beside\n"
        "the program, else ../share/hangets/assets from the program's folder.\n";
    return text;
}
