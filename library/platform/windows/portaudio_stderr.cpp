// PortAudio's Windows host APIs print no debug lines on stderr (those come
// from its ALSA, JACK, OSS and Unix sources): the filter has nothing to do.
#include "portaudio_stderr.hpp"

namespace sono {

PortAudioStderrFilter::PortAudioStderrFilter() noexcept = default;

PortAudioStderrFilter::~PortAudioStderrFilter() = default;

} // namespace sono
