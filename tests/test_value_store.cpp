/*
 * Tests a store that keeps an integer or a short text in UserDefault as masked numbers: one entry
 * for the character count and one for each character, under keys that are CRC-32 values of the
 * name. asdfefijflr puts a value into a Store, alsdfefjfr with a name writes it out, arlsdfefjfr
 * loads it, and alsdfefjfr with an int or a buffer reads it back. The helpers work out keys and
 * words on their own, which lets the tests inspect or damage single entries. Fixed entries pin the
 * saved format, and damaged ones must leave the preset or give a bounded result.
 */
#include <climits>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "KrValueStore.h"
#include "storage/UserDefault.h"
#include "support/HeadlessTest.h"

namespace {

using Store = adf::asdfefdfeadfe;

// The seeds and masks are passed as signed ints. The casts keep all 32 bits, though a constant
// with bit 31 set becomes negative.
const int kP = static_cast<int>(Store::P);
const int kQ = static_cast<int>(Store::Q);

// Keys are the checksum written as an unsigned decimal number, so they never carry a minus sign.
std::string crcText(int seed, const std::string& data) {
    return std::to_string(Store::crc32Continue(seed, data.c_str(), static_cast<int>(data.size())));
}
// The count and the characters use different seeds. A character's index is joined to the name
// before the checksum: character 2 of "overwritten" is keyed by "overwritten2".
std::string countKey(const std::string& name) { return crcText(kP, name); }
std::string charKey(const std::string& name, int i) { return crcText(kQ, name + std::to_string(i)); }

// Low 32 bits of the word stored for character i of name.
uint32_t storedWord(const std::string& name, int i) {
    // A missing entry gives an empty text, on which std::stoll throws, so a test can't mistake it
    // for a zero word.
    const std::string text = eng::UserDefault::instance().getString(charKey(name, i), "");
    return static_cast<uint32_t>(std::stoll(text)) ^ Store::P;
}

std::string decoded(const Store& s) {
    // The buffer is zeroed and one byte longer than the longest text, so the result is terminated
    // whether or not alsdfefjfr writes a terminator at full length.
    char text[Store::MAX_TEXT_LENGTH + 1] = {};
    s.alsdfefjfr(text, nullptr);
    return text;
}

int readInt(const Store& s) {
    // No test expects 12345, so a call that fails to set v is noticed.
    int v = 12345;
    s.alsdfefjfr(v, nullptr);
    return v;
}

// The preset goes in before the load, because a load that finds nothing usable leaves the object's
// value alone. Callers pass a preset that differs from the value they hope to load, or the two
// outcomes would look the same.
int loadInt(const char* name, int preset) {
    Store s;
    s.asdfefijflr(preset);
    s.arlsdfefjfr(name);
    return readInt(s);
}

// Setting the same path again stands in for a restart of the program. What should survive has to
// be on disk by then, so the tests write with true as the last argument or call flush() first.
void restartStore() {
    eng::UserDefault& store = eng::UserDefault::instance();
    store.setFilePath(store.filePath());
}

class ValueStoreTest : public HeadlessTest {};

TEST_F(ValueStoreTest, Crc32IsTheStandardOneAndContinues) {
    EXPECT_EQ(Store::crc32Continue(0, "123456789", 9), 0xCBF43926u);
    EXPECT_EQ(Store::crc32Continue(0, "", 0), 0u);
    EXPECT_EQ(Store::crc32Continue(0, "a", 1), 0xE8B7BE43u);
    // Continuing from a running value equals one pass over the joined data.
    const uint32_t head = Store::crc32Continue(0, "1234", 4);
    // The running value goes back in as a signed int; only its bits matter, so the cast loses
    // nothing.
    EXPECT_EQ(Store::crc32Continue(static_cast<int>(head), "56789", 5), 0xCBF43926u);
    const uint32_t seeded = Store::crc32Continue(kP, "bdfom1b5k0cu0ugfo5", 18);
    EXPECT_EQ(Store::crc32Continue(static_cast<int>(Store::crc32Continue(kP, "bdfom1b5", 8)), "k0cu0ugfo5", 10),
              seeded);
    // Nothing to read leaves the running value as it was.
    EXPECT_EQ(Store::crc32Continue(kQ, nullptr, 5), Store::Q);
    EXPECT_EQ(Store::crc32Continue(kQ, "abc", -1), Store::Q);
}

TEST_F(ValueStoreTest, IntegersBecomeSignAndMagnitudeTextsAndReadBack) {
    struct Case {
        int value;
        const char* text;
        unsigned magnitude;
    };
    // The first character is the sign, 0 for zero and above and 1 for negative, followed by the
    // magnitude: -7 becomes "17". INT_MIN is the hard case, as its magnitude 2147483648 doesn't
    // fit an int and has to be handled as unsigned.
    const Case cases[] = {
        {2, "02", 2u},
        {15, "015", 15u},
        {-7, "17", 7u},
        {0, "00", 0u},
        {-1, "11", 1u},
        {INT_MAX, "02147483647", 2147483647u},
        {INT_MIN, "12147483648", 2147483648u},
        {INT_MIN + 1, "12147483647", 2147483647u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Store s;
        s.asdfefijflr(c.value);
        EXPECT_EQ(decoded(s), c.text);
        int v = 0;
        EXPECT_EQ(s.alsdfefjfr(v, nullptr), c.magnitude);
        EXPECT_EQ(v, c.value);
    }
}

TEST_F(ValueStoreTest, WrittenValuesLoadIntoFreshObjectsAfterARestart) {
    const int values[] = {2, -7, 0, 15, 29, -1, 1000000, INT_MAX, INT_MIN, INT_MIN + 1};
    for (size_t i = 0; i < std::size(values); ++i) {
        Store s;
        s.asdfefijflr(values[i]);
        s.alsdfefjfr(("value" + std::to_string(i)).c_str(), true);
    }
    restartStore();
    for (size_t i = 0; i < std::size(values); ++i) {
        SCOPED_TRACE(values[i]);
        EXPECT_EQ(loadInt(("value" + std::to_string(i)).c_str(), 99), values[i]);
    }
}

TEST_F(ValueStoreTest, EveryByteSurvivesAtEveryPosition) {
    // Byte 0 is left out because it would end the text. Values from 128 up are negative where char
    // is signed, which would expose a sign extension in the scrambling.
    for (int c = 1; c < 256; ++c) {
        const std::string text(Store::MAX_TEXT_LENGTH, static_cast<char>(c));
        Store s;
        s.asdfefijflr(text.c_str());
        s.alsdfefjfr("bytes", false);
        Store loaded;
        loaded.arlsdfefjfr("bytes");
        // The object that wrote is checked as well as the one that loaded, since writing must not
        // alter the value held.
        ASSERT_EQ(decoded(s), text) << "byte " << c;
        ASSERT_EQ(decoded(loaded), text) << "byte " << c;
    }
}

// Entries as written for 17 ("017") under the progress name, worked out independently of
// this code. Progress saved by any build must keep loading, so keys and the non-random
// bits of every word are pinned here.
struct GoldenEntry {
    const char* key;
    const char* value;
};
// The first entry is the count and the next three are the characters in order. Changing the seeds,
// the masks or the scrambling breaks these rows, and with them the progress that players have
// already saved.
const GoldenEntry kGolden17[] = {
    {"4123381806", "-1262282627"},  // count 3
    {"2747817387", "-1985443771"},  // word 0xd4861234
    {"3570363709", "-202153779"},   // word 0xaeddfabc
    {"1304837255", "303241779"},    // word 0x4f3d8042
};
const char kProgressName[] = "bdfom1b5k0cu0ugfo5";

TEST_F(ValueStoreTest, ProgressSavedInTheKnownFormatLoads) {
    eng::UserDefault& store = eng::UserDefault::instance();
    for (const GoldenEntry& e : kGolden17) store.setString(e.key, e.value);
    store.flush();
    restartStore();
    EXPECT_EQ(loadInt(kProgressName, 2), 17);
}

TEST_F(ValueStoreTest, WritingProducesTheKnownFormat) {
    Store s;
    s.asdfefijflr(17);
    s.alsdfefjfr(kProgressName, false);
    eng::UserDefault& store = eng::UserDefault::instance();
    // The count has no random part, so its whole text can be compared.
    EXPECT_EQ(store.getString(kGolden17[0].key, ""), kGolden17[0].value);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Row 0 is the count, so character i is in row i + 1.
        const GoldenEntry& e = kGolden17[i + 1];
        ASSERT_TRUE(store.hasKey(e.key));
        const uint32_t golden = static_cast<uint32_t>(std::stoll(e.value)) ^ Store::P;
        // Bits 15 and up: scrambled byte and the stored part of its check value.
        EXPECT_EQ(storedWord(kProgressName, i) >> 15, golden >> 15);
    }
}

TEST_F(ValueStoreTest, TheStoreShowsNeitherTheNameNorTheValue) {
    const char name[] = "playerProgress";
    Store s;
    s.asdfefijflr(15);
    // The last argument is true because the file itself is read next.
    s.alsdfefjfr(name, true);

    std::ifstream file(eng::UserDefault::instance().filePath());
    ASSERT_TRUE(file) << eng::UserDefault::instance().filePath();
    std::stringstream all;
    all << file.rdbuf();
    const std::string text = all.str();
    EXPECT_EQ(text.find(name), std::string::npos);
    EXPECT_EQ(text.find("playerProg"), std::string::npos);

    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);  // header
    int entries = 0;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string type, key, value;
        fields >> type >> key >> value;
        if (type == "end") continue;  // the store's own count and checksum
        ++entries;
        // Whole fields are compared, not parts of them, since single digits turn up in nearly
        // every masked number. The list holds the value, its stored text, their digits and the
        // plain count 3.
        for (const char* plain : {"15", "015", "0", "1", "5", "3"}) {
            EXPECT_NE(key, plain) << line;
            EXPECT_NE(value, plain) << line;
        }
    }
    EXPECT_EQ(entries, 4);  // the count and three characters
}

