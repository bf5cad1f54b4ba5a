#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace eng {

// A decoded track played into the mix, sample by sample: a loop runs from its last sample
// straight into its first, however the file was encoded (a streaming decoder starting the
// file again would put its encoder delay in between). Tracks are one channel of floats at
// the device's rate, written to every channel of the output.
// mix() runs on the audio thread; the rest on the main thread. Each takes a lock.
class MusicPlayer {
public:
    using Track = std::shared_ptr<const std::vector<float>>;

    void start(Track track, bool loop);
    // Drops the track (the last reference to it goes on the calling thread, not the audio one).
    void stop();
    void pause();
    void resume();
    // From start() until stop() or the end of a track that does not loop; paused counts.
    bool playing() const;

    // Writes the next `frames` frames of the track over `out` (interleaved, `channels` a
    // frame); silence when nothing plays or while paused.
    void mix(float* out, int frames, int channels);

private:
    mutable std::mutex _lock;
    Track _track;
    size_t _at = 0;
    bool _loop = false, _paused = false;
};

}  // namespace eng
