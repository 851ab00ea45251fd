// A lock-free ring of interleaved float frames between exactly one producer
// thread and one consumer thread: Scilab's thread feeding frames that
// PortAudio's audio thread plays, or the audio thread handing recorded frames
// back to Scilab's thread. The audio thread must never wait, so neither side
// takes a lock, allocates or enters the kernel; each side owns one index and
// only reads the other's.
//
// Who may call what:
//   the creating thread (never the audio thread): construction, destruction,
//     once neither side runs any more;
//   the producer only: write();
//   the consumer only: read(), discard();
//   either side: writable(), readable(), framesWritten(), framesRead(),
//     valid(), capacity(), channels() -- exact for the caller's own next
//     operation, a snapshot of the other side's progress.
//
// The indices sit 64 bytes apart, so the object needs that alignment: a
// plain `new` or an automatic or static object gets it, a placement into a
// block of the host's heap does not.
#ifndef SONO_FRAME_RING_HPP
#define SONO_FRAME_RING_HPP

#include "host_block.hpp"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace sono {

class FrameRing {
public:
    // Without its storage (no room in the host's heap, no frames, no
    // channels, or more floats than an allocation can count) the ring is
    // not valid() and every operation moves 0 frames, so that the real-time
    // side needs no check of its own.
    FrameRing(std::size_t capacityFrames, std::size_t channels, const char *source = "frame_ring",
              int line = __builtin_LINE())
        : storage_(allocate(capacityFrames, channels, source, line), source, line)
    {
        if (storage_) {
            capacity_ = capacityFrames;
            channels_ = channels;
            // The first touch of a fresh page faults into the kernel; it
            // happens here, not on the audio thread's first pass.
            std::fill_n(storage_.get(), capacityFrames * channels, 0.0f);
        }
    }

    FrameRing(const FrameRing &) = delete;
    FrameRing &operator=(const FrameRing &) = delete;
    FrameRing(FrameRing &&) = delete;
    FrameRing &operator=(FrameRing &&) = delete;

    bool valid() const noexcept { return capacity_ != 0; }
    std::size_t capacity() const noexcept { return capacity_; }
    std::size_t channels() const noexcept { return channels_; }

    // Monotonic counts since construction; 64 bits do not wrap at any
    // sample rate within a process's life.
    std::uint64_t framesWritten() const noexcept { return written_.load(std::memory_order_acquire); }
    std::uint64_t framesRead() const noexcept { return read_.load(std::memory_order_acquire); }

    std::size_t readable() const noexcept { return filled(); }
    std::size_t writable() const noexcept { return capacity_ - filled(); }

    // Producer: takes up to `frames` frames through
    // fill(float *destination, std::size_t offsetFrames, std::size_t count),
    // which writes `count` interleaved frames at destination; offsetFrames
    // counts the frames of this write before them. At the wrap fill is
    // called twice, and never with count 0. Returns the frames taken. A
    // throwing fill ends the process (noexcept): it runs on the audio thread.
    template <typename Fill>
    std::size_t write(std::size_t frames, Fill &&fill) noexcept
    {
        const std::uint64_t own = written_.load(std::memory_order_relaxed);
        // Acquire: the consumer's last reads of the slots it freed come
        // before they are overwritten here.
        const std::uint64_t other = read_.load(std::memory_order_acquire);
        const std::size_t room = capacity_ - static_cast<std::size_t>(own - other);
        const std::size_t count = std::min(frames, room);
        if (count != 0) {
            pieces(own, count, [&](std::size_t slot, std::size_t offset, std::size_t n) {
                fill(storage_.get() + slot * channels_, offset, n);
            });
            written_.store(own + count, std::memory_order_release);
        }
        return count;
    }

    // Consumer: hands up to `frames` frames to
    // take(const float *source, std::size_t offsetFrames, std::size_t count),
    // in at most two pieces as write() does, then frees their slots.
    // Returns the frames handed over.
    template <typename Take>
    std::size_t read(std::size_t frames, Take &&take) noexcept
    {
        const std::uint64_t own = read_.load(std::memory_order_relaxed);
        const std::size_t count = std::min(frames, available(own));
        if (count != 0) {
            pieces(own, count, [&](std::size_t slot, std::size_t offset, std::size_t n) {
                take(static_cast<const float *>(storage_.get() + slot * channels_), offset, n);
            });
            read_.store(own + count, std::memory_order_release);
        }
        return count;
    }

    // Consumer: drops up to `frames` of the oldest frames unread; returns
    // how many it dropped.
    std::size_t discard(std::size_t frames) noexcept
    {
        const std::uint64_t own = read_.load(std::memory_order_relaxed);
        const std::size_t count = std::min(frames, available(own));
        if (count != 0) {
            read_.store(own + count, std::memory_order_release);
        }
        return count;
    }

private:
    static_assert(std::atomic<std::uint64_t>::is_always_lock_free,
                  "a locking atomic could make the audio thread wait");

    static float *allocate(std::size_t capacityFrames, std::size_t channels, const char *source, int line)
    {
        // Bounding the float count by the bytes an allocation can count
        // keeps its byte count from wrapping to a small block.
        if (capacityFrames == 0 || channels == 0 || capacityFrames > SIZE_MAX / sizeof(float) / channels) {
            return nullptr;
        }
        return hostAllocArray<float>(static_cast<std::int64_t>(capacityFrames * channels), source, line);
    }

    // Loading the read index before the written one keeps 0 <= written -
    // read <= capacity for either side: its own index is exact and the
    // other's only moves in the direction that keeps the difference in range.
    std::size_t filled() const noexcept
    {
        const std::uint64_t consumed = read_.load(std::memory_order_acquire);
        const std::uint64_t produced = written_.load(std::memory_order_acquire);
        return static_cast<std::size_t>(produced - consumed);
    }

    // Acquire: the producer's writes of those frames come before they are read.
    std::size_t available(std::uint64_t own) const noexcept
    {
        return static_cast<std::size_t>(written_.load(std::memory_order_acquire) - own);
    }

    // Splits `count` frames from the absolute index `start` at the end of the
    // storage; `count` is non-zero, so capacity_ is too.
    template <typename Piece>
    void pieces(std::uint64_t start, std::size_t count, Piece &&piece) const noexcept
    {
        const auto slot = static_cast<std::size_t>(start % capacity_);
        const std::size_t first = std::min(count, capacity_ - slot);
        piece(slot, std::size_t{0}, first);
        if (first < count) {
            piece(std::size_t{0}, first, count - first);
        }
    }

    // Fixed at construction; read by both sides, so apart from the indices.
    HostBlock<float> storage_;
    std::size_t capacity_ = 0;
    std::size_t channels_ = 0;

    alignas(64) std::atomic<std::uint64_t> written_{0}; // the producer's
    alignas(64) std::atomic<std::uint64_t> read_{0};    // the consumer's
};

} // namespace sono

#endif
