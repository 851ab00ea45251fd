// A lock-free queue of small trivially copyable items between exactly one
// producer thread and one consumer thread, in the style of the frame ring:
// each side owns one index and only reads the other's, so that neither
// waits, locks, allocates or enters the kernel. The mixer hands sounds to
// the audio thread through one and gets them back, ended, through another.
//
// Who may call what:
//   the creating thread (never the audio thread): construction, destruction;
//   the producer only: push();
//   the consumer only: pop();
//   either side: capacity(), valid().
#ifndef SONO_SPSC_QUEUE_HPP
#define SONO_SPSC_QUEUE_HPP

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>

namespace sono {

template <typename T>
class SpscQueue {
    static_assert(std::is_trivially_copyable_v<T>, "items are copied in and out as they are");
    static_assert(std::atomic<std::uint64_t>::is_always_lock_free,
                  "a locking atomic could make the audio thread wait");

public:
    // Without its storage the queue is not valid() and takes nothing.
    explicit SpscQueue(std::size_t capacity) : items_(new (std::nothrow) T[capacity == 0 ? 1 : capacity]())
    {
        if (items_) {
            capacity_ = capacity;
        }
    }
    SpscQueue(const SpscQueue &) = delete;
    SpscQueue &operator=(const SpscQueue &) = delete;

    bool valid() const noexcept { return capacity_ != 0; }
    std::size_t capacity() const noexcept { return capacity_; }

    // Producer: false when the queue is full.
    bool push(const T &item) noexcept
    {
        const std::uint64_t own = pushed_.load(std::memory_order_relaxed);
        // Acquire: the consumer's read of the slot it freed comes before it
        // is overwritten here.
        if (own - popped_.load(std::memory_order_acquire) >= capacity_) {
            return false;
        }
        items_[own % capacity_] = item;
        // Seq_cst rather than release: the mixer's refusal of a late sound
        // orders this store against its load of the audio thread's progress.
        pushed_.store(own + 1, std::memory_order_seq_cst);
        return true;
    }

    // Consumer: false when the queue is empty.
    bool pop(T &item) noexcept
    {
        const std::uint64_t own = popped_.load(std::memory_order_relaxed);
        if (pushed_.load(std::memory_order_seq_cst) == own) {
            return false;
        }
        item = items_[own % capacity_];
        popped_.store(own + 1, std::memory_order_release);
        return true;
    }

private:
    std::unique_ptr<T[]> items_;
    std::size_t capacity_ = 0;
    alignas(64) std::atomic<std::uint64_t> pushed_{0}; // the producer's
    alignas(64) std::atomic<std::uint64_t> popped_{0}; // the consumer's
};

} // namespace sono

#endif
