// Sample conversion between doubles and floats, on the counting heap.
#include "doubles_fixture.hpp"
#include "sonocore.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using Conversion = DoublesTest;

constexpr double kInf = std::numeric_limits<double>::infinity();

// Comparing bit patterns tells -0.0 from 0.0, which == would treat as equal; memcpy reads the
// representation without breaking the aliasing rules.
std::uint32_t bitsOf(float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The inverse of bitsOf, so that a test can walk through floats by counting integers.
float floatOfBits(std::uint32_t bits)
{
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

TEST_F(Conversion, DoublesNarrowToTheNearestFloatUnscaledInElementOrder)
{
    struct Case {
        double in;
        float out;
    };
    // One call converts the whole table, so a value written to the wrong index fails too. 1e39
    // lies above the largest float, about 3.4e38, and becomes infinity; 1e-50 lies below half the
    // smallest subnormal, about 1.4e-45, and becomes zero.
    const Case cases[] = {
        {0.5, 0.5f},
        {-2.0, -2.0f},
        {1.5, 1.5f},
        {0.1, 0.100000001490116119384765625f},
        {1e39, HUGE_VALF},
        {-1e39, -HUGE_VALF},
        {kInf, HUGE_VALF},
        {-0.0, -0.0f},
        {1e-50, 0.0f},
        {3.4028234663852886e38, std::numeric_limits<float>::max()},
        // Halfway between 1 and the next float: ties go to even.
        {1.0 + std::ldexp(1.0, -24), 1.0f},
    };
    std::vector<double> input;
    for (const Case &c : cases) {
        input.push_back(c.in);
    }
    // NaN stays out of the table because its bits are not fixed by the conversion. It goes last,
    // at index n - 1, and is only tested for being a NaN.
    input.push_back(std::nan(""));
    const int n = static_cast<int>(input.size());

    float *samples = convertDoubleToSample(input.data(), n);
    ASSERT_NE(samples, nullptr);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(bitsOf(samples[i]), bitsOf(cases[i].out)) << "element " << i << " from " << cases[i].in;
    }
    EXPECT_TRUE(std::isnan(samples[n - 1]));
    // The caller owns the returned block and hands it back through MyHeapFree, the counterpart of
    // the heap it came from.
    MyHeapFree(samples, "test", __LINE__);
    EXPECT_EQ(testlog::eventsStartingWith("MyHeapAlloc"),
              std::vector<std::string>{"MyHeapAlloc convertSAMPLE"});
}

TEST_F(Conversion, TheNearestFloatOfATenthComesBackAsThatFloatNotATenth)
{
    const double tenth = 0.1;
    float *sample = convertDoubleToSample(&tenth, 1);
    ASSERT_NE(sample, nullptr);
    double *back = convertSampleToDouble(sample, 1);
    ASSERT_NE(back, nullptr);
    // The expected literal is exactly the float nearest to 0.1. Widening adds no error and
    // recovers no lost digits, so equality is the right test here.
    EXPECT_EQ(back[0], 0.100000001490116119384765625);
    EXPECT_NE(back[0], 0.1);
    MyHeapFree(sample, "test", __LINE__);
    MyHeapFree(back, "test", __LINE__);
}

// Widening is exact, so any float that is not a NaN survives the round trip;
// a spread of bit patterns covers every exponent, subnormals and both signs.
TEST_F(Conversion, EveryNonNanFloatSurvivesTheRoundTrip)
{
    std::vector<float> floats;
    // The counter has 64 bits because a 32-bit one would wrap and never exceed the limit. Each
    // exponent spans 2^23 patterns, about 128 steps of 65521, so none is skipped, and the odd step
    // varies the low mantissa bits as well.
    for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 65521) {
        const float value = floatOfBits(static_cast<std::uint32_t>(bits));
        if (!std::isnan(value)) {
            floats.push_back(value);
        }
    }
    // The stride misses both of these: neither 0x7F800000 nor 1 is a multiple of 65521.
    floats.push_back(std::numeric_limits<float>::infinity());
    floats.push_back(std::numeric_limits<float>::denorm_min());
    const int n = static_cast<int>(floats.size());

    double *doubles = convertSampleToDouble(floats.data(), n);
    ASSERT_NE(doubles, nullptr);
    float *again = convertDoubleToSample(doubles, n);
    ASSERT_NE(again, nullptr);
    for (int i = 0; i < n; ++i) {
        // Assertions stop at the first mismatch; expectations could print tens of thousands of
        // failures.
        ASSERT_EQ(doubles[i], static_cast<double>(floats[static_cast<std::size_t>(i)])) << i;
        ASSERT_EQ(bitsOf(again[i]), bitsOf(floats[static_cast<std::size_t>(i)])) << i;
    }
    MyHeapFree(doubles, "test", __LINE__);
    MyHeapFree(again, "test", __LINE__);
    // Both directions allocate under the same tag, once per call.
    const std::vector<std::string> tags{"MyHeapAlloc convertSAMPLE", "MyHeapAlloc convertSAMPLE"};
    EXPECT_EQ(testlog::eventsStartingWith("MyHeapAlloc"), tags);
}

