#include <climits>
#include <random>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "KrAppSettings.h"
#include "KrPlayerInfo.h"
#include "KrValueStore.h"
#include "storage/UserDefault.h"
#include "support/HeadlessTest.h"

namespace {

using Store = adf::asdfefdfeadfe;

// Name the progress is stored under. It has to match the one KrPlayerInfo uses, or storeIndex
// would write where init() does not look.
const char kName[] = "bdfom1b5k0cu0ugfo5";

// Builds the key of a raw entry: the checksum of the text, in decimal. The seed separates the two
// kinds, P with the bare name for the count and Q with the name plus a number, from 0 up, for the
// words.
std::string crcText(uint32_t seed, const std::string& data) {
    return std::to_string(Store::crc32Continue(static_cast<int>(seed), data.c_str(), static_cast<int>(data.size())));
}

class PlayerInfoTest : public HeadlessTest {
protected:
    // The instance is dropped after the base set-up, so the first instance() call of a test builds
    // its object in that test's own environment.
    void SetUp() override {
        HeadlessTest::SetUp();
        KrPlayerInfo::releaseInstance();
    }
    void TearDown() override {
        // Reverse order of SetUp: the progress object goes while the base environment still
        // stands.
        KrPlayerInfo::releaseInstance();
        HeadlessTest::TearDown();
    }

