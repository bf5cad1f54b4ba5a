#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "storage/StoreFormat.h"

namespace adf {

// One integer kept scrambled, in memory and in the persistent store, so that neither the
// store's keys nor its values read as the value's name or the value itself. Nothing here
// detects tampering: altered data simply decode to something else.
//
// The value is held as its text: a sign character ('0' for >= 0, '1' for < 0) followed by
// the decimal magnitude (2 -> "02", 15 -> "015", -7 -> "17"). One 64-bit word per character:
//   bits  0..14  random (fresh per character)
//   bits 15..22  scrambled byte: the character with its bits reversed, then XORed with
//                positionMask1(p) at odd positions and positionMask2(p) when p % 3 == 2
//   bits 23..54  check value of the scrambled byte (kept, never compared)
// Only the low 32 bits of a word reach the store.
//
// Store entries for a value of n characters under the name N (all strings):
//   count:       key crc32Continue(P, N)        value  n ^ Q           (signed decimal)
//   character i: key crc32Continue(Q, N + "i")  value  low32(word) ^ P (signed decimal)
// Saved progress depends on every constant below; changing any of them loses it.
class asdfefdfeadfe {
public:
    static constexpr uint32_t P = 0x5D2E9A71u;
    static constexpr uint32_t Q = 0xB4C3187Eu;
    static constexpr uint32_t R = 0x2F8D6C05u;
    // Summed for the set bits of a scrambled byte (entry k for bit k) before R's CRC.
    static constexpr uint32_t CHECK_TABLE[8] = {
        0x8E3A1F07u, 0x1B7C64D2u, 0xC95A0E3Bu, 0x64F1B8A9u, 0x3AD2F750u, 0xF70C4E16u, 0x29B6D38Cu, 0xD4851A6Fu,
    };
    // Never zero: an odd product XOR an even constant, an even product XOR an odd one.
    static constexpr uint8_t positionMask1(int p) { return static_cast<uint8_t>(0x5A ^ (p * 0x6D)); }
    static constexpr uint8_t positionMask2(int p) { return static_cast<uint8_t>(0xC3 ^ (p * 0x2A)); }

    // Longest value text (an int needs 11). Longer texts are cut to this length, and a
    // stored count above it is treated as nothing stored, so a doctored count can neither
    // overrun a decoding buffer nor make a load allocate without bound. Names have no limit.
    static constexpr int MAX_TEXT_LENGTH = 31;

    // Sets the value (encodes its text).
    void asdfefijflr(int v);
    // Encodes a text, replacing the current words; null counts as empty.
    void asdfefijflr(const char* text);

    // Decodes one character per word into out (which must hold MAX_TEXT_LENGTH characters);
    // writes no terminator. ok is never written.
    void alsdfefjfr(char* out, bool* ok) const;
    // Reads the value; returns its magnitude. No words read as 0. Magnitudes beyond what
    // an int holds saturate, so a doctored store yields INT_MAX or INT_MIN. ok is never written.
    unsigned alsdfefjfr(int& out, bool* ok) const;
    // Writes the value under name, then flushes the store when flush is set.
    // Entries of an earlier, longer value stay behind; the count keeps them from being read.
    void alsdfefjfr(const char* name, bool flush) const;
    // Loads the value stored under name. When nothing usable is stored (no count, a zero
    // count or one above MAX_TEXT_LENGTH) the current value stays, so preset a default first.
    void arlsdfefjfr(const char* name);
    // The same from a store's entries as they are in its file (merging copies' saves).
    void arlsdfefjfr(const char* name, const eng::store::Entries& entries);
    // The store keys of a value of `count` characters under name: the count's, then each
    // character's in order.
    static std::vector<std::string> storeKeys(const char* name, size_t count);
    // Characters in the value's text.
    size_t length() const { return words.size(); }

    // One store entry: the key text is the unsigned decimal CRC of key from seed, the
    // value text the signed decimal of value ^ mask.
    static void writeEntry(const char* key, int value, int seed, int mask);
    // The entry's value XOR mask (sign-extended); 0 when the entry is missing or its text
    // is not a whole decimal number that fits 64 bits.
    static int64_t readEntry(const char* key, int seed, int mask);
    // CRC-32 (IEEE, reflected 0xEDB88320, inverted in and out) of data continued from crc;
    // from 0 it is the ordinary CRC-32.
    static uint32_t crc32Continue(int crc, const char* data, int len);

private:
    std::vector<uint64_t> words;
};

}  // namespace adf
