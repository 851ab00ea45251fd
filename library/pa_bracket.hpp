// PortAudio brackets: the span from Pa_Initialize to the matching Pa_Terminate
// inside one library call. Two flavours, because the queries and the engines
// treat a failed Pa_Initialize differently.
#ifndef SONO_PA_BRACKET_HPP
#define SONO_PA_BRACKET_HPP

#include "portaudio_start.hpp"

#include <portaudio.h>

namespace sono {

// Device queries: Pa_Terminate is always called, even when Pa_Initialize
// failed, and the queries go on and return whatever PortAudio answers. When
// PortAudio may not be started, neither is called, and PortAudio answers the
// queries as it does uninitialized.
class QueryBracket {
public:
    QueryBracket() : started_(readyForPortAudio())
    {
        if (started_) {
            (void)Pa_Initialize();
        }
    }
    ~QueryBracket()
    {
        if (started_) {
            (void)Pa_Terminate();
        }
    }
    QueryBracket(const QueryBracket &) = delete;
    QueryBracket &operator=(const QueryBracket &) = delete;

private:
    bool started_;
};

// Engines: the bracket is open only if Pa_Initialize succeeded, and only an
// open bracket is ended. PortAudio that may not be started counts as not
// initialized.
class StreamBracket {
public:
    StreamBracket() : status_(readyForPortAudio() ? Pa_Initialize() : paNotInitialized) {}
    ~StreamBracket()
    {
        if (isOpen()) {
            (void)Pa_Terminate();
        }
    }
    StreamBracket(const StreamBracket &) = delete;
    StreamBracket &operator=(const StreamBracket &) = delete;

    bool isOpen() const { return status_ == paNoError; }
    PaError status() const { return status_; }

private:
    PaError status_;
};

} // namespace sono

#endif