    // Progress as an earlier run left it (written over whatever is there, as no copy of the
    // game writes it: they keep the further progress).
    static void storeIndex(int index) {
        eng::UserDefault::instance().setStoreMerge(kName, nullptr);
        Store s;
        s.asdfefijflr(index);
        s.alsdfefjfr(kName, true);
    }
    // What the store holds now, read by an object of its own.
    static int storedIndex() {
        Store s;
        s.asdfefijflr(-100);
        s.arlsdfefjfr(kName);
        int v = 0;
        s.alsdfefjfr(v, nullptr);
        return v;
    }
    // A new run of the program: the store re-read from disk and a new progress object.
    static KrPlayerInfo* restart() {
        eng::UserDefault& store = eng::UserDefault::instance();
        store.setFilePath(store.filePath());
        KrPlayerInfo::releaseInstance();
        KrPlayerInfo::instance()->init();
        return KrPlayerInfo::instance();
    }
    // Two copies of the game on one store, each a process of its own as two windows are: B
    // starts (loads the store) and waits on the main menu while A plays, then B acts. B's
    // exit status says whether all it saved is in the file.
    void twoCopies(const std::function<void()>& copyA, const std::function<void()>& copyB) {
        int ready[2], go[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(go), 0);
        const pid_t b = ::fork();
        ASSERT_GE(b, 0);
        if (b == 0) {
            restart();
            KrAppSettings::instance()->init();
            char c = 1;
            if (::write(ready[1], &c, 1) != 1 || ::read(go[0], &c, 1) != 1) ::_exit(90);
            copyB();
            ::_exit(eng::UserDefault::instance().hasUnsavedChanges() ? 91 : 0);
        }
        char c = 0;
        ASSERT_EQ(::read(ready[0], &c, 1), 1);
        copyA();
        ASSERT_EQ(::write(go[1], &c, 1), 1);
        int status = 0;
        ASSERT_EQ(::waitpid(b, &status, 0), b);
        for (int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }

    static std::vector<std::string> rawEntries() {
        eng::UserDefault& store = eng::UserDefault::instance();
        std::vector<std::string> out{store.getString(crcText(Store::P, kName), "")};
        for (int i = 0; i < 4; ++i) out.push_back(store.getString(crcText(Store::Q, kName + std::to_string(i)), ""));
        return out;
    }
};

TEST_F(PlayerInfoTest, BestScoresAreKeptPerLevelWrittenAtOnceBesideTheProgress) {
    KrPlayerInfo* info = KrPlayerInfo::instance();
    info->init();
    EXPECT_EQ(info->bestScore(4), -1);  // never completed
    // A lower score leaves the best alone, as 900 does after 1500. Index 0 with score 0 shows that
    // a completed level scoring nothing differs from -1, never completed.
    const struct {
        int index, score, best;
    } steps[] = {{4, 1500, 1500}, {4, 900, 1500}, {4, 3600, 3600}, {0, 0, 0}, {29, 4000, 4000}};
    for (const auto& s : steps) {
        info->recordScore(s.index, s.score);
        EXPECT_EQ(info->bestScore(s.index), s.best) << s.index << " " << s.score;
    }
    info->recordScore(30, 100);  // no such level
    info->recordScore(-1, 100);
    // Keys count levels from 1, so index 4 is kept as bestScore5, and the refused indices 30 and
    // -1 would have landed in bestScore31 and bestScore0.
    EXPECT_FALSE(eng::UserDefault::instance().hasKey("bestScore31"));
    EXPECT_FALSE(eng::UserDefault::instance().hasKey("bestScore0"));

    // On disk already, under keys of their own; the progress is untouched.
    EXPECT_EQ(storedIndex(), 2);
    info = restart();
    EXPECT_EQ(info->bestScore(4), 3600);
    EXPECT_EQ(info->bestScore(0), 0);
    EXPECT_EQ(info->bestScore(29), 4000);
    EXPECT_EQ(info->bestScore(1), -1);
    EXPECT_EQ(eng::UserDefault::instance().getInt("bestScore5", -7), 3600);
    EXPECT_EQ(info->lastLevelIndex(), 2);  // scores open nothing

    // A doctored negative best counts as 0 and is beaten by any score.
    eng::UserDefault::instance().setInt("bestScore2", -50);
    // The entry was changed behind the object's back and the answer follows at once, so the best
    // must come from the store, not from a copy taken in init().
    EXPECT_EQ(info->bestScore(1), 0);
    info->recordScore(1, 10);
    EXPECT_EQ(info->bestScore(1), 10);
}

// Copy B waits on the main menu while copy A wins level 3 (level 4 opens, best score 5610),
// then B toggles the sound: B saves only its sound switch, onto A's progress.
TEST_F(PlayerInfoTest, ASecondCopyNeverUndoesProgress) {
    storeIndex(2);
    KrPlayerInfo* a = restart();
    twoCopies(
        [&] {
            a->onLevelComplete(2);
            a->recordScore(2, 5610);
        },
        [] { KrAppSettings::instance()->setSoundEnabled(false); });
    KrPlayerInfo* info = restart();
    EXPECT_EQ(info->lastLevelIndex(), 3);
    EXPECT_EQ(info->bestScore(2), 5610);
    EXPECT_FALSE(eng::UserDefault::instance().getBool("soundEnabled", true));
}

// Both copies make progress: B, which last read the store before A got further, wins a level
// that A has won since, with a lower score. Progress and best scores keep the larger
// value; B's own new best on another level is kept beside A's.
TEST_F(PlayerInfoTest, CopiesPlayingAtOnceKeepTheFurthestProgressAndEveryBestScore) {
    storeIndex(2);
    KrPlayerInfo* a = restart();
    twoCopies(
        [&] {
            for (int level = 2; level <= 5; ++level) {
                a->onLevelComplete(level);
                a->recordScore(level, 5000 + level);
            }
        },
        [] {
            KrPlayerInfo* b = KrPlayerInfo::instance();
            {
                eng::UserDefault::FlushBatch oneSave;  // as the game records a won level
                b->onLevelComplete(2);                 // B still thinks level 4 is locked
                b->recordScore(2, 4000);               // B's first best there, below A's 5002
            }
            b->recordScore(0, 3000);  // a level A did not play
            // B's first save brought A's progress in: B sees it at once.
            if (b->lastLevelIndex() != 6) ::_exit(92);
            b->onLevelUnlocked();
        });
    KrPlayerInfo* info = restart();
    EXPECT_EQ(info->lastLevelIndex(), 7);
    EXPECT_EQ(info->bestScore(2), 5002);
    EXPECT_EQ(info->bestScore(5), 5005);
    EXPECT_EQ(info->bestScore(0), 3000);
}

// The hint's mark on a level: shown while every win came with the hint shown; one win
// without it takes it away for good. A win before the mark was kept (a best score and no
// mark entry) counts as one without the hint.
TEST_F(PlayerInfoTest, TheHintMarkStaysOnlyWhileEveryWinUsedTheHint) {
    struct Case {
        const char* name;
        bool oldWin;             // the level was won by a build that kept no mark
        std::vector<bool> wins;  // the hint shown in each win, in order
        bool marked;
    };
    const Case cases[] = {
        {"first win with the hint", false, {true}, true},
        {"first win without", false, {false}, false},
        {"with, then with again", false, {true, true}, true},
        {"with, then without", false, {true, false}, false},
        {"without, then with", false, {false, true}, false},
        {"with, without, with", false, {true, false, true}, false},
        {"an old store's win, then with", true, {true}, false},
        {"an old store's win alone", true, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& key : {KrPlayerInfo::hintWinKey(6), KrPlayerInfo::bestScoreKey(6)})
            eng::UserDefault::instance().removeKey(key);
        eng::UserDefault::instance().flush();
        KrPlayerInfo* info = restart();
        if (c.oldWin) info->recordScore(6, 2000);
        for (bool hint : c.wins) {
            eng::UserDefault::FlushBatch oneSave;  // as the game records a won level
            info->recordHintUse(6, hint);
            info->recordScore(6, 2500);
        }
        EXPECT_EQ(info->wonOnlyWithHint(6), c.marked);
        EXPECT_EQ(restart()->wonOnlyWithHint(6), c.marked) << "after a restart";
        EXPECT_FALSE(KrPlayerInfo::instance()->wonOnlyWithHint(5));  // other levels are their own
    }
    // Out of range, and a doctored entry, show no mark.
    KrPlayerInfo* info = restart();
    info->recordHintUse(30, true);
    info->recordHintUse(-1, true);
    EXPECT_FALSE(eng::UserDefault::instance().hasKey("hintWin31"));
    EXPECT_FALSE(eng::UserDefault::instance().hasKey("hintWin0"));
    eng::UserDefault::instance().setInt("hintWin9", 7);
    EXPECT_FALSE(info->wonOnlyWithHint(8));
}

// Copy A wins a level for the first time with the hint while copy B, which read the store
// before, wins it for the first time without: the win without the hint is kept.
TEST_F(PlayerInfoTest, CopiesWinningAtOnceKeepAWinWithoutTheHint) {
    storeIndex(9);
    for (const int level : {4, 7}) {
        const bool aHinted = level == 4;
        SCOPED_TRACE(aHinted ? "A with the hint, B without" : "A without, B with the hint");
        KrPlayerInfo* a = restart();
        twoCopies(
            [&] {
                eng::UserDefault::FlushBatch oneSave;
                a->recordHintUse(level, aHinted);
                a->recordScore(level, 3000);
            },
            [level, aHinted] {
                KrPlayerInfo* b = KrPlayerInfo::instance();
                eng::UserDefault::FlushBatch oneSave;
                b->recordHintUse(level, !aHinted);
                b->recordScore(level, 2000);
            });
        EXPECT_FALSE(restart()->wonOnlyWithHint(level));
    }
}

TEST_F(PlayerInfoTest, ANewInstallationOpensTheFirstThreeLevels) {
    KrPlayerInfo::instance()->init();
    EXPECT_EQ(KrPlayerInfo::instance()->lastLevelIndex(), 2);
    // init() writes the starting progress itself; no level has to be completed first.
    EXPECT_EQ(storedIndex(), 2);
    EXPECT_EQ(restart()->lastLevelIndex(), 2);
}

TEST_F(PlayerInfoTest, CompletingALevelOpensAtMostOneMore) {
    struct Case {
        int last;
        int completed;
        int expected;
    };
    // One more level opens when the completed index lies between the last open one and 28. With 5
    // open, completing 28 gives 6, but 29 gives 5 because no level follows it. The INT_MAX and
    // INT_MIN rows would expose arithmetic on the index before its range is checked.
    const Case cases[] = {
        {2, 2, 3},                              // the last open level
        {3, 1, 3},                              // replaying an earlier one
        {3, 3, 4},    {0, 0, 1},    {2, 7, 3},  // a later level still moves by one
        {28, 28, 29}, {29, 29, 29},             // no level after the last
        {5, 28, 6},   {5, 29, 5},   {29, 30, 29}, {5, -1, 5}, {5, 100, 5}, {5, INT_MAX, 5}, {5, INT_MIN, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.last) + " completing " + std::to_string(c.completed));
        storeIndex(c.last);
        KrPlayerInfo* info = restart();
        ASSERT_EQ(info->lastLevelIndex(), c.last);
        info->onLevelComplete(c.completed);
        EXPECT_EQ(info->lastLevelIndex(), c.expected);
        // The store is read before the restart, so this proves that onLevelComplete saved the
        // change itself; the next line proves that it reached the disk.
        EXPECT_EQ(storedIndex(), c.expected);
        EXPECT_EQ(restart()->lastLevelIndex(), c.expected);
    }
}

TEST_F(PlayerInfoTest, TheLastTwoLevelsInARow) {
    storeIndex(28);
    KrPlayerInfo* info = restart();
    info->onLevelComplete(28);
    EXPECT_EQ(info->lastLevelIndex(), 29);
    info->onLevelComplete(29);
    EXPECT_EQ(info->lastLevelIndex(), 29);
    EXPECT_EQ(restart()->lastLevelIndex(), 29);
}

TEST_F(PlayerInfoTest, UnlockingOpensTheNextLevelUntilTheLast) {
    // No completed level is named here, so the index simply moves up by one and stops at 29.
    const std::pair<int, int> cases[] = {{5, 6}, {0, 1}, {2, 3}, {28, 29}, {29, 29}};
    for (const auto& [last, expected] : cases) {
        SCOPED_TRACE(last);
        storeIndex(last);
        KrPlayerInfo* info = restart();
        info->onLevelUnlocked();
        EXPECT_EQ(info->lastLevelIndex(), expected);
        EXPECT_EQ(restart()->lastLevelIndex(), expected);
    }
}

TEST_F(PlayerInfoTest, ProgressClimbsFromTheStartToTheLastLevel) {
    KrPlayerInfo* info = restart();
    // A new installation starts at 2, so reaching 29 takes 27 completions. ASSERT stops the climb
    // at the first wrong step, as each step builds on the one before.
    for (int expected = 3; expected <= 29; ++expected) {
        info->onLevelComplete(info->lastLevelIndex());
        ASSERT_EQ(info->lastLevelIndex(), expected);
    }
    info->onLevelUnlocked();
    EXPECT_EQ(restart()->lastLevelIndex(), 29);
}

TEST_F(PlayerInfoTest, ChangesNothingWithoutProgress) {
    storeIndex(3);
    KrPlayerInfo* info = restart();
    // Raw text is compared because storedIndex() would return 3 whether or not the same progress
    // had been written again.
    const std::vector<std::string> before = rawEntries();
    info->onLevelComplete(1);
    info->onLevelComplete(-3);
    // A write would have drawn new random bits.
    EXPECT_EQ(rawEntries(), before);
}

TEST_F(PlayerInfoTest, OutOfRangeProgressIsClampedAndHealed) {
    const std::pair<int, int> cases[] = {{-5, 0},       {-1, 0},      {30, 29},         {57, 29},
                                         {INT_MAX, 29}, {INT_MIN, 0}, {INT_MIN + 1, 0}, {1000000, 29}};
    for (const auto& [stored, expected] : cases) {
        SCOPED_TRACE(stored);
        storeIndex(stored);
        KrPlayerInfo* info = restart();
        EXPECT_EQ(info->lastLevelIndex(), expected);
        // init() writes the corrected index back: a stored 57 becomes 29 in the store as well as
        // in the object.
        EXPECT_EQ(storedIndex(), expected);
        info->onLevelComplete(info->lastLevelIndex());
        // A corrected index behaves like an ordinary one: -5 becomes 0 and moves on to 1, while 57
        // becomes 29 and stays there.
        EXPECT_EQ(info->lastLevelIndex(), std::min(expected + 1, 29));
    }
}

TEST_F(PlayerInfoTest, ABrokenCountStartsLikeANewInstallation) {
    eng::UserDefault& store = eng::UserDefault::instance();
    for (const char* count : {"", "junk", "99999999999999999999"}) {
        SCOPED_TRACE(count);
        storeIndex(17);
        // Just the count is spoiled; the words for 17 remain. A result of 2 therefore shows that
        // they are not used without a readable count.
        store.setString(crcText(Store::P, kName), count);
        // restart() re-reads the file, so the spoiled count has to be on disk by then.
        store.flush();
        EXPECT_EQ(restart()->lastLevelIndex(), 2);
    }
}

// Rubbish of every kind in the progress entries: the index stays a level index.
TEST_F(PlayerInfoTest, GarbageInTheStoreNeverLeavesTheLevelRange) {
    // The fixed seed makes each run draw the same rubbish, so a failing round can be repeated from
    // its traced number.
    std::mt19937 rng(20240601u);
    // The remainder gives 0 to n - 1, so pick(4) yields 0 to 3; n must be above zero.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
    const std::string alphabet = "0123456789-1x +\x7f\xff";
    eng::UserDefault& store = eng::UserDefault::instance();
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        if (round % 2 == 0) {
            // Texts that look nearly like numbers, stored the regular way.
            std::string text;
            // The + 1 lets the length reach MAX_TEXT_LENGTH itself, and a draw of 0 leaves the
            // text empty.
            for (int n = pick(Store::MAX_TEXT_LENGTH + 1); n > 0; --n)
                text += alphabet[pick(static_cast<int>(alphabet.size()))];
            Store s;
            s.asdfefijflr(text.c_str());
            s.alsdfefjfr(kName, false);
        } else {
            // Raw entries: any count, any words.
            const uint32_t count = pick(4) == 0 ? rng() : static_cast<uint32_t>(pick(40));
            // The count is stored XORed with Q, and a second XOR restores it. Writing it plain
            // would make the reader see a different count from the one drawn.
            store.setString(crcText(Store::P, kName), std::to_string(static_cast<int32_t>(count ^ Store::Q)));
            for (int i = 0; i < 40; ++i) {
                const std::string key = crcText(Store::Q, kName + std::to_string(i));
                switch (pick(4)) {
                    case 0: store.removeKey(key); break;
                    case 1: store.setString(key, std::to_string(static_cast<int32_t>(rng()))); break;
                    // Shifting by 31 bits builds numbers far beyond 32 bits, yet below 2^63, so
                    // the signed type does not overflow.
                    case 2: store.setString(key, std::to_string(static_cast<int64_t>(rng()) << 31 | rng())); break;
                    default: store.setString(key, "z" + std::to_string(rng())); break;
                }
            }
        }
        KrPlayerInfo::releaseInstance();
        KrPlayerInfo* info = KrPlayerInfo::instance();
        // init() works on the store as it stands in memory. restart() would re-read the file, and
        // the raw entries above have not been flushed.
        info->init();
        const int index = info->lastLevelIndex();
        ASSERT_GE(index, 0);
        ASSERT_LE(index, 29);
        info->onLevelUnlocked();
        // Each of the two calls may open one level, hence index + 2 as the limit. From 28 the
        // first gives 29 and the second changes nothing.
        info->onLevelComplete(index + 1);
        ASSERT_GE(info->lastLevelIndex(), index);
        ASSERT_LE(info->lastLevelIndex(), std::min(index + 2, 29));
    }
}

}  // namespace