// Two names give different keys, yet the bits from 15 up agree at each position: they depend on
// the character and its place, not on the name. The low 15 bits are drawn afresh for every write.
TEST_F(ValueStoreTest, EncodingTwiceKeepsTheScrambledBytesAndDrawsNewRandomBits) {
    const int value = -123456789;
    const int n = 10;  // "1123456789"
    for (const char* name : {"first", "second"}) {
        Store s;
        s.asdfefijflr(value);
        s.alsdfefjfr(name, false);
    }
    int sameRandomBits = 0;
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        const uint32_t a = storedWord("first", i), b = storedWord("second", i);
        EXPECT_EQ(a >> 15, b >> 15);
        // One position may match by chance, about once in 32768 draws, so matches are counted and
        // only a match at all ten fails.
        if ((a & 0x7fff) == (b & 0x7fff)) ++sameRandomBits;
    }
    // Ten 15-bit draws all matching would be a 1 in 2^150 event.
    EXPECT_LT(sameRandomBits, n);
}

TEST_F(ValueStoreTest, LoadingANameNeverWrittenKeepsThePreset) {
    Store other;
    other.asdfefijflr(8);
    other.alsdfefjfr("somethingElse", true);
    EXPECT_EQ(loadInt("neverWritten", 2), 2);
    EXPECT_EQ(loadInt("", -4), -4);
}

