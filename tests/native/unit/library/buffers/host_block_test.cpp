// Blocks from the host's heap: counts whose byte size cannot be had are
// refused before the heap is asked, whatever their product would wrap to.
#include "doubles_fixture.hpp"
#include "host_block.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

class HostBlocks : public DoublesTest {};

TEST_F(HostBlocks, CountsBeyondASizeAreRefusedWithoutAskingTheHeap)
{
    constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
    // 2^62 floats are 2^64 bytes: the product alone would wrap to 0.
    for (const std::int64_t count : {std::int64_t{-1}, std::int64_t{1} << 62, most}) {
        EXPECT_EQ(sono::hostAllocArray<float>(count, "host_block_test", __LINE__), nullptr) << count;
        EXPECT_EQ(sono::hostAllocArray<double>(count, "host_block_test", __LINE__), nullptr) << count;
    }
    EXPECT_EQ(emuhost::heap().allocations, 0);
    EXPECT_EQ(testlog::countOf("MyHeapAlloc host_block_test"), 0);
}

TEST_F(HostBlocks, ABlockCarriesTheTagAndLineOfTheCodeThatAskedAndIsReleasedWithIt)
{
    const int line = __LINE__ + 1;
    sono::HostBlock<double> block(sono::hostAllocArray<double>(4, "host_block_test", line),
                                  "host_block_test");
    ASSERT_TRUE(block);
    ASSERT_EQ(emuhost::heap().allocationSites.size(), 1u);
    EXPECT_EQ(emuhost::heap().allocationSites.front(), std::make_pair(std::string("host_block_test"), line));
    EXPECT_EQ(emuhost::heap().live, 1);
}

} // namespace
