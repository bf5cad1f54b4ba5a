/*
 * Checks the game's sound in two layers. The first group drives the shared AudioEngine over a
 * RecordingBackend, so what reaches the backend (full paths, ids, loop flags, music state) can be
 * compared call by call without sound. The second group runs SdlMixerBackend itself on SDL's dummy
 * driver with generated silent WAV files, where ids, channels, merging of equal sounds and error
 * messages depend on real mixing and real time. Both groups work in a temp folder. The engine, the
 * search paths and the environment variables belong to the whole process, so each fixture prepares
 * them before a test and resets them afterwards.
 */
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioEngine.h"
#include "audio/RecordingBackend.h"
#include "audio/SdlMixerBackend.h"
#include "platform/FileUtils.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using eng::AudioEngine;
using eng::FileUtils;
using eng::RecordingBackend;
using eng::SdlMixerBackend;

namespace {

// Counts newline characters, so a last line without one is not counted. The tests use it to count
// messages, each of which must end its line.
int lineCount(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }
// The search goes on one character after each hit, so overlapping hits count too: "aa" occurs
// twice in "aaa".
int occurrences(const std::string& s, const std::string& what) {
    int n = 0;
    for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
    return n;
}

// Makes the parent folders first, because an ofstream does not create them. The stream is a
// temporary: it is flushed and closed at the end of its statement, so the file is complete when
// the function returns.
void writeBytes(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// 16-bit mono PCM WAV of silence.
std::string silentWav(int milliseconds) {
    // 5 ms gives 22050 * 5 / 1000 = 110 samples and 220 data bytes; 2000 ms gives 44100 samples
    // and 88200 bytes. The product is taken in 32 bits before the division, so lengths beyond
    // about 194 seconds would wrap.
    const uint32_t rate = 22050, samples = rate * milliseconds / 1000, dataBytes = samples * 2;
    std::string w;
    // WAV numbers are little-endian. Shifting writes the low byte first whatever the machine's own
    // byte order: 22050 is 0x5622 and goes out as 22 56 00 00.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) w += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    auto u16 = [&](uint16_t v) {
        w += static_cast<char>(v & 0xFF);
        w += static_cast<char>(v >> 8);
    };
    w += "RIFF";
    // The RIFF size leaves out its own 8-byte header: 4 bytes of "WAVE", 8 + 16 for the format
    // chunk and 8 for the data chunk's header make 36. The 5 ms file stores 256 here and is 264
    // bytes long.
    u32(36 + dataBytes);
    w += "WAVE";
    w += "fmt ";
    // The format chunk: 16 bytes long, PCM (1), one channel, the sample rate, bytes per second
    // (rate * 2), bytes per sample frame (2) and bits per sample (16). These must agree with the
    // two bytes per sample used for dataBytes.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    w += "data";
    u32(dataBytes);
    w.append(dataBytes, '\0');
    return w;
}

// AudioEngine over a RecordingBackend, with the temp folder as the only search path.
class AudioEngineTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here before dir_ is used.
        if (HasFatalFailure()) return;  // no folder to work in
        savedPaths_ = FileUtils::instance().searchPaths();
        FileUtils::instance().clearSearchPaths();
        FileUtils::instance().addSearchPath(dir_);
        // The content does not matter: the recorder decodes nothing, and the engine only has to
        // find the names.
        writeBytes(dir_ + "/sounds/button.mp3", "not really mp3");
        writeBytes(dir_ + "/music/theme.mp3", "not really mp3");
        auto rec = std::make_unique<RecordingBackend>();
        // The plain pointer is taken before the move empties rec. The engine owns the recorder
        // from then on, so rec_ is good only until the backend is replaced.
        rec_ = rec.get();
        AudioEngine::instance().setBackend(std::move(rec));
    }
    void TearDown() override {
        AudioEngine::instance().setBackend(nullptr);
        FileUtils::instance().clearSearchPaths();
        // The paths go back in their saved order, since FileUtils is shared with the tests that
        // run later.
        for (const auto& p : savedPaths_) FileUtils::instance().addSearchPath(p);
        TempDirTest::TearDown();
    }
    RecordingBackend* rec_ = nullptr;
    std::vector<std::string> savedPaths_;
};

