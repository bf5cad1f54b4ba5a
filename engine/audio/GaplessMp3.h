#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace eng {

// What an MP3 encoder writes about its own delay and padding (LAME's tag in the first,
// silent frame), so that a track can be cut back to exactly what was encoded: a loop then
// joins its end to its start with nothing in between. Decoders differ: some take the delay
// and padding off themselves (mpg123), some play the whole stream, tag frame and all
// (dr_mp3, in the browser build).
struct Mp3Gapless {
    int sampleRate = 0;          // of the stream
    int samplesPerFrame = 0;     // 1152 for MPEG-1, 576 for MPEG-2 and 2.5
    long audioFrames = 0;        // frames after the tag frame
    int delay = 0, padding = 0;  // samples the encoder added before and after
    long samples() const { return audioFrames * samplesPerFrame - delay - padding; }
};

// The tag of an MP3 file's bytes (an ID3v2 tag before it is skipped); nullopt when there
// is none or it is damaged.
std::optional<Mp3Gapless> readMp3Gapless(const uint8_t* bytes, size_t size);

// Which decoded frames are the track: `first` and `count`, for a decoder that gave
// `decodedFrames` frames at `deviceRate` (resampled from the stream's rate if they differ).
// Recognises the three decoders' outputs (trimmed, whole stream, whole stream with the tag
// frame); anything else is kept whole.
struct FrameRange {
    size_t first = 0, count = 0;
};
FrameRange gaplessRange(const std::optional<Mp3Gapless>& tag, size_t decodedFrames, int deviceRate);

}  // namespace eng
