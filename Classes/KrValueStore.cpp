/*
 * Turns an integer into scrambled words, one per character of its text, and back, and moves the
 * words to and from the store. Saving means asdfefijflr to encode, then alsdfefjfr with a name to
 * write; loading means arlsdfefjfr to fill the words, then alsdfefjfr with an int to decode. The
 * words vector is the state these steps share. A character's index picks both its masks and its
 * store key, so encoding, decoding, saving and loading must all count from 0 in the same way.
 */
#include "KrValueStore.h"

#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <string>
#include <utility>

#include "base/Crc32.h"
#include "base/Parse.h"
#include "storage/UserDefault.h"

namespace adf {

namespace {

// The product lays out copies of the byte, the mask picks each bit from one copy, and the
// remainder by 1023 adds up the 10-bit groups. '2' is 0x32 and becomes 0x4C. Reversing twice gives
// the byte back, so encoding and decoding share this function.
uint8_t reverseBits(uint8_t c) { return static_cast<uint8_t>(((c * 0x0202020202ull) & 0x010884422010ull) % 1023); }

// Positions 0 and 4 get no mask, 1 and 3 the first, 2 the second, and 5 both. XOR undoes itself,
// so the same masks serve both directions.
uint8_t positionMasks(int p) {
    uint8_t m = 0;
    if (p % 2 == 1) m ^= asdfefdfeadfe::positionMask1(p);
    if (p % 3 == 2) m ^= asdfefdfeadfe::positionMask2(p);
    return m;
}

uint32_t checkValue(uint8_t scrambled) {
    uint32_t sum = 0;
    for (int k = 0; k < 8; ++k)
        if (scrambled & (1u << k)) sum += asdfefdfeadfe::CHECK_TABLE[k];
    // The sum wraps at 32 bits. Its bytes are laid out low byte first by hand, so the CRC does not
    // depend on the machine's byte order.
    const char bytes[4] = {static_cast<char>(sum & 0xFF), static_cast<char>((sum >> 8) & 0xFF),
                           static_cast<char>((sum >> 16) & 0xFF), static_cast<char>((sum >> 24) & 0xFF)};
    return asdfefdfeadfe::crc32Continue(static_cast<int>(asdfefdfeadfe::R), bytes, 4);
}

// Undoes the encoding in reverse order: masks first, then the bit reversal. '2' at position 1 was
// stored as 0x4C ^ 0x37 = 0x7B; 0x7B ^ 0x37 gives 0x4C, which reverses to 0x32.
char decodeWord(uint64_t word, int p) {
    const uint8_t scrambled = static_cast<uint8_t>((word >> 15) & 0xFF);
    return static_cast<char>(reverseBits(static_cast<uint8_t>(scrambled ^ positionMasks(p))));
}

std::string characterKey(const char* name, size_t i) { return std::string(name) + std::to_string(i); }

}  // namespace

void asdfefdfeadfe::asdfefijflr(int v) {
    // The magnitude goes through unsigned arithmetic: -INT_MIN does not fit an int.
    const unsigned magnitude = v < 0 ? 0u - static_cast<unsigned>(v) : static_cast<unsigned>(v);
    // The longest text is that of INT_MIN, "12147483648": 11 characters and the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d%u", v < 0 ? 1 : 0, magnitude);
    asdfefijflr(text);
}

void asdfefdfeadfe::asdfefijflr(const char* text) {
    words.clear();
    if (!text) return;
    const size_t length = strnlen(text, MAX_TEXT_LENGTH);
    // Sized before the loop because the words are filled in shuffled order, not appended.
    words.resize(length);

    // A shuffled visiting order, so the sequence of random draws says nothing about the
    // order of the characters.
    std::array<int, MAX_TEXT_LENGTH> order;
    std::iota(order.begin(), order.begin() + length, 0);
    // A Fisher-Yates shuffle: each step swaps the last open place with a random one among the
    // first i. Lengths 0 and 1 need no draw.
    for (size_t i = length; i > 1; --i) std::swap(order[i - 1], order[lrand48() % static_cast<long>(i)]);

    for (size_t k = 0; k < length; ++k) {
        const int p = order[k];
        const uint8_t scrambled = static_cast<uint8_t>(reverseBits(static_cast<uint8_t>(text[p])) ^ positionMasks(p));
        // The parts are widened to 64 bits before shifting; in 32 bits the check value would lose
        // its top 23 bits. The random low bits make the same value encode differently each time.
        words[p] = (static_cast<uint64_t>(checkValue(scrambled)) << 23) | (static_cast<uint64_t>(scrambled) << 15) |
                   static_cast<uint64_t>(lrand48() & 0x7fff);
    }
}

void asdfefdfeadfe::alsdfefjfr(char* out, bool* /*ok*/) const {
    if (!out) return;
    // Encoding cuts the text and loading refuses larger counts, so there are at most
    // MAX_TEXT_LENGTH words to write.
    for (size_t i = 0; i < words.size(); ++i) out[i] = decodeWord(words[i], static_cast<int>(i));
}

unsigned asdfefdfeadfe::alsdfefjfr(int& out, bool* ok) const {
    // The zeroed extra byte supplies the terminator that the character decoder does not write.
    char text[MAX_TEXT_LENGTH + 1] = {};
    alsdfefjfr(text, ok);
    const bool negative = text[0] == '1';
    // Saturates at 2^31, the magnitude of INT_MIN.
    const unsigned limit = 1u << 31;
    unsigned magnitude = 0;
    // Skips the sign, unless the text is empty, where stepping over the terminator must be
    // avoided. Reading stops at the first character that is not a digit.
    for (const char* c = text[0] ? text + 1 : text; *c >= '0' && *c <= '9'; ++c) {
        const unsigned digit = static_cast<unsigned>(*c - '0');
        // Tested before multiplying, so nothing wraps. At 214748364 a digit 8 still gives exactly
        // 2147483648, while a 9 saturates; once at the limit, further digits stay there.
        magnitude = magnitude > (limit - digit) / 10 ? limit : magnitude * 10 + digit;
    }
    // The limit itself has no positive int, so it is mapped to INT_MIN instead of being negated. A
    // saturated positive value sets out to INT_MAX but still returns 2147483648.
    if (negative)
        out = magnitude == limit ? INT_MIN : -static_cast<int>(magnitude);
    else
        out = magnitude >= limit ? INT_MAX : static_cast<int>(magnitude);
    return magnitude;
}

void asdfefdfeadfe::alsdfefjfr(const char* name, bool flush) const {
    if (!name) return;
    // The count and the characters use P and Q in swapped roles as seed and mask; loadWith and
    // storeKeys must keep the same pairing. An empty value writes a count of 0, which a later load
    // takes as nothing stored.
    writeEntry(name, static_cast<int>(words.size()), static_cast<int>(P), static_cast<int>(Q));
    for (size_t i = 0; i < words.size(); ++i)
        writeEntry(characterKey(name, i).c_str(), static_cast<int>(static_cast<uint32_t>(words[i])),
                   static_cast<int>(Q), static_cast<int>(P));
    if (flush) eng::UserDefault::instance().flush();
}

namespace {

// The value of one entry, looked up by its key text, XOR mask; 0 when missing or not a number.
template <typename Lookup>
int64_t readEntryWith(const Lookup& lookup, const char* key, int seed, int mask) {
    const uint32_t crc = asdfefdfeadfe::crc32Continue(seed, key, static_cast<int>(std::strlen(key)));
    int64_t v = 0;
    if (!eng::parseInt(lookup(std::to_string(crc)), v)) return 0;
    // Both sides are sign-extended from 32 bits, so the XOR gives back the int that was written,
    // negative ones included.
    return v ^ static_cast<int64_t>(mask);
}

template <typename Lookup>
void loadWith(const Lookup& lookup, const char* name, std::vector<uint64_t>& words) {
    const int p = static_cast<int>(asdfefdfeadfe::P), q = static_cast<int>(asdfefdfeadfe::Q);
    const uint32_t count = static_cast<uint32_t>(readEntryWith(lookup, name, p, q));
    // A negative count turns into a huge unsigned one and is refused here too. Returning before
    // assign is what keeps the current words.
    if (count == 0 || count > static_cast<uint32_t>(asdfefdfeadfe::MAX_TEXT_LENGTH)) return;
    words.assign(count, 0);
    for (size_t i = 0; i < count; ++i)
        words[i] = static_cast<uint64_t>(readEntryWith(lookup, characterKey(name, i).c_str(), q, p));
}

}  // namespace

void asdfefdfeadfe::arlsdfefjfr(const char* name) {
    if (!name) return;
    const eng::UserDefault& store = eng::UserDefault::instance();
    loadWith([&store](const std::string& key) { return store.getString(key, ""); }, name, words);
}

void asdfefdfeadfe::arlsdfefjfr(const char* name, const eng::store::Entries& entries) {
    if (!name) return;
    const auto lookup = [&entries](const std::string& key) {
        const auto it = entries.find(key);
        // An entry that holds another type than a string is treated like a missing one.
        const std::string* text = it == entries.end() ? nullptr : std::get_if<std::string>(&it->second);
        return text ? *text : std::string();
    };
    loadWith(lookup, name, words);
}

// Must derive keys exactly as alsdfefjfr writes them. A count of 2 gives three keys; a null name
// gives none.
std::vector<std::string> asdfefdfeadfe::storeKeys(const char* name, size_t count) {
    std::vector<std::string> keys;
    if (!name) return keys;
    keys.push_back(std::to_string(crc32Continue(static_cast<int>(P), name, static_cast<int>(std::strlen(name)))));
    for (size_t i = 0; i < count; ++i) {
        const std::string key = characterKey(name, i);
        keys.push_back(std::to_string(crc32Continue(static_cast<int>(Q), key.c_str(), static_cast<int>(key.size()))));
    }
    return keys;
}

void asdfefdfeadfe::writeEntry(const char* key, int value, int seed, int mask) {
    if (!key) return;
    const uint32_t crc = crc32Continue(seed, key, static_cast<int>(std::strlen(key)));
    eng::UserDefault::instance().setString(std::to_string(crc), std::to_string(value ^ mask));
}

int64_t asdfefdfeadfe::readEntry(const char* key, int seed, int mask) {
    if (!key) return 0;
    const eng::UserDefault& store = eng::UserDefault::instance();
    return readEntryWith([&store](const std::string& k) { return store.getString(k, ""); }, key, seed, mask);
}

uint32_t asdfefdfeadfe::crc32Continue(int crc, const char* data, int len) {
    // A negative length counts as no data instead of turning into a huge size.
    return eng::crc32(static_cast<uint32_t>(crc), data, len > 0 ? static_cast<size_t>(len) : 0);
}

}  // namespace adf
