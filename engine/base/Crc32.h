#pragma once

#include <cstddef>
#include <cstdint>

namespace eng {

// CRC-32 (IEEE 802.3: reflected polynomial 0xEDB88320, inverted in and out), continued from
// an earlier result: crc32(0, ...) is the ordinary CRC-32 and crc32(crc32(0, a), b) that of a + b.
inline uint32_t crc32(uint32_t crc, const void* data, size_t len) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    uint32_t c = ~crc;
    for (size_t i = 0; bytes && i < len; ++i) {
        c ^= bytes[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

}  // namespace eng
