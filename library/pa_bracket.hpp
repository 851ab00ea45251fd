// PortAudio brackets: the span from Pa_Initialize to the matching Pa_Terminate
// inside one library call. Two flavours, because the queries and the engines
// treat a failed Pa_Initialize differently.
#ifndef SONO_PA_BRACKET_HPP
#define SONO_PA_BRACKET_HPP

#include <portaudio.h>

namespace sono {

// Device queries: Pa_Terminate is always called, even when Pa_Initialize
// failed, and the queries go on and return whatever PortAudio answers.
class QueryBracket {
public:
    QueryBracket() { (void)Pa_Initialize(); }
    ~QueryBracket() { (void)Pa_Terminate(); }
    QueryBracket(const QueryBracket &) = delete;
    QueryBracket &operator=(const QueryBracket &) = delete;
};

// Engines: the bracket is open only if Pa_Initialize succeeded, and only an
// open bracket is ended.
class StreamBracket {
public:
    StreamBracket() : status_(Pa_Initialize()) {}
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