// An empty Store reads as 0, but it doesn't load as 0: its count of 0 is refused and the preset 7
// stays.
TEST_F(ValueStoreTest, AnEmptyValueWritesACountThatLoadsAsNothing) {
    Store empty;
    EXPECT_EQ(readInt(empty), 0);
    empty.alsdfefjfr("empty", false);
    EXPECT_TRUE(eng::UserDefault::instance().hasKey(countKey("empty")));
    EXPECT_EQ(loadInt("empty", 7), 7);
}

// 15 is stored as "015" and 2 as "02", so the second write replaces the count and two characters.
// The load must go by the count, or it would take in the leftover '5' and give 25.
TEST_F(ValueStoreTest, AShorterValueOverALongerOneLoadsTheShorterOne) {
    const char name[] = "overwritten";
    Store s;
    s.asdfefijflr(15);
    s.alsdfefjfr(name, true);
    s.asdfefijflr(2);
    s.alsdfefjfr(name, true);
    restartStore();
    EXPECT_EQ(loadInt(name, 9), 2);
    // The old third character stays behind, unread.
    EXPECT_TRUE(eng::UserDefault::instance().hasKey(charKey(name, 2)));
}

TEST_F(ValueStoreTest, AnUnusableCountKeepsThePreset) {
    const char name[] = "damagedCount";
    // Masks a count as the store does and writes it as a signed 32-bit number, so only the low 32
    // bits of the argument matter.
    auto xq = [](int64_t count) {
        return std::to_string(static_cast<int32_t>(static_cast<uint32_t>(count) ^ Store::Q));
    };
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"empty", ""},
        {"not a number", "abc"},
        {"number with junk", xq(3) + "x"},
        {"leading blank", " " + xq(3)},
        {"leading plus", "+" + std::to_string(static_cast<uint32_t>(3 ^ Store::Q))},
        {"beyond 64 bits", "99999999999999999999"},
        {"count 0", xq(0)},
        {"count 32", xq(32)},
        {"count 1000", xq(1000)},
        {"count 2^32 - 1", xq(0xFFFFFFFFll)},
        {"count 2^31", xq(0x80000000ll)},
    };
    eng::UserDefault& store = eng::UserDefault::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Store s;
        s.asdfefijflr(15);
        s.alsdfefjfr(name, false);  // real character entries behind the bad count
        store.setString(countKey(name), c.text);
        EXPECT_EQ(loadInt(name, 2), 2);
    }
    // A count saved as another type is no count at all.
    store.setInt(countKey(name), 3);
    EXPECT_EQ(loadInt(name, 2), 2);
    store.removeKey(countKey(name));
    EXPECT_EQ(loadInt(name, 2), 2);
}

