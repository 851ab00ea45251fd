// Conversions between the interpreter's doubles and 32-bit float samples.
// Both keep the element order, so they know nothing of frames or channels.
#include "sonocore.h"

#include "host_block.hpp"

namespace {

constexpr char kSource[] = "convertSAMPLE";

template <typename To, typename From>
To *convertEach(const From *input, int n, int line)
{
    if (input == nullptr || n < 1) {
        return nullptr;
    }
    To *output = sono::hostAllocArray<To>(n, kSource, line);
    if (output == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < n; ++i) {
        output[i] = static_cast<To>(input[i]);
    }
    return output;
}

} // namespace

float *convertDoubleToSample(const double *input, int n)
{
    return convertEach<float>(input, n, __LINE__);
}

double *convertSampleToDouble(const float *input, int n)
{
    return convertEach<double>(input, n, __LINE__);
}
