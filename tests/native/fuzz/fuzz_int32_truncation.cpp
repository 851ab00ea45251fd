// Interpreter numbers to 32-bit integers: any double, including NaN payloads,
// infinities, subnormals and the values at the edges of the range.
#include "sono_int32.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < sizeof(double)) {
        return 0;
    }
    double value;
    std::memcpy(&value, data, sizeof value);
    const std::int32_t result = sono::truncateToInt32(value);

    const long double truncated = std::trunc(static_cast<long double>(value));
    const bool representable = std::isfinite(value) && truncated >= INT32_MIN && truncated <= INT32_MAX;
    if (!representable && result != INT32_MIN) {
        std::abort();
    }
    if (representable && static_cast<long double>(result) != truncated) {
        std::abort();
    }
    return 0;
}
