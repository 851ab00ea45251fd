// The frame ring between one producer and one consumer: the pieces its
// callbacks see at the wrap, its refusals, its block on the counting heap,
// and every frame of a long two-thread stream arriving once and in order.
#include "doubles_fixture.hpp"
#include "frame_ring.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Ring = DoublesTest;

// What a callback saw: the frames of the operation before it, how many it
// got, and where in the storage they start (in frames from its beginning).
struct Piece {
    // Counted from the start of the operation, not of the ring. In a ring of 5 frames, a write of
    // 4 that starts at slot 3 gives {0, 2, 3} and then {2, 2, 0}.
    std::size_t offset;
    std::size_t count;
    std::size_t slot;
    // Lets whole vectors of pieces be compared, so a missing, extra or reordered piece fails along
    // with a wrong field.
    bool operator==(const Piece &other) const
    {
        return offset == other.offset && count == other.count && slot == other.slot;
    }
};

// GoogleTest prints pieces through this operator when a comparison fails.
std::ostream &operator<<(std::ostream &out, const Piece &p)
{
    return out << "{offset " << p.offset << ", count " << p.count << ", slot " << p.slot << "}";
}

enum class Op { Write, Read, Discard };

// One operation and the state expected after it. The moved count is smaller than the asked one
// when the ring holds too few frames or has too little room.
struct Step {
    Op op;
    std::size_t asked;
    std::size_t moved;
    std::vector<Piece> pieces; // none for a discard
    std::size_t readableAfter;
};

struct Case {
    const char *name;
    std::size_t capacity;
    std::size_t channels;
    std::vector<Step> steps;
};

// Sample c of frame n: distinct for every sample of a case, exact as a float.
float sampleOf(std::uint64_t frame, std::size_t channels, std::size_t c)
{
    // With 2 channels, frame 3 holds 6 and 7. Values stay exact as long as they do not pass 2^24,
    // far above what these short cases reach.
    return static_cast<float>(frame * channels + c);
}

