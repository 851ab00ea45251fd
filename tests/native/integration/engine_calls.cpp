/*
 * Wraps the playback and recording engines so that tests pass and receive plain vectors. Blocks
 * from the library are released here with MyHeapFree, so no caller ever owns one.
 */
#include "engine_calls.hpp"

#include "sonocore.h"
#include "sonohost.h"

#include <cstddef>

namespace sonotest {

int play(const std::vector<double> &planar, int channels, int device, int rate)
{
    // Counts samples over all channels, not frames.
    const int n = static_cast<int>(planar.size());
    float *samples = convertDoubleToSample(planar.data(), n);
    const int code = pa_playwav(samples, n, channels, device, rate);
    MyHeapFree(samples, __FILE__, __LINE__);
    return code;
}

int playConstant(int frames, int channels, int device, int rate, double value)
{
    const std::vector<double> planar(static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels), value);
    return play(planar, channels, device, rate);
}

Recording record(int frames, int channels, int device, int rate)
{
    Recording r;
    double *block = pa_recordwav(frames, channels, device, rate, &r.code);
    if (block != nullptr) {
        r.gotBlock = true;
        // The copy must precede the release below; widening before multiplying keeps the product
        // out of int range limits.
        r.samples.assign(block, block + static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels));
        MyHeapFree(block, __FILE__, __LINE__);
    }
    return r;
}

} // namespace sonotest
