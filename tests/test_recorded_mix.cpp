// What a player hears on a busy level, recorded by SDL's disk audio driver: level 30 with a
// shot every 25 frames (cannon, men saved and dying, the win over the music) for a minute
// of play in four runs at once. No sample of the mix reaches full scale, and the recording
// is not silence (the limiter has something to do and does it).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kSourceDir = HANGETS_SOURCE_DIR;

std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return out;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    const int status = pclose(pipe);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out += "\n(exit status " + std::to_string(status) + ")";
    return out;
}

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The stored plan of level 30 as touches, its shots over and over every 25 frames: a finger
// goes down and up where the drag aims, measured from the launcher, as a player taps.
std::string busyScript(double launcherX, double launcherY, int frames, double screenHeight) {
    std::vector<std::pair<double, double>> shots;  // angle, drag
    std::istringstream plan(readAll(kSourceDir + "/tests/data/plans/level_30.plan"));
    for (std::string line; std::getline(plan, line);) {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        double frame, angle, drag;
        if (words >> frame >> angle >> drag) shots.emplace_back(angle, drag);
    }
    if (shots.empty()) return {};
    // The arrow's two end pieces (a_1, a_3: 32 and 48 px) plus up to 0.3 of the screen's height.
    const double ends = 80, reach = 0.3 * screenHeight;
    std::ostringstream script;
    script.precision(6);
    for (int frame = 30, i = 0; frame < frames; frame += 25, ++i) {
        const auto [angle, drag] = shots[static_cast<size_t>(i) % shots.size()];
        const double power = std::clamp((drag - ends) / 144, 0.3, 1.0), length = power * reach + ends;
        const double x = launcherX + length * std::cos(angle * M_PI / 180),
                     y = launcherY + length * std::sin(angle * M_PI / 180);
        script << frame << " down " << x << " " << y << "\n" << frame << " up " << x << " " << y << "\n";
    }
    return script.str();
}

TEST(RecordedMix, AMinuteOfABusyLevelNeverReachesFullScale) {
    const fs::path dir = fs::temp_directory_path() / ("hangets-mix-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string game =
        std::string("env HANGETS_ASSETS='") + kSourceDir + "/assets' '" + HANGETS_GAME_BINARY + "'";

    // Where the launcher stands, from the headless game's own state.
    const std::string where = run(game + " --headless --size 1280x720 --level 30 --frames 2 --data-dir '" +
                                  (dir / "probe").string() + "' --dump-state '" + (dir / "probe.json").string() + "'");
    const std::string state = readAll(dir / "probe.json");
    const size_t at = state.find("\"launcher\": [");
    ASSERT_NE(at, std::string::npos) << where << state;
    double lx = 0, ly = 0;
    ASSERT_EQ(std::sscanf(state.c_str() + at, "\"launcher\": [%lf, %lf]", &lx, &ly), 2) << state;

    constexpr int kRuns = 4, kFrames = 900;  // 4 x 15 s at 60 frames a second
    std::ofstream(dir / "busy.txt") << busyScript(lx, ly, kFrames, 720);
    // The four runs at once, each recording its own mix (float samples, as the game mixes).
    std::string all;
    for (int r = 0; r < kRuns; ++r) {
        const std::string n = std::to_string(r);
        all += "(env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" +
               (dir / ("mix" + n)).string() + "' HANGETS_SOUND_REPORT=1 ASAN_OPTIONS=detect_leaks=0 " + game +
               " --size 1280x720 --level 30 --seed " + std::to_string(r + 1) + " --frames " + std::to_string(kFrames) +
               " --script '" + (dir / "busy.txt").string() + "' --data-dir '" + (dir / ("data" + n)).string() +
               "' > '" + (dir / ("log" + n)).string() + "' 2>&1; echo \"exit $?\" >> '" + (dir / ("log" + n)).string() +
               "') & ";
    }
    run(all + "wait");

    double seconds = 0;
    for (int r = 0; r < kRuns; ++r) {
        SCOPED_TRACE("run " + std::to_string(r + 1));
        const std::string n = std::to_string(r);
        const std::string log = readAll(dir / ("log" + n));
        ASSERT_NE(log.find("exit 0"), std::string::npos) << log;
        // The report comes only from a float mix through the limiter: the file holds floats.
        ASSERT_NE(log.find("hangets: sound: "), std::string::npos) << log;
        const std::string bytes = readAll(dir / ("mix" + n));
        std::vector<float> mix(bytes.size() / sizeof(float));
        std::copy(bytes.data(), bytes.data() + mix.size() * sizeof(float), reinterpret_cast<char*>(mix.data()));
        ASSERT_GT(mix.size(), 44100u * 2 * 5) << "under 5 s recorded";
        seconds += double(mix.size()) / (44100.0 * 2);
        size_t atFullScale = 0;
        float loudest = 0;
        for (float v : mix) {
            loudest = std::max(loudest, std::fabs(v));
            if (std::fabs(v) >= 1.0f) ++atFullScale;
        }
        EXPECT_EQ(atFullScale, 0u) << log;
        EXPECT_LE(loudest, 0.8913f) << "above -1 dBFS\n" << log;
        EXPECT_GT(loudest, 0.3f) << "the recording is nearly silent\n" << log;
        std::printf("run %d: %.1f s recorded, loudest sample %.3f; %s", r + 1, double(mix.size()) / (44100.0 * 2),
                    double(loudest), log.substr(log.find("hangets: sound: ")).c_str());
    }
    EXPECT_GE(seconds, 55.0);
    fs::remove_all(dir);
}

}  // namespace
