// The library's two engines called as the gateway's commands call them, for
// the integration tests; and the bounds that real-time tests hold them to.
#ifndef SONO_ENGINE_CALLS_HPP
#define SONO_ENGINE_CALLS_HPP

#include <chrono>
#include <vector>

namespace sonotest {

// A real-time stream is never done before its frames have passed; how much
// later it is done depends on the machine's load alone (a sound of one second
// took 1.5 s on two cores shared with eight busy loops). Tests allow this
// much on top of what the stream itself needs: beyond what any loaded
// machine adds, well short of a stream that waits for nothing or never ends.
// Precise figures belong to the benchmarks.
constexpr double kGenerousLatenessSeconds = 5.0;

// Plays column-major doubles (one column per channel) as the playback
// command does: converted to floats, played, the floats released. Returns
// the engine's code.
int play(const std::vector<double> &planar, int channels, int device, int rate);

// `frames` frames of `channels` channels, every sample `value`.
int playConstant(int frames, int channels, int device, int rate, double value = 0.0);

struct Recording {
    int code = 12345; // never one of PortAudio's: the engine must set it
    bool gotBlock = false;
    std::vector<double> samples; // column-major, one column per channel
};

// Records as the recording command does: the block is copied and released.
Recording record(int frames, int channels, int device, int rate);

class Stopwatch {
public:
    double seconds() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

} // namespace sonotest

#endif