TEST_F(AudioEngineTest, EffectsResolveNamesAndGetIncreasingIds) {
    AudioEngine& audio = AudioEngine::instance();
    const std::string full = dir_ + "/sounds/button.mp3";
    unsigned a = audio.playEffect("sounds/button.mp3");
    unsigned b = audio.playEffect("sounds/button.mp3", true, 1.5f, -0.25f, 0.5f);
    // Ids start at 1 because SetUp installs a new recorder for each test; 0 is kept for "nothing
    // was played".
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 2u);
    audio.stopEffect(a);
    audio.preloadEffect("sounds/button.mp3");
    audio.pauseAllEffects();
    audio.resumeAllEffects();
    audio.stopAllEffects();

    const auto& calls = rec_->calls();
    // Two plays, one stop, one preload, then pause, resume and stop for all effects: seven calls,
    // recorded in the order they were made.
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_EQ(calls[0].op, "playEffect");
    EXPECT_EQ(calls[0].path, full);
    EXPECT_FALSE(calls[0].loop);
    EXPECT_EQ(calls[1].path, full);
    EXPECT_TRUE(calls[1].loop);
    EXPECT_EQ(calls[1].id, b);
    EXPECT_FLOAT_EQ(calls[1].pitch, 1.5f);
    EXPECT_FLOAT_EQ(calls[1].pan, -0.25f);
    EXPECT_FLOAT_EQ(calls[1].gain, 0.5f);
    EXPECT_EQ(calls[2].op, "stopEffect");
    EXPECT_EQ(calls[2].id, a);
    EXPECT_EQ(calls[3].op, "preloadEffect");
    EXPECT_EQ(calls[3].path, full);
    EXPECT_EQ(calls[4].op, "pauseAllEffects");
    EXPECT_EQ(calls[5].op, "resumeAllEffects");
    EXPECT_EQ(calls[6].op, "stopAllEffects");
    // countOf is content with a part of the path: "button.mp3" matches the recorded full path, and
    // an empty string matches both plays.
    EXPECT_EQ(rec_->countOf("playEffect", "button.mp3"), 2);
    EXPECT_EQ(rec_->countOf("playEffect", "theme.mp3"), 0);
    EXPECT_EQ(rec_->countOf("playEffect", ""), 2);

    rec_->clear();
    EXPECT_TRUE(rec_->calls().empty());
    // clear() forgets the calls but not the id counter, so the third sound gets 3, not 1.
    EXPECT_EQ(audio.playEffect("sounds/button.mp3"), 3u);  // ids keep increasing
}

TEST_F(AudioEngineTest, MusicStateFollowsTheCalls) {
    AudioEngine& audio = AudioEngine::instance();
    const std::string full = dir_ + "/music/theme.mp3";
    EXPECT_EQ(rec_->currentMusic(), "");
    audio.preloadBackgroundMusic("music/theme.mp3");
    audio.playBackgroundMusic("music/theme.mp3", true);
    EXPECT_EQ(rec_->currentMusic(), full);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.pauseBackgroundMusic();
    EXPECT_TRUE(rec_->musicPaused());
    // Pausing keeps the tune current; only stopping empties the name.
    EXPECT_EQ(rec_->currentMusic(), full);
    audio.resumeBackgroundMusic();
    EXPECT_FALSE(rec_->musicPaused());
    audio.stopBackgroundMusic(true);
    EXPECT_EQ(rec_->currentMusic(), "");
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());

    const auto& calls = rec_->calls();
    // Preload, play, pause, resume and stop make five. Asking whether music is playing is not
    // recorded, so stopMusic is at index 4.
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].op, "preloadMusic");
    EXPECT_EQ(calls[1].op, "playMusic");
    EXPECT_TRUE(calls[1].loop);
    EXPECT_EQ(calls[1].path, full);
    EXPECT_EQ(calls[4].op, "stopMusic");
    EXPECT_TRUE(calls[4].releaseData);
    EXPECT_EQ(rec_->countOf("playMusic", "music/theme.mp3"), 1);
}

