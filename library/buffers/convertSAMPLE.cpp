// Conversion between the interpreter's doubles and 32-bit float samples,
// element for element, so that a sample matrix's column-major order becomes
// the channel-planar buffer order unchanged.
#include "sonocore.h"

#include "host_block.hpp"

#include <cstddef>
#include <limits>

namespace {

constexpr char kSource[] = "convertSAMPLE";

// IEEE 754 narrowing is what makes an overflowing double an infinity and
// keeps NaN a NaN; on such a platform the cast below does exactly that.
static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<double>::is_iec559,
              "the conversions rely on IEEE 754 floating point");

// One allocation, one pass: the output is written straight from the input,
// into pages that a large block has asked to be huge.
template <typename To, typename From>
To *convertAll(const From *input, int n, int line)
{
    if (input == nullptr || n < 1) {
        return nullptr;
    }
    To *const output = sono::hostAllocArray<To>(n, kSource, line);
    if (output == nullptr) {
        return nullptr;
    }
    const auto count = static_cast<std::size_t>(n);
    for (std::size_t i = 0; i < count; ++i) {
        output[i] = static_cast<To>(input[i]);
    }
    return output;
}

} // namespace

float *convertDoubleToSample(const double *input, int n) { return convertAll<float>(input, n, __LINE__); }

double *convertSampleToDouble(const float *input, int n) { return convertAll<double>(input, n, __LINE__); }
