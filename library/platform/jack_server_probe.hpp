// Whether the JACK server that PortAudio's JACK clients talk to still
// answers, asked without PortAudio or libjack: a connect() to the server's
// request socket, which a running server accepts (and forgets when it is
// closed) and a dead one's leftover socket file refuses. PortAudio's JACK
// layer aborts the process when it closes a stream or ends its host API
// after the server has gone, so the library asks just before those calls.
#ifndef SONO_JACK_SERVER_PROBE_HPP
#define SONO_JACK_SERVER_PROBE_HPP

namespace sono {

enum class JackServer {
    Unknown, // no socket where jackd (JACK 2) keeps it: nothing to say
    Answers,
    Gone,
};

JackServer probeJackServer();

} // namespace sono

#endif