TEST_F(AudioEngineTest, MissingNamesPlayNothingAndAreReportedOnceEach) {
    AudioEngine& audio = AudioEngine::instance();
    audio.playBackgroundMusic("music/theme.mp3", true);
    // Forgets the calls but leaves the theme playing, which the check of currentMusic below relies
    // on.
    rec_->clear();

    testing::internal::CaptureStderr();
    EXPECT_EQ(audio.playEffect("sounds/missing-a.wav"), 0u);
    EXPECT_EQ(audio.playEffect("sounds/missing-a.wav", true), 0u);
    audio.preloadEffect("sounds/missing-a.wav");
    audio.preloadBackgroundMusic("music/missing-b.mp3");
    audio.playBackgroundMusic("music/missing-b.mp3", true);
    std::string err = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(rec_->calls().empty());
    EXPECT_EQ(rec_->currentMusic(), dir_ + "/music/theme.mp3");  // the old music plays on
    // Five requests name two missing files, so two lines: the reports go by name, and playing and
    // preloading share them.
    EXPECT_EQ(lineCount(err), 2) << err;
    EXPECT_EQ(occurrences(err, "cannot find 'sounds/missing-a.wav' (searched: " + dir_ + "/"), 1) << err;
    EXPECT_EQ(occurrences(err, "cannot find 'music/missing-b.mp3'"), 1) << err;
}

// The browser page fetches its tunes after the start: a tune asked for before its file has
// come is kept, not reported, and starts when the file comes, unless the game moved on.
TEST_F(AudioEngineTest, ATuneAskedForBeforeItsFileCameStartsWhenItComes) {
    AudioEngine& audio = AudioEngine::instance();
    const std::string late = dir_ + "/music/late.mp3";
    struct Case {
        const char* name;
        std::function<void(AudioEngine&)> meanwhile;  // after the ask, before the file comes
        std::string playing;                          // what plays once it has come
        bool paused;
    };
    // A stop or another tune cancels the waiting one. A pause does not: the tune is handed to the
    // backend when its file comes, but stays paused.
    const Case cases[] = {
        {"nothing else happens", [](AudioEngine&) {}, late, false},
        {"the music is stopped", [](AudioEngine& a) { a.stopBackgroundMusic(true); }, "", false},
        {"another tune is asked for", [](AudioEngine& a) { a.playBackgroundMusic("music/theme.mp3", true); },
         dir_ + "/music/theme.mp3", false},
        {"the program is in the background", [](AudioEngine& a) { a.pauseBackgroundMusic(); }, late, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case must start alike: the file written by the case before is removed, its music
        // stopped and a pause lifted. The recorder is cleared last so that these calls are not
        // counted.
        fs::remove(late);
        audio.stopBackgroundMusic(true);
        audio.resumeBackgroundMusic();
        audio.expectLater("music/late.mp3");
        rec_->clear();
        testing::internal::CaptureStderr();
        audio.playBackgroundMusic("music/late.mp3", true);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // expected, so not missing
        // The backend hears nothing yet; the engine itself remembers the tune, under the name it
        // was asked for and not a full path.
        EXPECT_EQ(rec_->countOf("playMusic", ""), 0);
        EXPECT_EQ(audio.pendingMusic(), "music/late.mp3");
        c.meanwhile(audio);
        writeBytes(late, "not really mp3");
        audio.fileArrived("music/late.mp3");
        EXPECT_EQ(rec_->currentMusic(), c.playing);
        EXPECT_EQ(rec_->musicPaused(), c.paused);
        EXPECT_EQ(audio.pendingMusic(), "");
        if (!c.playing.empty()) {
            ASSERT_FALSE(rec_->calls().empty());
            // The loop flag has to survive the wait. In the case with another tune, the looping
            // call found here is that tune's own.
            EXPECT_TRUE(std::find_if(rec_->calls().begin(), rec_->calls().end(), [](const eng::AudioCall& call) {
                            return call.op == "playMusic" && call.loop;
                        }) != rec_->calls().end());
        }
    }
    // The last case left the music paused.
    audio.resumeBackgroundMusic();

    // Once come, a file is like any other; a name never expected is reported as before.
    rec_->clear();
    audio.playBackgroundMusic("music/late.mp3", false);
    EXPECT_EQ(rec_->currentMusic(), late);
    testing::internal::CaptureStderr();
    fs::remove(late);
    // The arrival ended the waiting for this name, so with the file gone again the request is
    // reported and nothing is left pending.
    audio.playBackgroundMusic("music/late.mp3", true);
    EXPECT_EQ(occurrences(testing::internal::GetCapturedStderr(), "cannot find 'music/late.mp3'"), 1);
    EXPECT_EQ(audio.pendingMusic(), "");
}

TEST_F(AudioEngineTest, RecordingBackendIsMadeWhenNoneIsSet) {
    // The fixture's recorder goes with this call, so rec_ is cleared too. The engine makes a new
    // recorder when backend() is next asked for, and its ids start at 1 again.
    AudioEngine::instance().setBackend(nullptr);
    rec_ = nullptr;
    auto* rec = dynamic_cast<RecordingBackend*>(&AudioEngine::instance().backend());
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(AudioEngine::instance().playEffect("sounds/button.mp3"), 1u);
    EXPECT_EQ(rec->countOf("playEffect", "sounds/button.mp3"), 1);
}

// SDL_mixer on SDL's dummy driver: real mixing, no sound card.
class SdlMixerAudio : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        if (HasFatalFailure()) return;  // no folder to work in
        // SDL reads the driver's name when audio is opened, so this must come before a test
        // constructs its backend. The last argument overwrites a value already set.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        shortWav_ = dir_ + "/short.wav";
        longWav_ = dir_ + "/long.wav";
        // The short file ends by itself during a test; the long one outlasts the checks made on
        // it.
        writeBytes(shortWav_, silentWav(5));
        writeBytes(longWav_, silentWav(2000));
    }
    void TearDown() override {
        // Two tests choose another driver; the setting would otherwise stay for the rest of the
        // process.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        TempDirTest::TearDown();
    }
    std::string shortWav_, longWav_;
};

