// The mixer of a pa_open stream with an output side, as the one callback
// body sees it (OutputMixer): made with the stream once the device has taken
// its rate and channels, released with the stream's run, so that the
// account of its sounds lasts as long as the stream and no longer.
#ifndef SONO_STREAM_MIXER_HPP
#define SONO_STREAM_MIXER_HPP

#include "mixer.hpp"
#include "stream_sides.hpp"

#include <memory>

namespace sono {

class StreamMixer final : public OutputMixer {
public:
    explicit StreamMixer(const MixerConfig &config) : mixer_(config) {}
    ~StreamMixer() = default;
    StreamMixer(const StreamMixer &) = delete;
    StreamMixer &operator=(const StreamMixer &) = delete;

    Mixer &mixer() noexcept { return mixer_; }

    void mixInto(float *interleaved, std::size_t frames, std::size_t streamChannels,
                 std::int64_t firstStreamFrame, const PaStreamCallbackTimeInfo *time,
                 PaStreamCallbackFlags flags) noexcept override
    {
        mixer_.mixInto(interleaved, frames, streamChannels, firstStreamFrame, time, flags);
    }

private:
    Mixer mixer_;
};

// A mixer for a stream of `channels` output channels at `rate`, `block`
// frames per buffer (0: PortAudio's choice), or null without memory for it.
std::unique_ptr<StreamMixer> makeStreamMixer(int channels, double rate, unsigned long block);

} // namespace sono

#endif
