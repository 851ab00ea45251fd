// PortAudio's stream calls under a deadline. On JACK, opening, starting,
// stopping, aborting and closing a stream each wait for a handshake with the
// server's process cycle, and PortAudio waits ten minutes for a server that
// died in between (then asserts), so each call runs on a helper thread while
// the caller waits a bounded time. A call that misses the deadline is left
// where it blocks: the caller gives its stream up and never calls PortAudio on
// it again.
#ifndef SONO_DEADLINE_CALLS_HPP
#define SONO_DEADLINE_CALLS_HPP

#include <portaudio.h>

#include <functional>

namespace sono {

struct DeadlineResult {
    PaError code;
    bool stuck; // the deadline passed: the stream is PortAudio's for good
};

// Runs `call` (which may set the stream it opens) under the deadline; a
// stream it set is handed back only when it returned in time.
DeadlineResult callWithinDeadline(std::function<PaError(PaStream **)> call, PaStream **stream);

// Pa_StopStream (or Pa_AbortStream), then Pa_CloseStream once that
// succeeded. A failed stop leaves the stream open for Pa_Terminate. With
// `jack`, the JACK server is asked before each call, and a server gone makes
// the stream stuck without the call (PortAudio would abort the process).
DeadlineResult stopAndClose(PaStream *stream, bool abort, bool jack);

} // namespace sono

#endif