TEST_F(SdlMixerAudio, EffectsGetDistinctIdsAndStopByThem) {
    SdlMixerBackend audio;
    ASSERT_FALSE(audio.isSilent());
    unsigned a = audio.playEffect(longWav_, true, 1, 0, 1);
    unsigned b = audio.playEffect(longWav_, false, 1.2f, -0.5f, 0.5f);
    // Full pan and zero gain: a sound that cannot be heard still holds its channel and counts as
    // playing.
    unsigned c = audio.playEffect(longWav_, true, 1, 1, 0);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    ASSERT_NE(c, 0u);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_TRUE(audio.isEffectPlaying(a));
    EXPECT_TRUE(audio.isEffectPlaying(b));

    audio.stopEffect(b);
    EXPECT_FALSE(audio.isEffectPlaying(b));
    EXPECT_TRUE(audio.isEffectPlaying(a));
    EXPECT_TRUE(audio.isEffectPlaying(c));

    audio.pauseAllEffects();
    EXPECT_TRUE(audio.isEffectPlaying(a));  // paused, not gone
    audio.resumeAllEffects();
    audio.stopAllEffects();
    EXPECT_FALSE(audio.isEffectPlaying(a));
    EXPECT_FALSE(audio.isEffectPlaying(c));
    // 0 is what a failed play returns and 12345 was never given out; callers may pass either, and
    // stopping must simply do nothing.
    audio.stopEffect(0);
    audio.stopEffect(12345);
}

TEST_F(SdlMixerAudio, StaleIdDoesNotStopANewerSoundOnTheSameChannel) {
    SdlMixerBackend audio;
    ASSERT_FALSE(audio.isSilent());
    // Stopped by id: the next sound takes the freed channel.
    unsigned old = audio.playEffect(longWav_, true, 1, 0, 1);
    audio.stopEffect(old);
    unsigned newer = audio.playEffect(longWav_, true, 1, 0, 1);
    ASSERT_NE(newer, 0u);
    // An id stands for one start of a sound, not for a channel. Were it the channel's number, old
    // and newer would be equal here and this call would silence the newer sound.
    audio.stopEffect(old);
    EXPECT_TRUE(audio.isEffectPlaying(newer));
    audio.stopAllEffects();

    // Ended by itself: same.
    unsigned shortId = audio.playEffect(shortWav_, false, 1, 0, 1);
    ASSERT_NE(shortId, 0u);
    // The sound ends in the mixer's own time, so the test polls: at most 400 waits of 5 ms, or 2
    // seconds, leaving as soon as it has ended.
    for (int i = 0; i < 400 && audio.isEffectPlaying(shortId); ++i) SDL_Delay(5);
    ASSERT_FALSE(audio.isEffectPlaying(shortId)) << "a 5 ms sound should end within 2 s";
    unsigned next = audio.playEffect(longWav_, true, 1, 0, 1);
    audio.stopEffect(shortId);
    EXPECT_TRUE(audio.isEffectPlaying(next));
}

