// Conversion of interpreter numbers (doubles) to 32-bit signed integers.
#ifndef SONO_INT32_HPP
#define SONO_INT32_HPP

#include <cstdint>

namespace sono {

// Truncates toward zero. A NaN, an infinity, or a value whose truncation lies
// outside the 32-bit signed range becomes INT32_MIN, so that PortAudio judges
// an impossible value instead of the conversion invoking undefined behaviour.
inline std::int32_t truncateToInt32(double value)
{
    // The open bounds are the first doubles whose truncation falls outside.
    if (!(value > -2147483649.0 && value < 2147483648.0)) {
        return INT32_MIN;
    }
    return static_cast<std::int32_t>(value);
}

} // namespace sono

#endif
