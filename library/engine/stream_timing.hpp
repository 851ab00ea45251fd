// How long the library waits on a stream before it looks again, and how long
// it lets a stream or a PortAudio call go without answering before it gives
// the device up as lost. One set for every stream; the unit tests shorten
// them.
#ifndef SONO_STREAM_TIMING_HPP
#define SONO_STREAM_TIMING_HPP

namespace sono {

struct StreamTiming {
    // Longest sleep between two looks at a running stream (its end wakes the
    // waiter earlier); also the latency of the interrupt check.
    long lookMilliseconds = 5;
    // A stream that stays active while its callback moves no frame for this
    // long is lost (a stopped JACK server, a stalled driver).
    long stallMilliseconds = 2000;
    // A stop, abort or close that has not returned after this long is
    // abandoned, and the stream with it.
    long endingMilliseconds = 2000;
};

StreamTiming &streamTiming();

} // namespace sono

#endif