TEST_F(SdlMixerAudio, EveryChannelBusyDropsTheSoundWithoutStealing) {
    SdlMixerBackend audio;
    ASSERT_FALSE(audio.isSilent());
    std::vector<unsigned> ids;
    // The sounds loop for two reasons: none ends while the channels fill up, and equal loops are
    // not merged, so each start takes a channel of its own.
    for (int i = 0; i < SdlMixerBackend::kChannels; ++i) ids.push_back(audio.playEffect(longWav_, true, 1, 0, 1));
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 0u), 0);
    // One more gets 0, and the loop below shows that no older sound was stopped to make room.
    EXPECT_EQ(audio.playEffect(longWav_, true, 1, 0, 1), 0u);
    for (unsigned id : ids) EXPECT_TRUE(audio.isEffectPlaying(id));
}

// Eight men dying in one frame start the same sound eight times: heard once, not eight times
// as loud. Started again a moment later it plays anew; loops are never merged.
TEST_F(SdlMixerAudio, TheSameSoundStartedTogetherPlaysOnce) {
    SdlMixerBackend audio;
    ASSERT_FALSE(audio.isSilent());
    const unsigned first = audio.playEffect(longWav_, false, 1, 0, 1);
    ASSERT_NE(first, 0u);
    // With the first start this makes eight; each repeat returns the id of the sound already
    // playing, so the caller can still stop it.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(audio.playEffect(longWav_, false, 1, 0, 1), first);
    const unsigned other = audio.playEffect(shortWav_, false, 1, 0, 1);
    EXPECT_NE(other, 0u);
    EXPECT_NE(other, first);
    const unsigned looped = audio.playEffect(longWav_, true, 1, 0, 1);
    EXPECT_NE(looped, first);
    EXPECT_NE(audio.playEffect(longWav_, true, 1, 0, 1), looped);

    // Waits past the time in which equal starts are merged, with 20 ms to spare. The first sound
    // must still be playing afterwards, so kSameStartMs has to stay well below the file's 2000 ms.
    SDL_Delay(SdlMixerBackend::kSameStartMs + 20);
    const unsigned later = audio.playEffect(longWav_, false, 1, 0, 1);
    EXPECT_NE(later, first);
    EXPECT_TRUE(audio.isEffectPlaying(first));
    EXPECT_TRUE(audio.isEffectPlaying(later));
    // Stopped, the sound is started afresh at once.
    audio.stopEffect(later);
    // The start of later is only moments old, yet a new id is expected: merging with a stopped
    // sound would leave nothing to hear.
    const unsigned again = audio.playEffect(longWav_, false, 1, 0, 1);
    EXPECT_NE(again, later);
    EXPECT_TRUE(audio.isEffectPlaying(again));
}

TEST_F(SdlMixerAudio, MusicPlaysPausesAndStops) {
    SdlMixerBackend audio;
    ASSERT_FALSE(audio.isSilent());
    EXPECT_FALSE(audio.isMusicPlaying());
    audio.preloadMusic(longWav_);
    audio.playMusic(longWav_, true);
    EXPECT_TRUE(audio.isMusicPlaying());
    audio.pauseMusic();
    // Paused music still counts as playing, as paused effects do; only stopping ends it.
    EXPECT_TRUE(audio.isMusicPlaying());
    audio.resumeMusic();
    audio.stopMusic(true);
    EXPECT_FALSE(audio.isMusicPlaying());
    // Released data is loaded again on demand.
    audio.playMusic(longWav_, false);
    EXPECT_TRUE(audio.isMusicPlaying());
    audio.stopMusic(false);
    EXPECT_FALSE(audio.isMusicPlaying());
}