TEST_F(ValueStoreTest, DamagedCharactersReadAsSomethingWithoutHarm) {
    const char name[] = "damagedChars";
    eng::UserDefault& store = eng::UserDefault::instance();
    auto setCount = [&](uint32_t n) {
        store.setString(countKey(name), std::to_string(static_cast<int32_t>(n ^ Store::Q)));
    };

    // Missing characters are zero words; the first decodes to a terminator, so the value is 0.
    setCount(3);
    EXPECT_EQ(loadInt(name, 2), 0);

    // The longest count with entries of every kind of rubbish.
    setCount(Store::MAX_TEXT_LENGTH);
    const char* junk[] = {
        "",   "x", "-",    "99999999999999999999", "-9223372036854775808", "9223372036854775807", "2147483647",
        "-1", "0", "\\x01"};
    // The ten rubbish texts are repeated until every position up to the limit has an entry.
    for (int i = 0; i < Store::MAX_TEXT_LENGTH; ++i) store.setString(charKey(name, i), junk[i % std::size(junk)]);
    Store s;
    s.arlsdfefjfr(name);
    char text[Store::MAX_TEXT_LENGTH + 8];
    // The filler shows how far alsdfefjfr writes; from index MAX_TEXT_LENGTH on it must be
    // untouched.
    std::memset(text, '#', sizeof text);
    s.alsdfefjfr(text, nullptr);
    for (size_t i = Store::MAX_TEXT_LENGTH; i < sizeof text; ++i) EXPECT_EQ(text[i], '#') << "wrote past " << i;
    readInt(s);  // any value; it must not crash or overflow
}

TEST_F(ValueStoreTest, TextsReadAsIntegersParseWhatTheyFind) {
    struct Case {
        std::string text;
        int value;
        unsigned magnitude;
    };
    // The first character gives the sign and the digits after it the number, up to the first other
    // character. The magnitude stops at 2147483648, and the value is then held within int:
    // "02147483648" returns 2147483648 but sets v to INT_MAX, while the same digits after '1' give
    // INT_MIN exactly. A lone "7" is all sign and no digits, hence 0.
    const Case cases[] = {
        {"0" + std::string(30, '9'), INT_MAX, 2147483648u},
        {"1" + std::string(30, '9'), INT_MIN, 2147483648u},
        {"02147483648", INT_MAX, 2147483648u},
        {"12147483648", INT_MIN, 2147483648u},
        {"12147483649", INT_MIN, 2147483648u},
        {"02147483647", INT_MAX, 2147483647u},
        {"042abc", 42, 42u},
        {"0abc", 0, 0u},
        {"1x9", 0, 0u},
        {"7", 0, 0u},
        {"0", 0, 0u},
        {"", 0, 0u},
        {"-5", 5, 5u},  // only '1' marks a negative value
        {"0000000000000000000000000000012", 12, 12u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.text + "\"");
        Store s;
        s.asdfefijflr(c.text.c_str());
        s.alsdfefjfr("parsed", false);
        // A fresh object is used for each load. For the empty text the stored count is 0 and
        // nothing is loaded, so the 0 comes from the new object's own empty state.
        Store loaded;
        loaded.arlsdfefjfr("parsed");
        for (const Store* from : {&s, &loaded}) {
            int v = 1;
            EXPECT_EQ(from->alsdfefjfr(v, nullptr), c.magnitude);
            EXPECT_EQ(v, c.value);
        }
    }
}