TEST_F(Ring, EachOperationMovesWhatFitsInAtMostTwoPiecesThatSplitAtTheEndOfTheStorage)
{
    // Steps within a case build on each other, so their order matters. In the wrapping case of
    // capacity 5, writing and reading 3 frames leaves both positions at slot 3; the next write of
    // 4 fills slots 3 and 4, then slots 0 and 1.
    const Case cases[] = {
        {"empty: nothing to read or drop",
         4,
         2,
         {{Op::Read, 3, 0, {}, 0}, {Op::Discard, 2, 0, {}, 0}, {Op::Write, 0, 0, {}, 0}}},
        {"full: nothing more to write, then all of it back",
         4,
         2,
         {{Op::Write, 4, 4, {{0, 4, 0}}, 4},
          {Op::Write, 1, 0, {}, 4},
          {Op::Read, 4, 4, {{0, 4, 0}}, 0},
          {Op::Read, 1, 0, {}, 0}}},
        {"a write that wraps, read back across the same seam",
         5,
         2,
         {{Op::Write, 3, 3, {{0, 3, 0}}, 3},
          {Op::Read, 3, 3, {{0, 3, 0}}, 0},
          {Op::Write, 4, 4, {{0, 2, 3}, {2, 2, 0}}, 4},
          {Op::Read, 4, 4, {{0, 2, 3}, {2, 2, 0}}, 0}}},
        {"a read that wraps over frames written in one piece each",
         4,
         3,
         {{Op::Write, 4, 4, {{0, 4, 0}}, 4},
          {Op::Read, 3, 3, {{0, 3, 0}}, 1},
          {Op::Write, 2, 2, {{0, 2, 0}}, 3},
          {Op::Read, 3, 3, {{0, 1, 3}, {1, 2, 0}}, 0}}},
        {"ending exactly at the seam makes no empty second piece",
         4,
         2,
         {{Op::Write, 3, 3, {{0, 3, 0}}, 3},
          {Op::Read, 3, 3, {{0, 3, 0}}, 0},
          {Op::Write, 1, 1, {{0, 1, 3}}, 1},
          {Op::Read, 1, 1, {{0, 1, 3}}, 0},
          {Op::Write, 4, 4, {{0, 4, 0}}, 4}}},
        {"partial writes when nearly full",
         6,
         1,
         {{Op::Write, 5, 5, {{0, 5, 0}}, 5},
          {Op::Write, 4, 1, {{0, 1, 5}}, 6},
          {Op::Read, 2, 2, {{0, 2, 0}}, 4},
          {Op::Write, 4, 2, {{0, 2, 0}}, 6},
          {Op::Read, 9, 6, {{0, 4, 2}, {4, 2, 0}}, 0}}},
        {"partial reads of fewer frames than asked",
         6,
         8,
         {{Op::Write, 3, 3, {{0, 3, 0}}, 3},
          {Op::Read, 5, 3, {{0, 3, 0}}, 0},
          {Op::Write, 6, 6, {{0, 3, 3}, {3, 3, 0}}, 6},
          {Op::Read, 2, 2, {{0, 2, 3}}, 4},
          {Op::Read, 7, 4, {{0, 1, 5}, {1, 3, 0}}, 0}}},
        {"capacity 1, one channel",
         1,
         1,
         {{Op::Write, 3, 1, {{0, 1, 0}}, 1},
          {Op::Write, 1, 0, {}, 1},
          {Op::Read, 2, 1, {{0, 1, 0}}, 0},
          {Op::Write, 2, 1, {{0, 1, 0}}, 1},
          {Op::Read, 1, 1, {{0, 1, 0}}, 0}}},
        {"capacity 1, eight channels",
         1,
         8,
         {{Op::Write, 1, 1, {{0, 1, 0}}, 1}, {Op::Read, 1, 1, {{0, 1, 0}}, 0}, {Op::Read, 1, 0, {}, 0}}},
        {"a discard drops the oldest frames, and the next read starts after them",
         4,
         2,
         {{Op::Write, 4, 4, {{0, 4, 0}}, 4},
          {Op::Discard, 3, 3, {}, 1},
          {Op::Write, 2, 2, {{0, 2, 0}}, 3},
          {Op::Read, 2, 2, {{0, 1, 3}, {1, 1, 0}}, 1},
          {Op::Discard, 5, 1, {}, 0},
          {Op::Discard, 1, 0, {}, 0}}},
    };

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh ring, so its first write starts at slot 0 and the slots in the
        // table hold.
        sono::FrameRing ring(c.capacity, c.channels);
        ASSERT_TRUE(ring.valid());
        EXPECT_EQ(ring.capacity(), c.capacity);
        EXPECT_EQ(ring.channels(), c.channels);
        // An empty ring offers its full capacity: no slot is held back to tell full from empty.
        EXPECT_EQ(ring.writable(), c.capacity);
        const float *storage = nullptr; // where the first write's first piece lands: slot 0
        // Running totals of frames that are not reduced at the wrap. They number the samples and
        // are also what framesWritten and framesRead must report.
        std::uint64_t nextWritten = 0;
        std::uint64_t nextRead = 0;
        for (std::size_t s = 0; s < c.steps.size(); ++s) {
            const Step &step = c.steps[s];
            SCOPED_TRACE("step " + std::to_string(s));
            std::vector<Piece> seen;
            std::size_t moved = 0;
            if (step.op == Op::Write) {
                // The callback may run not at all, once or twice before write returns. The total
                // advances only afterwards, because the callback adds the piece's offset to it
                // itself.
                moved =
                    ring.write(step.asked, [&](float *destination, std::size_t offset, std::size_t count) {
                        if (storage == nullptr) {
                            storage = destination;
                        }
                        // The pointer difference counts floats, so dividing by the channels gives
                        // a frame slot: 9 floats at 3 channels is slot 3.
                        seen.push_back(
                            {offset, count, static_cast<std::size_t>(destination - storage) / c.channels});
                        for (std::size_t f = 0; f < count; ++f) {
                            for (std::size_t ch = 0; ch < c.channels; ++ch) {
                                // The destination index restarts at 0 for each piece, while the
                                // sample's frame number carries the offset on from the piece
                                // before.
                                destination[f * c.channels + ch] =
                                    sampleOf(nextWritten + offset + f, c.channels, ch);
                            }
                        }
                    });
                nextWritten += moved;
            } else if (step.op == Op::Read) {
                moved = ring.read(step.asked, [&](const float *source, std::size_t offset,
                                                  std::size_t count) {
                    // The storage pointer is set by now, because a read only hands over frames
                    // that an earlier write of the same case put there.
                    seen.push_back({offset, count, static_cast<std::size_t>(source - storage) / c.channels});
                    for (std::size_t f = 0; f < count; ++f) {
                        for (std::size_t ch = 0; ch < c.channels; ++ch) {
                            // A failed assertion leaves only this callback; the checks after the
                            // operation still run.
                            ASSERT_EQ(source[f * c.channels + ch],
                                      sampleOf(nextRead + offset + f, c.channels, ch))
                                << "frame " << nextRead + offset + f << " channel " << ch;
                        }
                    }
                });
                nextRead += moved;
            } else {
                moved = ring.discard(step.asked);
                // Dropped frames count as read. After 4 frames written and 3 discarded, the next
                // read must start with frame 3, from slot 3.
                nextRead += moved;
            }
            EXPECT_EQ(moved, step.moved);
            // A discard has no callback, so both sides are empty for it.
            EXPECT_EQ(seen, step.pieces);
            EXPECT_EQ(ring.readable(), step.readableAfter);
            // Readable and writable frames add up to the capacity after each step.
            EXPECT_EQ(ring.writable(), c.capacity - step.readableAfter);
            EXPECT_EQ(ring.framesWritten(), nextWritten);
            EXPECT_EQ(ring.framesRead(), nextRead);
        }
    }
}