TEST_F(Conversion, NanStaysNanBothWays)
{
    const double nanDouble = std::nan("");
    const float nanFloat = std::numeric_limits<float>::quiet_NaN();
    float *sample = convertDoubleToSample(&nanDouble, 1);
    double *value = convertSampleToDouble(&nanFloat, 1);
    ASSERT_NE(sample, nullptr);
    ASSERT_NE(value, nullptr);
    EXPECT_TRUE(std::isnan(sample[0]));
    EXPECT_TRUE(std::isnan(value[0]));
    MyHeapFree(sample, "test", __LINE__);
    MyHeapFree(value, "test", __LINE__);
}

TEST_F(Conversion, NoInputOrNoCountGivesNullAndAllocatesNothing)
{
    const double doubles[2] = {1.0, 2.0};
    const float floats[2] = {1.0f, 2.0f};
    struct Case {
        bool nullInput;
        int n;
    };
    // Covers a bad count with a good pointer, a good count with a null pointer, and both bad at
    // once. INT_MIN matters because it would turn into a huge size if it were converted to
    // unsigned.
    const Case cases[] = {{false, 0}, {false, -1}, {false, INT_MIN}, {true, 2}, {true, 0}};
    for (const Case &c : cases) {
        EXPECT_EQ(convertDoubleToSample(c.nullInput ? nullptr : doubles, c.n), nullptr) << c.n;
        EXPECT_EQ(convertSampleToDouble(c.nullInput ? nullptr : floats, c.n), nullptr) << c.n;
    }
    EXPECT_EQ(emuhost::heap().allocations, 0);
    EXPECT_TRUE(testlog::eventsStartingWith("MyHeapAlloc").empty());
}

TEST_F(Conversion, RefusedAllocationGivesNull)
{
    const double doubles[3] = {1.0, 2.0, 3.0};
    const float floats[3] = {1.0f, 2.0f, 3.0f};
    // The first refusal is chosen by position and the second by allocation tag; the log must show
    // both under convertSAMPLE.
    emuhost::heap().refuseNth = 1;
    EXPECT_EQ(convertDoubleToSample(doubles, 3), nullptr);
    emuhost::heap().refuseSource = "convertSAMPLE";
    EXPECT_EQ(convertSampleToDouble(floats, 3), nullptr);
    EXPECT_EQ(testlog::countOf("MyHeapAlloc refused convertSAMPLE"), 2);
}

} // namespace

namespace {

// Large blocks ask for huge pages on their interior before the first touch;
// whatever the kernel grants, every element is converted, those in the
// partial pages at both ends included.
TEST_F(Conversion, LargeBlocksConvertEveryElement)
{
    constexpr int kCount = (6 << 20) / 4 + 3; // just over 6 MiB of floats, not page-sized
    std::vector<double> doubles(static_cast<std::size_t>(kCount));
    for (std::size_t i = 0; i < doubles.size(); ++i) {
        // Whole numbers from -2048 to 2047 are exact as floats, so the round trip must restore
        // every byte and memcmp can stand in for an element loop.
        doubles[i] = static_cast<double>(i % 4096) - 2048.0;
    }
    float *samples = convertDoubleToSample(doubles.data(), kCount);
    ASSERT_NE(samples, nullptr);
    double *back = convertSampleToDouble(samples, kCount);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::memcmp(back, doubles.data(), doubles.size() * sizeof(double)), 0);
    MyHeapFree(back, "test", __LINE__);
    MyHeapFree(samples, "test", __LINE__);
}

} // namespace
