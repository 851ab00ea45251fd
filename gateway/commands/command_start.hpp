// One PortAudio start for a whole command: while a CommandStart lives, the
// library's brackets share one start (holdPortAudioStart), so that the
// defaults a command asks for, the device names it looks up, the channel
// maps it checks and the stream it opens cost one Pa_Initialize, not one
// each (on a JACK server about 0.1 s apiece), and all see one device list.
// Nothing starts until the first bracket does: a call refused by its
// arguments alone never starts PortAudio.
#ifndef SONO_COMMAND_START_HPP
#define SONO_COMMAND_START_HPP

#include "sonocore.h"

namespace sono {

class CommandStart {
public:
    CommandStart() { holdPortAudioStart(); }
    ~CommandStart() { releasePortAudioStart(); }
    CommandStart(const CommandStart &) = delete;
    CommandStart &operator=(const CommandStart &) = delete;
};

} // namespace sono

#endif
