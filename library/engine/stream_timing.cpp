/*
 * Holds the one set of stream timings, built with its defaults on first use.
 */
#include "stream_timing.hpp"

namespace sono {

StreamTiming &streamTiming()
{
    static StreamTiming timing;
    return timing;
}

} // namespace sono
