/*
 * Checks the command-line parser and the usage text through two tables and some direct calls. A
 * table row holds the arguments as typed; they are turned into an argv with a program name in
 * front and handed to the parser. Rows that must parse are compared with a default Options altered
 * by a small lambda, so an unexpected change in a compared field shows as well as a missing one.
 * Rows that must fail are judged by pieces of text the error has to contain. The usage tests look
 * for words in the returned string, measure its flag lines and check how it begins.
 */
#include "Options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Puts "hangets" in the argv[0] place, so table rows hold only what follows the program name. The
// pointers borrow from the strings in args, which therefore have to stay alive and unchanged until
// parseOptions returns. No null pointer follows the last entry, so the parser has to go by the
// count.
ParseResult parse(const std::vector<std::string>& args) {
    std::vector<const char*> argv{"hangets"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    return parseOptions(int(argv.size()), argv.data());
}

std::string joined(const std::vector<std::string>& args) {
    std::string s;
    // The parentheses matter: the separator is chosen first and then joined to a, so {"--level",
    // "7"} becomes "--level 7" with no leading space.
    for (const auto& a : args) s += (s.empty() ? "" : " ") + a;
    return s;
}

// The arguments leave out the program name, and expected is the whole resulting Options, not just
// the fields the arguments touch.
struct Good {
    std::vector<std::string> args;
    Options expected;
};

// Starts from the defaults, so a row states only what its arguments change. The parameter is a
// plain function pointer, which a lambda converts to only if it captures nothing.
Options with(void (*edit)(Options&)) {
    Options o;
    edit(o);
    return o;
}

// Compares field by field, so a failure names the field that differs, and the trace adds the
// command line. A field added to Options goes unchecked until it gets a line here.
void expectSame(const Options& want, const Options& got, const std::string& cmd) {
    SCOPED_TRACE(cmd);
    EXPECT_EQ(want.width, got.width);
    EXPECT_EQ(want.height, got.height);
    EXPECT_EQ(want.sizeGiven, got.sizeGiven);
    EXPECT_EQ(want.fullscreen, got.fullscreen);
    EXPECT_EQ(want.headless, got.headless);
    EXPECT_EQ(want.frames, got.frames);
    EXPECT_EQ(want.frameRate, got.frameRate);
    EXPECT_EQ(want.frameRateGiven, got.frameRateGiven);
    // The flag tells "--seed 0" from no seed at all: that row changes only seedGiven, so seed
    // itself must equal its default in both cases.
    EXPECT_EQ(want.seedGiven, got.seedGiven);
    EXPECT_EQ(want.seed, got.seed);
    EXPECT_EQ(want.dataDir, got.dataDir);
    EXPECT_EQ(want.screenshot, got.screenshot);
    EXPECT_EQ(want.level, got.level);
    EXPECT_EQ(want.script, got.script);
    EXPECT_EQ(want.dumpState, got.dumpState);
    EXPECT_EQ(want.assetsDir, got.assetsDir);
    // As with the seed, "--lang zh" is expected to change only this flag, which means zh is also
    // the language used when none is given.
    EXPECT_EQ(want.languageGiven, got.languageGiven);
    EXPECT_EQ(want.language, got.language);
    EXPECT_EQ(want.help, got.help);
    EXPECT_EQ(want.version, got.version);
}

TEST(Options, GoodCommandLines) {
    const Good cases[] = {
        {{}, Options()},
        {{"--size", "1920x1080"}, with([](Options& o) {
             o.width = 1920;
             o.height = 1080;
             o.sizeGiven = true;
         })},
        {{"--size=64X16384"}, with([](Options& o) {
             o.width = 64;
             // Both ends of the size range are accepted, 64 and 16384, and a capital X separates
             // as well as a small one. The failing table has their neighbours, 63 and 16385.
             o.height = 16384;
             o.sizeGiven = true;
         })},
        {{"--fullscreen"}, with([](Options& o) { o.fullscreen = true; })},
        {{"--headless", "--frames", "600"}, with([](Options& o) {
             o.headless = true;
             o.frames = 600;
         })},
        {{"--frames=1"}, with([](Options& o) { o.frames = 1; })},
        {{"--headless", "--frame-rate", "144"}, with([](Options& o) {
             o.headless = true;
             o.frameRate = 144;
             o.frameRateGiven = true;
         })},
        {{"--frame-rate=59.94", "--headless", "--frame-rate", "59.940"}, with([](Options& o) {
             o.headless = true;
             // EXPECT_EQ is exact, and 59.94 has no exact binary form, so the expected value is
             // 59.94 rounded to float and then widened; a plain 59.94 would differ in the low
             // digits. This row also puts a rate ahead of --headless, so the need for --headless
             // can't be judged until later arguments are read, and it repeats the rate as 59.940,
             // which counts as the same value.
             o.frameRate = static_cast<double>(59.94f);
             o.frameRateGiven = true;
         })},
        {{"--headless", "--frame-rate", "5"}, with([](Options& o) {
             o.headless = true;
             // The lowest rate accepted; 4.99 is refused in the failing table.
             o.frameRate = 5;
             o.frameRateGiven = true;
         })},
        {{"--seed", "0"}, with([](Options& o) { o.seedGiven = true; })},
        {{"--seed=2147483647"}, with([](Options& o) {
             o.seedGiven = true;
             // The largest seed accepted, 2^31 - 1; 2147483648 is refused in the failing table.
             o.seed = 2147483647L;
         })},
        {{"--data-dir", "/tmp/save dir"}, with([](Options& o) { o.dataDir = "/tmp/save dir"; })},
        {{"--data-dir=rel/path=x"}, with([](Options& o) { o.dataDir = "rel/path=x"; })},
        {{"--assets", "/opt/hangets art"}, with([](Options& o) { o.assetsDir = "/opt/hangets art"; })},
        {{"--assets=../assets"}, with([](Options& o) { o.assetsDir = "../assets"; })},
        {{"--screenshot", "out/shot.PNG"}, with([](Options& o) { o.screenshot = "out/shot.PNG"; })},
        {{"--level", "1"}, with([](Options& o) { o.level = 1; })},
        {{"--lang", "en"}, with([](Options& o) {
             o.languageGiven = true;
             o.language = hangets::texts::Language::En;
         })},
        {{"--lang=zh", "--lang", "zh"}, with([](Options& o) { o.languageGiven = true; })},
        {{"--level=30"}, with([](Options& o) { o.level = 30; })},
        {{"--headless", "--script", "run.txt", "--dump-state=out.json"}, with([](Options& o) {
             o.headless = true;
             o.script = "run.txt";
             o.dumpState = "out.json";
         })},
        {{"-h"}, with([](Options& o) { o.help = true; })},
        {{"--help", "--version"}, with([](Options& o) {
             // Neither flag ends the parsing: both are recorded when given together.
             o.help = true;
             o.version = true;
         })},
        // Repeating a value is harmless when it says the same thing.
        {{"--level", "7", "--level=07", "--headless", "--headless"}, with([](Options& o) {
             // 7 and 07 agree because the repeat is judged by the number, not the spelling, and
             // the leading zero does not make it octal.
             o.level = 7;
             o.headless = true;
         })},
        {{"--size", "800x600", "--fullscreen", "--seed", "42", "--level", "12", "--screenshot", "a.png", "--data-dir",
          "d", "--frames", "3"},
         with([](Options& o) {
             o.width = 800;
             o.height = 600;
             o.sizeGiven = true;
             o.fullscreen = true;
             o.seedGiven = true;
             o.seed = 42;
             o.level = 12;
             o.screenshot = "a.png";
             o.dataDir = "d";
             o.frames = 3;
         })},
    };
    for (const Good& c : cases) {
        ParseResult r = parse(c.args);
        // Stops the whole test at the first line that fails to parse, since its options would not
        // be worth comparing; the message shows the line and the parser's error.
        ASSERT_TRUE(r.ok) << joined(c.args) << ": " << r.error;
        EXPECT_TRUE(r.error.empty());
        expectSame(c.expected, r.options, joined(c.args));
    }
}

// Entries are matched as substrings, so some carry their quotes: "'0'" is not satisfied by a 0
// inside another number, such as a limit quoted in the message.
struct Bad {
    std::vector<std::string> args;
    std::vector<std::string> mentions;  // all must appear in the error
};

// Many rows sit just past a limit (level 0 and 31, width 63, seed 2147483648) or have stray text
// around a number, such as "10abc", "+10" or "800x600x2", so a parser that stops at the first odd
// character would fail here. A following flag is not taken as a value: "--frames --headless" is an
// error about --frames. The order of conflicting flags makes no difference, as the two
// --screenshot rows with --headless show.
TEST(Options, BadCommandLinesNameTheFlagAndValue) {
    const Bad cases[] = {
        {{"--bogus"}, {"--bogus"}},
        {{"--bogus=3"}, {"--bogus"}},
        {{"-x"}, {"-x"}},
        {{"level"}, {"level"}},
        {{"--size"}, {"--size"}},
        {{"--size", "1920"}, {"--size", "1920"}},
        {{"--size", "1920x"}, {"--size", "1920x"}},
        {{"--size", "x1080"}, {"--size", "x1080"}},
        {{"--size", "63x600"}, {"--size", "63x600"}},
        {{"--size", "800x16385"}, {"--size", "800x16385"}},
        {{"--size", "800x600x2"}, {"--size", "800x600x2"}},
        {{"--size", "-800x600"}, {"--size", "-800x600"}},
        {{"--size", " 800x600"}, {"--size"}},
        {{"--frames", "0"}, {"--frames", "0"}},
        {{"--frames", "-5"}, {"--frames", "-5"}},
        {{"--frames", "10abc"}, {"--frames", "10abc"}},
        {{"--frames", "+10"}, {"--frames", "+10"}},
        {{"--frames", "99999999999999999999999"}, {"--frames", "99999999999999999999999"}},
        {{"--frames="}, {"--frames"}},
        {{"--frames", "--headless"}, {"--frames"}},
        {{"--headless", "--frame-rate", "0"}, {"--frame-rate", "'0'"}},
        {{"--headless", "--frame-rate", "4.99"}, {"--frame-rate", "4.99"}},
        {{"--headless", "--frame-rate", "1001"}, {"--frame-rate", "1001"}},
        {{"--headless", "--frame-rate", "-60"}, {"--frame-rate", "-60"}},
        {{"--headless", "--frame-rate", "60Hz"}, {"--frame-rate", "60Hz"}},
        {{"--headless", "--frame-rate", "nan"}, {"--frame-rate", "nan"}},
        {{"--headless", "--frame-rate", "+60"}, {"--frame-rate", "+60"}},
        {{"--headless", "--frame-rate"}, {"--frame-rate"}},
        {{"--headless", "--frame-rate", "60", "--frame-rate", "75"}, {"--frame-rate", "60", "75"}},
        {{"--frame-rate", "60"}, {"--frame-rate needs --headless"}},
        {{"--seed", "2147483648"}, {"--seed", "2147483648"}},
        {{"--seed", "-1"}, {"--seed", "-1"}},
        {{"--seed", "0x10"}, {"--seed", "0x10"}},
        {{"--seed", "1.5"}, {"--seed", "1.5"}},
        {{"--level", "0"}, {"--level", "0"}},
        {{"--level", "31"}, {"--level", "31"}},
        {{"--level", "three"}, {"--level", "three"}},
        {{"--lang", "fr"}, {"--lang", "'fr'", "zh or en"}},
        {{"--lang", "EN"}, {"--lang", "'EN'", "zh or en"}},
        {{"--lang", "en_US"}, {"--lang", "'en_US'"}},
        {{"--lang="}, {"--lang", "zh or en"}},
        {{"--lang"}, {"--lang"}},
        {{"--lang", "zh", "--lang", "en"}, {"--lang", "'zh'", "'en'"}},
        {{"--data-dir"}, {"--data-dir"}},
        {{"--script="}, {"--script"}},
        {{"--dump-state"}, {"--dump-state"}},
        {{"--data-dir="}, {"--data-dir"}},
        {{"--assets"}, {"--assets"}},
        {{"--assets="}, {"--assets"}},
        {{"--assets", "a", "--assets", "b"}, {"--assets", "'a'", "'b'"}},
        {{"--data-dir", "--headless"}, {"--data-dir"}},
        {{"--screenshot", "shot.jpg"}, {"--screenshot", "shot.jpg"}},
        {{"--screenshot", ".png"}, {"--screenshot", ".png"}},
        {{"--screenshot", "dir/.png"}, {"--screenshot", "dir/.png"}},
        {{"--screenshot=shot.png.txt"}, {"--screenshot", "shot.png.txt"}},
        {{"--headless=yes"}, {"--headless", "yes"}},
        {{"--help=1"}, {"--help"}},
        {{"--level", "3", "--level", "4"}, {"--level", "3", "4"}},
        {{"--size=800x600", "--size", "1024x768"}, {"--size", "800x600", "1024x768"}},
        {{"--screenshot", "a.png", "--headless"}, {"--screenshot needs a window; drop --headless"}},
        {{"--headless", "--screenshot=a.png"}, {"--screenshot needs a window; drop --headless"}},
        {{"--headless", "--fullscreen"}, {"--fullscreen", "--headless"}},
        // A good flag after a bad one does not rescue the line.
        {{"--level", "99", "--help"}, {"--level", "99"}},
    };
    for (const Bad& c : cases) {
        ParseResult r = parse(c.args);
        // EXPECT rather than ASSERT, so one wrongly accepted line does not hide the results of the
        // rows after it.
        EXPECT_FALSE(r.ok) << joined(c.args);
        for (const std::string& m : c.mentions)
            EXPECT_NE(r.error.find(m), std::string::npos) << joined(c.args) << " -> \"" << r.error << "\" lacks " << m;
    }
}

TEST(Options, UsageListsEveryFlagAndTheBasics) {
    std::string usage = usageText("hangets-test");
    EXPECT_NE(usage.find("hangets-test"), std::string::npos);
    for (const char* flag : {"--size", "--fullscreen", "--headless", "--frames", "--frame-rate", "--seed", "--data-dir",
                             "--screenshot", "--level", "--assets", "HANGETS_ASSETS", "--help", "-h", "--version"})
        EXPECT_NE(usage.find(flag), std::string::npos) << flag;
    EXPECT_NE(usage.find("Escape"), std::string::npos);
    EXPECT_NE(usage.find("back"), std::string::npos);
    EXPECT_NE(usage.find("data directory"), std::string::npos);
    // One line a flag: each flag line carries its own description.
    for (size_t p = usage.find("\n  -"); p != std::string::npos; p = usage.find("\n  -", p + 1)) {
        // p is the newline before a flag line, so the text runs from p + 1 to the next newline. On
        // a last line without one, end is npos and substr simply takes the rest. The closing
        // newline is not consumed, because the next search starts at p + 1 and may match there.
        size_t end = usage.find('\n', p + 1);
        std::string line = usage.substr(p + 1, end - p - 1);
        // The length includes the two-space indent and the flag: a bare "  --fullscreen" is 14
        // characters, so passing 30 takes further text on the same line.
        EXPECT_GT(line.size(), 30u) << "no description: " << line;
    }
}

// The usage names the program as the player types it, whatever path started it.
TEST(Options, UsageNamesTheProgramByItsBaseName) {
    // The expected text includes " [options]", so the name has to end exactly where the base name
    // does. An empty or null argv[0] falls back to "hangets".
    const struct {
        const char* argv0;
        const char* shown;
    } cases[] = {{"/usr/bin/hangets", "Usage: hangets [options]"},
                 {"./build/hangets", "Usage: hangets [options]"},
                 {"hangets-test", "Usage: hangets-test [options]"},
                 {"", "Usage: hangets [options]"},
                 {nullptr, "Usage: hangets [options]"}};
    // rfind with position 0 can match only at the very start, so a result of 0 means the usage
    // begins with the expected text; anything else gives npos.
    for (const auto& c : cases) EXPECT_EQ(usageText(c.argv0).rfind(c.shown, 0), 0u) << (c.argv0 ? c.argv0 : "(null)");
}

}  // namespace