TEST_F(Ring, AShapeWithoutStorageLeavesARingThatMovesNothing)
{
    struct Shape {
        const char *name;
        std::size_t capacity;
        std::size_t channels;
        int refuseNth; // the heap's refusal, 0: none
        int allocationsAsked;
    };
    // With a 64-bit size_t, SIZE_MAX / 8 + 1 is 2^61 frames; times 2 channels and 4 bytes that is
    // 2^64, which wraps to 0. In the last row the frames times the channels already wrap: 2^63
    // times 4. Both must be refused without asking the heap.
    const Shape shapes[] = {
        {"the heap refuses the block", 16, 2, 1, 1},
        {"no frames", 0, 2, 0, 0},
        {"no channels", 16, 0, 0, 0},
        // Its byte count would wrap to a small block.
        {"more floats than a byte count can hold", SIZE_MAX / 8 + 1, 2, 0, 0},
        {"a frame count times the channels that wraps", SIZE_MAX / 2 + 1, 4, 0, 0},
    };
    for (const Shape &shape : shapes) {
        SCOPED_TRACE(shape.name);
        // The list of sites keeps growing through the loop, so each shape is judged by the
        // difference. A refused request is listed too, which is why the first row expects 1.
        const std::size_t asked = emuhost::heap().allocationSites.size();
        // Set anew for each shape, so the refusal of the first row does not carry over to the
        // next.
        emuhost::heap().refuseNth = shape.refuseNth;
        sono::FrameRing ring(shape.capacity, shape.channels);
        EXPECT_EQ(static_cast<int>(emuhost::heap().allocationSites.size() - asked), shape.allocationsAsked);
        EXPECT_EQ(emuhost::heap().live, 0);
        EXPECT_FALSE(ring.valid());
        // The capacity reads 0 and not the one asked for. The ring is then full and empty at once,
        // and every operation moves nothing.
        EXPECT_EQ(ring.capacity(), 0u);
        EXPECT_EQ(ring.writable(), 0u);
        EXPECT_EQ(ring.readable(), 0u);
        // Without storage there is no valid pointer to hand out, so no callback may run, even
        // though 4 frames are asked for.
        int calls = 0;
        EXPECT_EQ(ring.write(4, [&](float *, std::size_t, std::size_t) { ++calls; }), 0u);
        EXPECT_EQ(ring.read(4, [&](const float *, std::size_t, std::size_t) { ++calls; }), 0u);
        EXPECT_EQ(ring.discard(4), 0u);
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(ring.framesWritten(), 0u);
        EXPECT_EQ(ring.framesRead(), 0u);
    }
}

TEST_F(Ring, TheStorageIsOneHostBlockUnderTheCallersTagHeldAsLongAsTheRing)
{
    {
        // The inner scope ends the ring's life before the test does, so that the release in its
        // destructor can be checked below.
        sono::FrameRing ring(100, 3, "block_stream", 42);
        ASSERT_TRUE(ring.valid());
        EXPECT_EQ(emuhost::heap().live, 1);
        ASSERT_EQ(emuhost::heap().allocationSites.size(), 1u);
        EXPECT_EQ(emuhost::heap().allocationSites[0], (std::pair<std::string, int>{"block_stream", 42}));
        EXPECT_EQ(testlog::eventsStartingWith("MyHeapAlloc"),
                  std::vector<std::string>{"MyHeapAlloc block_stream"});
    }
    EXPECT_EQ(emuhost::heap().live, 0);
    EXPECT_EQ(testlog::eventsStartingWith("MyHeapFree"), std::vector<std::string>{"MyHeapFree block_stream"});
}

// Varying block sizes, some beyond the capacity, from a fixed sequence.
class BlockSizes {
public:
    BlockSizes(std::uint32_t seed, std::size_t largest) : state_(seed), largest_(largest) {}
    std::size_t next()
    {
        // Unsigned arithmetic wraps modulo 2^32 by definition, so a seed gives the same sequence
        // on every run and platform.
        state_ = state_ * 1664525u + 1013904223u;
        // The shift drops the lowest bits, which repeat after short periods in a generator of this
        // kind. The result runs from 1 to largest_, which must not be 0; with 700, some blocks
        // exceed the ring's 509 frames.
        return 1 + (state_ >> 8) % largest_;
    }

private:
    std::uint32_t state_;
    std::size_t largest_;
};

