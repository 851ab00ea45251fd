/*
 * Builds a stream's mixer from its channel count, rate and block size, and gives null both when
 * memory runs out and when the finished mixer reports itself not valid.
 */
#include "stream_mixer.hpp"

#include <new>

namespace sono {

std::unique_ptr<StreamMixer> makeStreamMixer(int channels, double rate, unsigned long block)
{
    MixerConfig config;
    config.streamChannels = static_cast<std::size_t>(channels);
    config.sampleRate = rate;
    config.blockFrames = static_cast<std::size_t>(block);
    std::unique_ptr<StreamMixer> made;
    try {
        made = std::make_unique<StreamMixer>(config);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
    return made->mixer().valid() ? std::move(made) : nullptr;
}

} // namespace sono
