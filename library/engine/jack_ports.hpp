// The names PortAudio's JACK layer gives a stream's ports. Within one
// PortAudio start its one JACK client numbers them on from stream to stream
// (a stereo stream's ports are out_0 and out_1, the next stream's out_2 and
// out_3), and a new start counts from 0 again; this follows that count.
#ifndef SONO_JACK_PORTS_HPP
#define SONO_JACK_PORTS_HPP

namespace sono {

struct JackPortBases {
    int output;
    int input;
};

// The first port number of each side of a JACK stream opened just now with
// these widths, and counts them for the next stream.
JackPortBases claimJackPorts(int outChannels, int inChannels);

} // namespace sono

#endif
