// PortAudio brackets: the span from Pa_Initialize to the matching Pa_Terminate
// inside one library call. Two flavours, because the queries and the engines
// treat a failed Pa_Initialize differently. Neither starts PortAudio when it
// may not be started (portaudio_start.hpp). Both end with terminateBracket(), which
// leaves out the Pa_Terminate that would abort the process on a JACK server
// that went away during the bracket (lost_device.hpp).
#ifndef SONO_PORTAUDIO_BRACKET_HPP
#define SONO_PORTAUDIO_BRACKET_HPP

#include "jack_server_probe.hpp"
#include "lost_device.hpp"
#include "portaudio_start.hpp"

#include <portaudio.h>

namespace sono {

// Device queries: Pa_Terminate is always called, even when Pa_Initialize
// failed, and the queries go on and return whatever PortAudio answers. When
// PortAudio may not be started, neither is called, and PortAudio answers the
// queries as it does uninitialized.
class QueryBracket {
public:
    QueryBracket()
        : ready_(readyForPortAudio()), jack_(ready_ ? probeJackServer() : JackServer::Unknown),
          opened_(ready_ && Pa_Initialize() == paNoError)
    {
    }
    ~QueryBracket()
    {
        if (opened_) {
            terminateBracket(jack_);
        } else if (ready_) {
            (void)Pa_Terminate(); // a bracket that never opened takes no reference
        }
    }
    QueryBracket(const QueryBracket &) = delete;
    QueryBracket &operator=(const QueryBracket &) = delete;

private:
    bool ready_;
    JackServer jack_;
    bool opened_;
};

// Engines: the bracket is open only if Pa_Initialize succeeded, and only an
// open bracket is ended. PortAudio that may not be started counts as not
// initialized.
class StreamBracket {
public:
    StreamBracket()
        : ready_(readyForPortAudio()), jack_(ready_ ? probeJackServer() : JackServer::Unknown),
          status_(ready_ ? Pa_Initialize() : paNotInitialized)
    {
    }
    ~StreamBracket()
    {
        if (isOpen()) {
            terminateBracket(jack_);
        }
    }
    StreamBracket(const StreamBracket &) = delete;
    StreamBracket &operator=(const StreamBracket &) = delete;

    bool isOpen() const { return status_ == paNoError; }
    PaError status() const { return status_; }
    // The JACK server as it was before Pa_Initialize.
    JackServer jackServerAtStart() const { return jack_; }

private:
    bool ready_;
    JackServer jack_;
    PaError status_;
};

} // namespace sono

#endif