TEST_F(Ring, EveryFrameOfALongTwoThreadStreamArrivesOnceAndInOrder)
{
    constexpr std::uint64_t kFrames = 2'000'000;
    // Each channel carries the bare frame number, so the bound applies to the frames alone and not
    // to frames times channels.
    static_assert(kFrames < (1u << 24), "frame numbers must be exact as floats");
    constexpr std::size_t kChannels = 3;
    constexpr std::size_t kCapacity = 509; // prime, so the seam falls everywhere in a block
    sono::FrameRing ring(kCapacity, kChannels);
    ASSERT_TRUE(ring.valid());

    // Each side stops once the other has stopped and nothing is left to
    // move, so that a ring losing or repeating frames fails instead of
    // waiting for ever.
    std::atomic<bool> producerDone{false};
    std::atomic<bool> consumerDone{false};
    // A plain integer is enough: only the producer changes it, and join makes its final value
    // visible here.
    std::uint64_t badOffsets = 0; // the producer's, read after join

    std::thread producer([&] {
        BlockSizes sizes(1, 700);
        std::uint64_t sent = 0;
        while (sent < kFrames && !consumerDone.load(std::memory_order_acquire)) {
            // The last block is cut to what remains, so the producer never sends more than
            // kFrames.
            const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(sizes.next(), kFrames - sent));
            std::size_t filled = 0;
            const std::size_t taken =
                ring.write(want, [&](float *destination, std::size_t offset, std::size_t count) {
                    // A piece must start where the one before it ended: 0 for the first, the first
                    // one's count for the second. A mismatch adds 1.
                    badOffsets += offset != filled;
                    for (std::size_t f = 0; f < count; ++f) {
                        const auto value = static_cast<float>(sent + offset + f);
                        for (std::size_t ch = 0; ch < kChannels; ++ch) {
                            destination[f * kChannels + ch] = value;
                        }
                    }
                    filled += count;
                });
            // The frames handed to the callback must add up to the count that write returns, since
            // that count advances the stream.
            badOffsets += filled != taken;
            sent += taken;
            // The ring is full; yielding gives the consumer a chance to make room.
            if (taken == 0) {
                std::this_thread::yield();
            }
        }
        // Set after the last write, with release order, so a consumer that sees the flag also sees
        // all the frames written before it.
        producerDone.store(true, std::memory_order_release);
    });

    BlockSizes sizes(2, 600);
    std::uint64_t received = 0;
    std::uint64_t misplaced = 0;
    // Starts at kFrames, one past the last valid frame, so that min can lower it to the first bad
    // one.
    std::uint64_t firstMisplaced = kFrames;
    std::uint64_t consumerBadOffsets = 0;
    while (received < kFrames) {
        // This must be loaded before the read. If the flag was already set and the read still
        // finds nothing, no more frames can come. Loaded afterwards, it could hide frames written
        // between the empty read and the load, and the loop would end too early.
        const bool lastChance = producerDone.load(std::memory_order_acquire);
        std::size_t handed = 0;
        const std::size_t got =
            ring.read(sizes.next(), [&](const float *source, std::size_t offset, std::size_t count) {
                consumerBadOffsets += offset != handed;
                for (std::size_t f = 0; f < count; ++f) {
                    const auto expected = static_cast<float>(received + offset + f);
                    for (std::size_t ch = 0; ch < kChannels; ++ch) {
                        if (source[f * kChannels + ch] != expected) {
                            // Counts samples, not frames, so one misplaced frame can add 3.
                            // Counting keeps a broken stream from printing a failure for each
                            // sample.
                            ++misplaced;
                            firstMisplaced = std::min(firstMisplaced, received + offset + f);
                        }
                    }
                }
                handed += count;
            });
        consumerBadOffsets += handed != got;
        received += got;
        if (got == 0) {
            if (lastChance) {
                break;
            }
            std::this_thread::yield();
        }
    }
    // Must come before join. If the loop above broke off early, the producer may be facing a full
    // ring and would otherwise never leave its loop.
    consumerDone.store(true, std::memory_order_release);
    producer.join();

    EXPECT_EQ(received, kFrames);
    EXPECT_EQ(misplaced, 0u) << "first frame out of place: " << firstMisplaced;
    EXPECT_EQ(badOffsets, 0u);
    EXPECT_EQ(consumerBadOffsets, 0u);
    // Read after join, when neither side moves any more, so the totals are final.
    EXPECT_EQ(ring.framesWritten(), kFrames);
    EXPECT_EQ(ring.framesRead(), kFrames);
    EXPECT_EQ(ring.readable(), 0u);
}

} // namespace
