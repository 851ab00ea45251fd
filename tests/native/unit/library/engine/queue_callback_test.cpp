// The duplex callback on a block stream's queues, buffer by buffer: what it
// plays and records, and where it counts gaps and drops.
#include "duplex_callback.hpp"
#include "doubles_fixture.hpp"
#include "frame_ring.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

constexpr std::size_t kBuffer = 8;

class QueueCallback : public DoublesTest {
protected:
    // Queues `count` frames of one column: frame f reads `first + f`.
    static void writeCounter(sono::FrameRing &queue, float first, std::size_t count)
    {
        ASSERT_EQ(queue.write(count,
                              [&](float *to, std::size_t offset, std::size_t n) {
                                  for (std::size_t f = 0; f < n; ++f) {
                                      to[f] = first + static_cast<float>(offset + f);
                                  }
                              }),
                  count);
    }
    // One callback of kBuffer frames; returns what it played (stream width 1).
    std::vector<float> play(int *result = nullptr)
    {
        std::vector<float> out(kBuffer, -1.0f);
        const int code = sono::duplexCallback(nullptr, out.data(), kBuffer, nullptr, 0, &record_);
        if (result != nullptr) {
            *result = code;
        }
        return out;
    }
    sono::DuplexRecord record_;
};

TEST_F(QueueCallback, SilenceBetweenQueuedFramesIsStarvationAndSilenceAroundThemIsNot)
{
    sono::FrameRing queue(64, 1);
    record_.outQueue = &queue;
    record_.outChannels = 1;
    record_.outStreamChannels = 1;

    // Nothing queued yet: silence, and no gap, since nothing was written.
    EXPECT_EQ(play(), std::vector<float>(kBuffer, 0.0f));
    EXPECT_EQ(record_.queues.firstWritten, -1);

    writeCounter(queue, 1.0f, 5); // frames 8..12 of the stream
    EXPECT_EQ(play(), (std::vector<float>{1, 2, 3, 4, 5, 0, 0, 0}));
    EXPECT_EQ(record_.queues.firstWritten, 8);
    EXPECT_EQ(play(), std::vector<float>(kBuffer, 0.0f)); // the queue is dry
    // The silence is a gap only once a queued frame follows it.
    EXPECT_EQ(record_.queues.starved, 0);
    EXPECT_EQ(record_.queues.firstStarved, -1);

    writeCounter(queue, 6.0f, 10);
    EXPECT_EQ(play(), (std::vector<float>{6, 7, 8, 9, 10, 11, 12, 13}));
    EXPECT_EQ(record_.queues.starved, 3 + 8);
    EXPECT_EQ(record_.queues.firstStarved, 13);

    // The end is no gap: told to drain, the stream completes once the queue
    // is empty, and the silence after the last frame is not counted.
    __atomic_store_n(&record_.draining, 1, __ATOMIC_RELEASE);
    int result = -1;
    EXPECT_EQ(play(&result), (std::vector<float>{14, 15, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(result, paComplete);
    EXPECT_EQ(record_.drained, 1);
    EXPECT_EQ(record_.queues.starved, 11);
    EXPECT_EQ(record_.frameIndex, 5 * static_cast<std::int64_t>(kBuffer));
    EXPECT_EQ(sono::framesMoved(record_), sono::framesToMove(record_));
}

TEST_F(QueueCallback, AFullInputQueueDropsWhatDoesNotFitAndCountsItFromItsFrame)
{
    // Two columns on device channels 3 and 1 of a stream of 3.
    sono::FrameRing queue(10, 2);
    const int map[] = {2, 0};
    record_.inQueue = &queue;
    record_.inChannels = 2;
    record_.inMap = map;
    record_.inStreamChannels = 3;
    std::vector<float> in(kBuffer * 3);
    const auto capture = [&](std::int64_t first) {
        for (std::size_t f = 0; f < kBuffer; ++f) {
            for (std::size_t c = 0; c < 3; ++c) {
                in[f * 3 + c] =
                    static_cast<float>(100 * c) + static_cast<float>(first) + static_cast<float>(f);
            }
        }
        return sono::duplexCallback(in.data(), nullptr, kBuffer, nullptr, 0, &record_);
    };
    EXPECT_EQ(capture(0), paContinue);
    EXPECT_EQ(capture(8), paContinue); // room for 2 of its 8 frames
    EXPECT_EQ(record_.queues.dropped, 6);
    EXPECT_EQ(record_.queues.firstDropped, 10);

    std::vector<float> got;
    EXPECT_EQ(queue.read(10, [&](const float *from, std::size_t,
                                 std::size_t n) { got.insert(got.end(), from, from + 2 * n); }),
              10u);
    for (std::size_t f = 0; f < 10; ++f) {
        EXPECT_EQ(got[2 * f], 200.0f + static_cast<float>(f)) << f; // channel 3
        EXPECT_EQ(got[2 * f + 1], static_cast<float>(f)) << f;      // channel 1
    }
    // Room again: nothing more is dropped, and the first drop stays where it was.
    EXPECT_EQ(capture(16), paContinue);
    EXPECT_EQ(record_.queues.dropped, 6);
    EXPECT_EQ(record_.queues.firstDropped, 10);
    EXPECT_EQ(queue.readable(), kBuffer);
    // An input stream never ends by itself.
    __atomic_store_n(&record_.draining, 1, __ATOMIC_RELEASE);
    EXPECT_EQ(capture(24), paContinue);
}

TEST_F(QueueCallback, PlayedColumnsSitOnTheirMappedChannelsAndTheOthersAreSilent)
{
    sono::FrameRing queue(16, 2);
    const int map[] = {3, 1};
    record_.outQueue = &queue;
    record_.outChannels = 2;
    record_.outMap = map;
    record_.outStreamChannels = 4;
    ASSERT_EQ(queue.write(2,
                          [](float *to, std::size_t, std::size_t n) {
                              for (std::size_t i = 0; i < 2 * n; ++i) {
                                  to[i] = static_cast<float>(i + 1);
                              }
                          }),
              2u);
    std::vector<float> out(2 * 4, -1.0f);
    EXPECT_EQ(sono::duplexCallback(nullptr, out.data(), 2, nullptr, 0, &record_), paContinue);
    EXPECT_EQ(out, (std::vector<float>{0, 2, 0, 1, 0, 4, 0, 3}));
}

TEST_F(QueueCallback, AGivenUpStreamTouchesNoQueue)
{
    sono::FrameRing queue(16, 1);
    record_.outQueue = &queue;
    record_.outChannels = 1;
    record_.outStreamChannels = 1;
    writeCounter(queue, 1.0f, 4);
    sono::neutralise(record_);
    int result = -1;
    EXPECT_EQ(play(&result), std::vector<float>(kBuffer, 0.0f));
    EXPECT_EQ(result, paAbort);
    EXPECT_EQ(queue.readable(), 4u);
}

} // namespace
