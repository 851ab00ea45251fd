// PortAudio brackets: the span from Pa_Initialize to the matching Pa_Terminate
// inside one library call, or, while a command holds one start for all its
// calls, the span of that start (portaudio_start.hpp). Two flavours, because
// the queries and the engines treat a failed Pa_Initialize differently.
// Neither starts PortAudio when it may not be started. A start ends with
// terminateBracket(), which leaves out the Pa_Terminate that would abort the
// process on a JACK server that went away meanwhile (lost_device.hpp).
#ifndef SONO_PORTAUDIO_BRACKET_HPP
#define SONO_PORTAUDIO_BRACKET_HPP

#include "jack_server_probe.hpp"
#include "portaudio_start.hpp"

#include <portaudio.h>

namespace sono {

// Device queries: Pa_Terminate is always called, even when Pa_Initialize
// failed, and the queries go on and return whatever PortAudio answers. When
// PortAudio may not be started, neither is called, and PortAudio answers the
// queries as it does uninitialized.
class QueryBracket {
public:
    QueryBracket() : attempt_(startPortAudio()) {}
    ~QueryBracket()
    {
        if (attempt_.initializeFailed) {
            (void)Pa_Terminate(); // a bracket that never opened takes no reference
        }
    }
    QueryBracket(const QueryBracket &) = delete;
    QueryBracket &operator=(const QueryBracket &) = delete;

private:
    StartAttempt attempt_; // its start, if any, ends with the last of its holders
};

// Engines: the bracket is open only if Pa_Initialize succeeded (or a held
// start was taken), and only an open bracket is ended. PortAudio that may
// not be started counts as not initialized.
class StreamBracket {
public:
    StreamBracket() : attempt_(startPortAudio()) {}
    StreamBracket(const StreamBracket &) = delete;
    StreamBracket &operator=(const StreamBracket &) = delete;

    bool isOpen() const { return attempt_.start != nullptr; }
    PaError status() const { return attempt_.status; }
    // The JACK server as it was before Pa_Initialize.
    JackServer jackServerAtStart() const
    {
        return attempt_.start ? attempt_.start->jackServerAtStart() : JackServer::Unknown;
    }

private:
    StartAttempt attempt_;
};

} // namespace sono

#endif
