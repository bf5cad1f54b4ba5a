/*
 * Checks the input script format in both directions: parseScript turns lines of text into
 * ScriptEvents stamped with a frame, and writeScript turns such events back into text. The larger
 * tests are tables of input and expected result run through one loop, so a new rule of the format
 * mostly needs a new row. Parse errors are compared by their beginning, which carries the line
 * number. The last test leaves the parser aside and runs readScriptFile on real paths, using POSIX
 * calls for the process id and the fifo.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Script.h"

namespace {

using T = eng::PlatformEvent::Type;

// Comment and blank lines give nothing and the key line gives two events, so the six remaining
// lines make seven. Two lines may share a frame, as both at 30 do.
TEST(Script, ReadsTimedTouchesKeysAndQuit) {
    const ScriptParseResult r = parseScript(
        "# aim and fire\n"
        "10 down 600 200\n"
        "\n"
        "20 move 900.5 500 1   # second finger\n"
        "30 up 900 500\n"
        "30 cancel 1 2\n"
        "40 key back\n"
        "50 quit\n");
    ASSERT_TRUE(r.ok) << r.error;
    // Fatal, because the checks below index up to events[6].
    ASSERT_EQ(r.events.size(), 7u);
    EXPECT_EQ(r.events[0].frame, 10);
    EXPECT_EQ(r.events[0].event.type, T::TouchBegan);
    EXPECT_EQ(r.events[0].event.location, eng::Vec2(600, 200));
    // The finger number is the optional third value. Here it is followed by a comment on the same
    // line, which must not be taken for a further value.
    EXPECT_EQ(r.events[1].event.touchId, 1);
    EXPECT_FLOAT_EQ(r.events[1].event.location.x, 900.5f);
    EXPECT_EQ(r.events[2].event.type, T::TouchEnded);
    EXPECT_EQ(r.events[3].event.type, T::TouchCancelled);
    EXPECT_EQ(r.events[4].event.type, T::KeyPressed);  // a key is pressed and released
    EXPECT_EQ(r.events[5].event.type, T::KeyReleased);
    EXPECT_EQ(r.events[5].event.key, eng::KeyCode::Back);
    EXPECT_EQ(r.events[6].event.type, T::Quit);
}

TEST(Script, KeyNamesAreTheBackKeyFireAndTheArrows) {
    const std::pair<const char*, eng::KeyCode> names[] = {
        {"back", eng::KeyCode::Back}, {"enter", eng::KeyCode::Enter}, {"space", eng::KeyCode::Space},
        {"left", eng::KeyCode::Left}, {"right", eng::KeyCode::Right}, {"up", eng::KeyCode::Up},
        {"down", eng::KeyCode::Down}, {"menu", eng::KeyCode::Menu},
    };
    for (const auto& [name, code] : names) {
        const ScriptParseResult r = parseScript(std::string("7 key ") + name + "\n");
        ASSERT_TRUE(r.ok) << name << ": " << r.error;
        // One key line gives a press and a release, both stamped with the line's frame and both
        // carrying the key code.
        ASSERT_EQ(r.events.size(), 2u) << name;
        EXPECT_EQ(r.events[0].frame, 7);
        EXPECT_EQ(r.events[0].event.type, T::KeyPressed);
        EXPECT_EQ(r.events[0].event.key, code) << name;
        EXPECT_EQ(r.events[1].event.type, T::KeyReleased);
        EXPECT_EQ(r.events[1].event.key, code) << name;
    }
}

// A pad's lines give the keys its buttons and left stick stand for, as a real pad's would;
// buttons of no meaning to the game and the right stick give none.
TEST(Script, PadAndStickLinesGiveTheKeysOfARealPad) {
    struct Case {
        const char* text;
        // Signed key names in the order of the events, joined by single spaces, so the comparison
        // checks order as well as content.
        const char* keys;  // + pressed, - released
    };
    // A button without down or up is pressed and released at once. In the row that goes 0.3, 0.6,
    // 0.4, 0.2, only 0.6 presses right and only 0.2 releases it, so the press point lies above 0.3
    // and the release point below 0.4. When the stick jumps from one corner to the opposite one,
    // each axis releases its old key before pressing the new one, x before y.
    const Case cases[] = {
        {"1 pad a\n", "+enter -enter"},
        {"1 pad b down\n2 pad b up\n", "+back -back"},
        {"1 pad start\n", "+menu -menu"},
        {"1 pad dpad-left\n1 pad dpad-right\n1 pad dpad-up\n1 pad dpad-down\n",
         "+left -left +right -right +up -up +down -down"},
        {"1 pad x\n1 pad y down\n1 pad back\n1 pad guide\n1 pad leftshoulder\n1 pad rightstick\n", ""},
        {"1 stick left 1 0\n2 stick left 0 0\n", "+right -right"},
        {"1 stick left 0 1\n2 stick left 0 -1\n3 stick left 0 0\n", "+up -up +down -down"},  // y is up
        // Past the threshold it holds; between the marks it stays held; near the middle it lets go.
        {"1 stick left 0.3 0\n2 stick left 0.6 0\n3 stick left 0.4 0\n4 stick left 0.2 0\n", "+right -right"},
        {"1 stick left -1 -1\n2 stick left 1 1\n", "+left +down -left +right -down +up"},
        {"1 stick right 1 1\n2 stick right 0 0\n", ""},
    };
    // A key the table does not expect becomes "?", so it shows up as a mismatch in the joined
    // string.
    auto name = [](eng::KeyCode k) {
        switch (k) {
            case eng::KeyCode::Enter: return "enter";
            case eng::KeyCode::Back: return "back";
            case eng::KeyCode::Menu: return "menu";
            case eng::KeyCode::Left: return "left";
            case eng::KeyCode::Right: return "right";
            case eng::KeyCode::Up: return "up";
            case eng::KeyCode::Down: return "down";
            default: return "?";
        }
    };
    for (const Case& c : cases) {
        const ScriptParseResult r = parseScript(c.text);
        ASSERT_TRUE(r.ok) << c.text << r.error;
        std::string keys;
        for (const ScriptEvent& e : r.events) {
            // The sign chosen below is "-" for whatever is not a press, so other event types have
            // to be stopped here.
            ASSERT_TRUE(e.event.type == T::KeyPressed || e.event.type == T::KeyReleased) << c.text;
            keys +=
                std::string(keys.empty() ? "" : " ") + (e.event.type == T::KeyPressed ? "+" : "-") + name(e.event.key);
        }
        EXPECT_EQ(keys, c.keys) << c.text;
    }
}

TEST(Script, BadLinesAreNamedByNumber) {
    struct Case {
        const char* text;
        // Only the start of the message, so a row can leave out the wording that follows.
        const char* error;
    };
    // Names are case-sensitive: "Left" and "A" are refused. Pad buttons keep their state from line
    // to line, so a plain "pad a" after "pad a down" fails, since it would press the button again.
    // A value that is no usable number, such as nan or 1x, gets the "needs" message, while a
    // readable one outside the range, such as an aim of 1.5 1.01, gets the "takes" message. The
    // twenty-digit frame is too large even for a 64-bit integer.
    const Case cases[] = {
        {"x down 1 2\n", "line 1: 'x' is not a frame number"},
        {"-3 down 1 2\n", "line 1: '-3' is not a frame number"},
        {"5\n", "line 1: missing event"},
        {"1 down 1\n", "line 1: down needs x and y"},
        {"1 jump 1 2\n", "line 1: unknown event 'jump'"},
        {"1 key escape\n", "line 1: key needs"},
        {"1 key Left\n", "line 1: key needs"},
        {"1 key\n", "line 1: key needs"},
        {"1 quit now\n", "line 1: unexpected 'now'"},
        {"10 down 1 1 garbage\n", "line 1: 'garbage' is not a finger number"},
        {"10 down 1 1 2 extra\n", "line 1: unexpected 'extra'"},
        {"10 move 1 1 -1\n", "line 1: '-1' is not a finger number"},
        {"1 key back now\n", "line 1: unexpected 'now'"},
        {"1 down 1x 2\n", "line 1: down needs x and y"},
        {"1 down nan 2\n", "line 1: down needs x and y"},
        {"1 up 1 2\n2 down 3 4 5 6\n", "line 2: unexpected '6'"},
        {"+1 quit\n", "line 1: '+1' is not a frame number"},
        {"99999999999999999999 quit\n", "line 1: '99999999999999999999' is not a frame number"},
        {"9 down 1 2\n# fine\n3 up 1 2\n", "line 3: frame 3 comes before"},
        {"1 pad\n", "line 1: pad needs a button: a, b, x, y, back,"},
        {"1 pad z\n", "line 1: pad needs a button"},
        {"1 pad A\n", "line 1: pad needs a button"},
        {"1 pad dpad_up\n", "line 1: pad needs a button"},
        {"1 pad a sideways\n", "line 1: unexpected 'sideways'"},
        {"1 pad a down up\n", "line 1: unexpected 'up'"},
        {"1 pad a down\n2 pad a down\n", "line 2: pad a is down already"},
        {"1 pad a down\n2 pad a\n", "line 2: pad a is down already"},
        {"1 pad x up\n", "line 1: pad x is not down"},
        {"1 pad b down\n2 pad b up\n3 pad b up\n", "line 3: pad b is not down"},
        {"1 stick left 0.5\n", "line 1: stick needs left or right, then x and y"},
        {"1 stick middle 0 0\n", "line 1: stick needs left or right"},
        {"1 stick left up 0\n", "line 1: stick needs left or right"},
        {"1 stick left 1.5 0\n", "line 1: stick x and y go from -1 to 1"},
        {"1 stick right 0 -1.01\n", "line 1: stick x and y go from -1 to 1"},
        {"1 stick left 0 0 0\n", "line 1: unexpected '0'"},
        {"1 key tab\n", "line 1: key needs one of: back, enter, space, left, right, up, down, menu"},
        {"1 aim 1.5\n", "line 1: aim needs an angle"},
        {"1 aim x 0.5\n", "line 1: aim needs an angle"},
        {"1 aim 1.5 0.5 0.5\n", "line 1: unexpected '0.5'"},
        {"1 aim 1.5 1.01\n", "line 1: aim takes"},
        {"1 aim -8 0.5\n", "line 1: aim takes"},
        {"1 aim 1.5 inf\n", "line 1: aim needs an angle"},
    };
    for (const Case& c : cases) {
        const ScriptParseResult r = parseScript(c.text);
        EXPECT_FALSE(r.ok) << c.text;
        // One bad line empties the whole result. In the row whose second line ends in 6, the good
        // first line gives no event either.
        EXPECT_TRUE(r.events.empty());
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test; any other outcome is npos.
        EXPECT_EQ(r.error.rfind(c.error, 0), 0u) << "got: " << r.error;
    }
}

// What the writer writes, the parser reads back as the events it was given; a second
// write gives the same text. Floats come back to the last bit.
TEST(Script, WrittenEventsReadBackAsTheyWere) {
    // Values such as 2.66180158 and 0.100000001 have nine significant digits, which is enough to
    // identify a 32-bit float exactly.
    const char* texts[] = {
        "0 down 1 2\n",
        "3 down 600.123413 200.5 2\n4 move 0.100000001 1e+30 2\n4 up 12345.6787 -0.5 2\n",
        "10 aim 2.66180158 0.444444448\n10 up 1 1\n",
        "7 key back\n7 key enter\n8 key space\n8 key left\n9 key right\n9 key up\n9 key down\n9 key menu\n",
        "5 cancel 3 4 1\n6 quit\n",
        "1 aim -3.14159274 0.300000012\n1 aim 0 1\n",
        "",
    };
    for (const char* text : texts) {
        const ScriptParseResult first = parseScript(text);
        ASSERT_TRUE(first.ok) << text << first.error;
        // The written text is not compared with the input text, as the same number can be spelled
        // in several ways. The events must match, and from the first write on the text must stay
        // the same.
        const std::string written = writeScript(first.events);
        const ScriptParseResult again = parseScript(written);
        ASSERT_TRUE(again.ok) << written << again.error;
        ASSERT_EQ(again.events.size(), first.events.size()) << written;
        for (size_t i = 0; i < first.events.size(); ++i) {
            const ScriptEvent& a = first.events[i];
            const ScriptEvent& b = again.events[i];
            EXPECT_EQ(a.frame, b.frame) << written;
            EXPECT_EQ(a.aim, b.aim) << written;
            // Compared with plain equality rather than a float tolerance, because a replay has to
            // get the identical value.
            EXPECT_EQ(a.aimAngle, b.aimAngle) << written;
            EXPECT_EQ(a.aimPower, b.aimPower) << written;
            EXPECT_EQ(a.event.type, b.event.type) << written;
            EXPECT_EQ(a.event.key, b.event.key) << written;
            EXPECT_EQ(a.event.touchId, b.event.touchId) << written;
            EXPECT_EQ(a.event.location, b.event.location) << written;
        }
        EXPECT_EQ(writeScript(again.events), written);
    }
}

// The writer puts a "# " before each header line and a bare "#" for an empty one, so the parser
// skips them all. The press becomes "4 key left", and the release adds no line because that one
// line already stands for both.
TEST(Script, TheWritersHeaderIsCommentsAndAKeysReleaseGoesWithItsPress) {
    ScriptEvent press;
    press.frame = 4;
    press.event.type = T::KeyPressed;
    press.event.key = eng::KeyCode::Left;
    // Copied from the press, so frame and key agree and the pair fits a single key line.
    ScriptEvent release = press;
    release.event.type = T::KeyReleased;
    ScriptEvent resized = press;
    resized.event.type = T::Resized;  // the format has no line for it
    EXPECT_EQ(writeScript({press, release, resized}, "hangets --level 3\n\nsecond"),
              "# hangets --level 3\n#\n# second\n4 key left\n");
}

TEST(Script, OnlyARegularReadableFileIsRead) {
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("hangets-script-" + std::to_string(::getpid()));
    // Clears what an earlier run with the same process id may have left; mkfifo would fail on an
    // existing name.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The stream is a temporary, destroyed at the end of this statement, so the text is flushed
    // and the file closed before it is read.
    std::ofstream(dir / "run.txt") << "1 quit\n";
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    struct Case {
        fs::path path;
        bool ok;
        const char* error;
    };
    // The refused paths that do exist show that the kind of file is checked before reading:
    // /dev/zero, for one, has no end. The missing file reports the system's own text for the
    // error.
    const Case cases[] = {
        {dir / "run.txt", true, ""},
        {dir, false, "it is a directory"},
        {dir / "fifo", false, "it is not a regular file"},  // opening it would wait for a writer
        {"/dev/zero", false, "it is not a regular file"},
        {dir / "missing.txt", false, "No such file or directory"},
    };
    for (const Case& c : cases) {
        std::string text, error;
        EXPECT_EQ(readScriptFile(c.path.string(), text, error), c.ok) << c.path;
        // The whole message is compared here, not just its beginning as for parse errors.
        EXPECT_EQ(error, c.error) << c.path;
        if (c.ok) {
            EXPECT_EQ(text, "1 quit\n");
        }
    }
    fs::remove_all(dir);
}

}  // namespace
