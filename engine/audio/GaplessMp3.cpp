#include "audio/GaplessMp3.h"

#include <cmath>
#include <cstring>

namespace eng {

namespace {
// The decoder's own delay: what the synthesis filter bank adds to the encoder's.
constexpr int kDecoderDelay = 529;

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
}  // namespace

std::optional<Mp3Gapless> readMp3Gapless(const uint8_t* bytes, size_t size) {
    size_t at = 0;
    if (size >= 10 && std::memcmp(bytes, "ID3", 3) == 0) {  // synch-safe size, footer flag
        at = 10 + (size_t(bytes[6] & 0x7f) << 21 | size_t(bytes[7] & 0x7f) << 14 | size_t(bytes[8] & 0x7f) << 7 |
                   size_t(bytes[9] & 0x7f));
        if (bytes[5] & 0x10) at += 10;
    }
    if (at + 4 > size || bytes[at] != 0xff || (bytes[at + 1] & 0xe0) != 0xe0) return std::nullopt;
    const uint32_t header = be32(bytes + at);
    const int version = (header >> 19) & 3;  // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    const int layer = (header >> 17) & 3;    // 1: layer III
    const int rateIndex = (header >> 10) & 3;
    const bool mono = ((header >> 6) & 3) == 3;
    if (version == 1 || layer != 1 || rateIndex == 3) return std::nullopt;
    static const int kRates[3] = {44100, 48000, 32000};
    Mp3Gapless g;
    g.sampleRate = kRates[rateIndex] / (version == 3 ? 1 : version == 2 ? 2 : 4);
    g.samplesPerFrame = version == 3 ? 1152 : 576;
    const size_t sideInfo = version == 3 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    size_t p = at + 4 + sideInfo;
    if (p + 8 > size || (std::memcmp(bytes + p, "Xing", 4) != 0 && std::memcmp(bytes + p, "Info", 4) != 0))
        return std::nullopt;
    const uint32_t flags = be32(bytes + p + 4);
    p += 8;
    if (!(flags & 1)) return std::nullopt;  // no frame count: nothing to cut by
    if (p + 4 > size) return std::nullopt;
    g.audioFrames = static_cast<long>(be32(bytes + p));
    p += 4;
    if (flags & 2) p += 4;    // bytes
    if (flags & 4) p += 100;  // seek table
    if (flags & 8) p += 4;    // quality
    // LAME's extension: 9 bytes of encoder name, then the delay and padding 21 bytes on.
    if (p + 24 > size) return std::nullopt;
    const uint8_t* d = bytes + p + 21;
    g.delay = d[0] << 4 | d[1] >> 4;
    g.padding = (d[1] & 0x0f) << 8 | d[2];
    if (g.audioFrames <= 0 || g.samples() <= 0) return std::nullopt;
    return g;
}

FrameRange gaplessRange(const std::optional<Mp3Gapless>& tag, size_t decodedFrames, int deviceRate) {
    FrameRange whole{0, decodedFrames};
    if (!tag || deviceRate <= 0 || tag->sampleRate <= 0) return whole;
    const double scale = double(deviceRate) / tag->sampleRate;
    // A resampler may give a frame or two more or less than the exact ratio.
    const double slack = 2 + 2 * scale;
    const long frame = tag->samplesPerFrame, lead = tag->delay + kDecoderDelay;
    struct Output {
        long frames, skip;  // at the stream's rate
    };
    const Output outputs[] = {
        {tag->samples(), 0},                             // the decoder cut it
        {tag->audioFrames * frame, lead},                // the whole stream
        {(tag->audioFrames + 1) * frame, frame + lead},  // the tag frame too, as silence
    };
    for (const Output& o : outputs) {
        if (std::fabs(double(decodedFrames) - o.frames * scale) > slack) continue;
        FrameRange r;
        r.first = static_cast<size_t>(std::lround(o.skip * scale));
        r.count = static_cast<size_t>(std::lround(tag->samples() * scale));
        if (r.first + r.count > decodedFrames) r.count = decodedFrames - r.first;
        return r;
    }
    return whole;
}

}  // namespace eng