TEST_F(ValueStoreTest, TextsLongerThanTheLimitAreCut) {
    const std::string text = "0123456789abcdefghijklmnopqrstuvwxyzABCD";  // 40 characters
    Store s;
    s.asdfefijflr(text.c_str());
    EXPECT_EQ(decoded(s), text.substr(0, Store::MAX_TEXT_LENGTH));
    s.alsdfefjfr("long", false);
    // The stored count is that of the cut text, not 40, so a later load stays within the limit.
    EXPECT_EQ(eng::UserDefault::instance().getString(countKey("long"), ""),
              std::to_string(static_cast<int32_t>(Store::MAX_TEXT_LENGTH ^ Store::Q)));
    Store loaded;
    loaded.arlsdfefjfr("long");
    EXPECT_EQ(decoded(loaded), text.substr(0, Store::MAX_TEXT_LENGTH));
}

// The name only enters the checksum, so its length doesn't change the size of the keys.
TEST_F(ValueStoreTest, LongNamesWork) {
    const std::string name(100, 'n');
    Store s;
    s.asdfefijflr(-2024);
    s.alsdfefjfr(name.c_str(), true);
    restartStore();
    EXPECT_EQ(loadInt(name.c_str(), 0), -2024);
}

TEST_F(ValueStoreTest, NullArgumentsDoNothing) {
    Store s;
    s.asdfefijflr(5);
    // The casts choose the overload: const char* is a name to write under, char* a buffer to fill.
    s.alsdfefjfr(static_cast<const char*>(nullptr), true);
    s.arlsdfefjfr(nullptr);
    s.alsdfefjfr(static_cast<char*>(nullptr), nullptr);
    EXPECT_EQ(readInt(s), 5);
    Store::writeEntry(nullptr, 1, kP, kQ);
    EXPECT_EQ(Store::readEntry(nullptr, kP, kQ), 0);
    // A null text isn't ignored like a null name: it empties the object, which then reads as 0.
    s.asdfefijflr(static_cast<const char*>(nullptr));
    EXPECT_EQ(decoded(s), "");
    EXPECT_EQ(readInt(s), 0);
}

TEST_F(ValueStoreTest, EntriesAreMaskedBothWays) {
    // The third argument seeds the key and the fourth is the mask. The stored text is the value
    // XORed with the mask, and reading with the same pair undoes it.
    Store::writeEntry("entry", 1234, kQ, kP);
    EXPECT_EQ(eng::UserDefault::instance().getString(crcText(kQ, "entry"), ""), std::to_string(1234 ^ kP));
    EXPECT_EQ(Store::readEntry("entry", kQ, kP), 1234);
    Store::writeEntry("entry", 1234, kP, kQ);  // Q has bit 31 set
    // The masked number is negative here, and its sign must not leak into the upper half of the
    // 64-bit result.
    EXPECT_EQ(Store::readEntry("entry", kP, kQ), 1234);
    // Values read back carry the sign of bit 31 into the upper half.
    Store::writeEntry("negative", static_cast<int>(0x80000001u), kQ, 0);
    // 0x80000001 comes back as -2147483647, not as 2147483649.
    EXPECT_EQ(Store::readEntry("negative", kQ, 0), static_cast<int64_t>(static_cast<int32_t>(0x80000001u)));
    EXPECT_EQ(Store::readEntry("missing", kQ, kP), 0);
}

}  // namespace
