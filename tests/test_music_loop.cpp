// Music that loops without a gap: the encoder's delay and padding read from the MP3's own
// tag and cut off whichever decoder SDL_mixer has, and a player that runs from a track's
// last sample into its first.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "audio/GaplessMp3.h"
#include "audio/MusicPlayer.h"
#include "audio/SdlMixerBackend.h"

namespace {

using eng::FrameRange;
using eng::gaplessRange;
using eng::Mp3Gapless;
using eng::MusicPlayer;
using eng::readMp3Gapless;

const std::string kSounds = std::string(HANGETS_SOURCE_DIR) + "/assets/sounds/";

std::vector<uint8_t> bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The game's two loops as lame wrote them (mono, 44.1 kHz, 48 kbit/s): the counts a
// gapless decoder plays, 30.000 s and 36.923 s.
TEST(GaplessMp3, TheMusicFilesSayHowMuchTheEncoderAdded) {
    struct Case {
        const char* file;
        long samples;
    };
    for (const Case& c : {Case{"level.mp3", 1323000}, Case{"menu.mp3", 1628308}}) {
        SCOPED_TRACE(c.file);
        const std::vector<uint8_t> bytes = bytesOf(kSounds + c.file);
        ASSERT_FALSE(bytes.empty());
        const std::optional<Mp3Gapless> tag = readMp3Gapless(bytes.data(), bytes.size());
        ASSERT_TRUE(tag.has_value());
        EXPECT_EQ(tag->sampleRate, 44100);
        EXPECT_EQ(tag->samplesPerFrame, 1152);
        EXPECT_EQ(tag->delay, 576);  // lame's own
        EXPECT_EQ(tag->samples(), c.samples);
    }
}

TEST(GaplessMp3, NoTagOrADamagedOneMeansNothingToCut) {
    std::vector<uint8_t> level = bytesOf(kSounds + "level.mp3");
    ASSERT_GT(level.size(), 200u);
    const std::vector<uint8_t> wav = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    EXPECT_FALSE(readMp3Gapless(wav.data(), wav.size()));
    EXPECT_FALSE(readMp3Gapless(level.data(), 30));  // cut inside the tag
    std::vector<uint8_t> renamed = level;
    renamed[21] = 'X', renamed[22] = 'X';  // the "Xing" of this mono MPEG-1 file
    EXPECT_FALSE(readMp3Gapless(renamed.data(), renamed.size()));
    // An ID3v2 tag in front is stepped over.
    std::vector<uint8_t> tagged = {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 5, 1, 2, 3, 4, 5};
    tagged.insert(tagged.end(), level.begin(), level.end());
    const auto tag = readMp3Gapless(tagged.data(), tagged.size());
    ASSERT_TRUE(tag.has_value());
    EXPECT_EQ(tag->samples(), 1323000);
}

// What each kind of decoder gives for the level loop (1150 audio frames after the tag
// frame, 576 samples of delay, 1224 of padding), and where the track lies in it.
TEST(GaplessMp3, TheTrackIsFoundInWhatEveryDecoderGives) {
    Mp3Gapless tag;
    tag.sampleRate = 44100, tag.samplesPerFrame = 1152, tag.audioFrames = 1150, tag.delay = 576, tag.padding = 1224;
    struct Case {
        const char* decoder;
        size_t decoded;
        int rate;
        size_t first, count;
    };
    const Case cases[] = {
        {"trimmed (mpg123)", 1323000, 44100, 0, 1323000},
        {"the whole stream", 1150 * 1152, 44100, 1105, 1323000},
        {"the tag frame too (dr_mp3)", 1151 * 1152, 44100, 2257, 1323000},
        {"the tag frame too, resampled to 48 kHz", 1443213, 48000, 2457, 1440000},
        {"trimmed, resampled a frame short", 1439999, 48000, 0, 1439999},
        {"something else: kept whole", 1000000, 44100, 0, 1000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.decoder);
        const FrameRange r = gaplessRange(tag, c.decoded, c.rate);
        EXPECT_EQ(r.first, c.first);
        EXPECT_EQ(r.count, c.count);
    }
    const FrameRange none = gaplessRange(std::nullopt, 12345, 44100);
    EXPECT_EQ(none.first, 0u);
    EXPECT_EQ(none.count, 12345u);
}

// A looping track comes out as the track over and over, sample for sample, across blocks
// of any size; one that does not loop ends in silence and stops counting as playing.
TEST(MusicPlayer, ALoopRunsFromItsLastSampleIntoItsFirst) {
    auto track = std::make_shared<std::vector<float>>(1000);
    std::iota(track->begin(), track->end(), 1.0f);
    MusicPlayer player;
    player.start(track, true);
    std::vector<float> out;
    for (int block : {333, 512, 1024, 7, 2000, 124}) {
        std::vector<float> b(static_cast<size_t>(block) * 2, -1.0f);
        player.mix(b.data(), block, 2);
        out.insert(out.end(), b.begin(), b.end());
    }
    for (size_t f = 0; f < out.size() / 2; ++f) {
        ASSERT_EQ(out[2 * f], (*track)[f % 1000]) << "frame " << f;
        ASSERT_EQ(out[2 * f + 1], out[2 * f]) << "frame " << f;
    }
    EXPECT_TRUE(player.playing());

    player.pause();
    std::vector<float> quiet(64, -1.0f);
    player.mix(quiet.data(), 32, 2);
    for (float v : quiet) EXPECT_EQ(v, 0.0f);
    EXPECT_TRUE(player.playing());  // paused counts
    player.resume();
    player.mix(quiet.data(), 1, 1);
    EXPECT_EQ(quiet[0], (*track)[4000 % 1000]);  // on from where it paused

    player.start(track, false);
    std::vector<float> once(1200, -1.0f);
    player.mix(once.data(), 1200, 1);
    EXPECT_EQ(once[999], 1000.0f);
    EXPECT_EQ(once[1000], 0.0f);
    EXPECT_EQ(once[1199], 0.0f);
    EXPECT_FALSE(player.playing());
    player.stop();
    EXPECT_FALSE(player.playing());
}

// The real files through this machine's SDL_mixer: each loop is exactly what was encoded.
TEST(MusicPlayer, TheGameLoopsDecodeToExactlyWhatWasEncoded) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    eng::SdlMixerBackend audio;
    ASSERT_FALSE(audio.isSilent());
    for (const char* file : {"level.mp3", "menu.mp3"}) {
        SCOPED_TRACE(file);
        const std::vector<uint8_t> bytes = bytesOf(kSounds + file);
        const auto tag = readMp3Gapless(bytes.data(), bytes.size());
        ASSERT_TRUE(tag.has_value());
        audio.preloadMusic(kSounds + file);
        EXPECT_EQ(audio.musicFrames(kSounds + file), static_cast<size_t>(tag->samples()));
    }
    audio.playMusic(kSounds + "level.mp3", true);
    EXPECT_TRUE(audio.isMusicPlaying());
    audio.stopMusic(true);
    EXPECT_FALSE(audio.isMusicPlaying());
    EXPECT_EQ(audio.musicFrames(kSounds + "level.mp3"), 0u);
}

}  // namespace