TEST_F(SdlMixerAudio, UnloadableFilesAreReportedOncePerPath) {
    const std::string missing = dir_ + "/missing.wav";
    const std::string broken = dir_ + "/broken.wav";
    writeBytes(broken, "RIFF this is not a wave file at all");
    SdlMixerBackend audio;
    ASSERT_FALSE(audio.isSilent());

    testing::internal::CaptureStderr();
    // The second round repeats every failure. Eight calls on three bad paths must give three
    // lines, with playEffect and preloadEffect sharing the one for the missing sound.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(audio.playEffect(missing, false, 1, 0, 1), 0u);
        EXPECT_EQ(audio.playEffect(broken, true, 1, 0, 1), 0u);
        audio.preloadEffect(missing);
        audio.playMusic(dir_ + "/missing-music.ogg", true);
    }
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(audio.isMusicPlaying());
    EXPECT_EQ(lineCount(err), 3) << err;
    EXPECT_EQ(occurrences(err, "cannot load sound '" + missing + "'"), 1) << err;
    EXPECT_EQ(occurrences(err, "cannot load sound '" + broken + "'"), 1) << err;
    EXPECT_EQ(occurrences(err, "cannot load music '" + dir_ + "/missing-music.ogg'"), 1) << err;

    // Still fine for good files afterwards.
    EXPECT_NE(audio.playEffect(longWav_, false, 1, 0, 1), 0u);
}

TEST_F(SdlMixerAudio, NoSoundDeviceRunsSilentWithOneMessage) {
    setenv("SDL_AUDIODRIVER", "nonexistent_driver", 1);
    testing::internal::CaptureStderr();
    {
        // The inner block ends the backend's life before the capture does, so a message from its
        // destructor would be counted as well.
        SdlMixerBackend audio;
        EXPECT_TRUE(audio.isSilent());
        // Without a device every call must still be accepted: effects return 0 and music never
        // counts as playing, so the game needs no special case.
        EXPECT_EQ(audio.playEffect(longWav_, true, 1, 0, 1), 0u);
        audio.preloadEffect(longWav_);
        audio.stopEffect(1);
        audio.pauseAllEffects();
        audio.resumeAllEffects();
        audio.stopAllEffects();
        audio.playMusic(longWav_, true);
        EXPECT_FALSE(audio.isMusicPlaying());
        audio.pauseMusic();
        audio.resumeMusic();
        audio.stopMusic(true);
    }
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lineCount(err), 1) << err;
    // rfind with position 0 looks only at the start of the text, so this means "begins with". The
    // reason between the brackets comes from the system and is not compared.
    EXPECT_EQ(err.rfind("hangets: no sound device (", 0), 0u) << err;
    EXPECT_NE(err.find("); running silent\n"), std::string::npos) << err;
}

// alsa-lib prints its own lines while SDL asks it for a card that is not there; only ours may show.
TEST_F(SdlMixerAudio, WithoutASoundCardAlsaPrintsNothingAndWeSayItOnce) {
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    const char* card = getenv("ALSA_CARD");
    // Copied before setenv, which may invalidate the pointer getenv returned. Afterwards card only
    // tells whether the variable was set at all, so that it can be unset again and not left empty.
    const std::string savedCard = card ? card : "";
    setenv("ALSA_CARD", "hangets-no-such-card", 1);
    testing::internal::CaptureStderr();
    bool silent = false;
    {
        SdlMixerBackend audio;
        silent = audio.isSilent();
    }
    std::string err = testing::internal::GetCapturedStderr();
    if (card)
        setenv("ALSA_CARD", savedCard.c_str(), 1);
    else
        unsetenv("ALSA_CARD");
    // GTEST_SKIP returns from the test, so ALSA_CARD is put back before it.
    if (!silent) GTEST_SKIP() << "this machine's ALSA found a device all the same";
    EXPECT_EQ(err.find("ALSA lib"), std::string::npos) << err;
    EXPECT_EQ(lineCount(err), 1) << err;
    EXPECT_EQ(err.rfind("hangets: no sound device (", 0), 0u) << err;
}

}  // namespace
