// PortAudio brackets: the span from Pa_Initialize to the matching Pa_Terminate
// inside one library call. Two flavours, because the queries and the engines
// treat a failed Pa_Initialize differently. Both end with endBracket(), which
// leaves out the Pa_Terminate that would abort the process on a JACK server
// that went away during the bracket (lost_device.hpp).
#ifndef SONO_PA_BRACKET_HPP
#define SONO_PA_BRACKET_HPP

#include "jack_server_probe.hpp"
#include "lost_device.hpp"

#include <portaudio.h>

namespace sono {

// Device queries: Pa_Terminate is always called, even when Pa_Initialize
// failed, and the queries go on and return whatever PortAudio answers.
class QueryBracket {
public:
    QueryBracket() : jack_(probeJackServer()) { (void)Pa_Initialize(); }
    ~QueryBracket() { endBracket(jack_); }
    QueryBracket(const QueryBracket &) = delete;
    QueryBracket &operator=(const QueryBracket &) = delete;

private:
    JackServer jack_;
};

// Engines: the bracket is open only if Pa_Initialize succeeded, and only an
// open bracket is ended.
class StreamBracket {
public:
    StreamBracket() : jack_(probeJackServer()), status_(Pa_Initialize()) {}
    ~StreamBracket()
    {
        if (isOpen()) {
            endBracket(jack_);
        }
    }
    StreamBracket(const StreamBracket &) = delete;
    StreamBracket &operator=(const StreamBracket &) = delete;

    bool isOpen() const { return status_ == paNoError; }
    PaError status() const { return status_; }
    // The JACK server as it was before Pa_Initialize.
    JackServer jackServerAtStart() const { return jack_; }

private:
    JackServer jack_;
    PaError status_;
};

} // namespace sono

#endif
