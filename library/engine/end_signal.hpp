// A wake-up from PortAudio's stream-finished callback to the thread that
// waits for the stream's end. notify() is a sem_post: async-signal-safe,
// never blocks, and enters the kernel only when a waiter sleeps, so it may
// run on PortAudio's audio thread. The waiter sleeps a bounded time, so a
// stream that ends without the callback (a lost device) is still seen.
#ifndef SONO_END_SIGNAL_HPP
#define SONO_END_SIGNAL_HPP

#include <semaphore.h>

namespace sono {

class EndSignal {
public:
    EndSignal();
    ~EndSignal();
    EndSignal(const EndSignal &) = delete;
    EndSignal &operator=(const EndSignal &) = delete;

    void notify();
    // Returns once notified (a notification given earlier counts) or after
    // `milliseconds`, whichever comes first.
    void waitFor(long milliseconds);

private:
    sem_t semaphore_;
    bool usable_;
};

} // namespace sono

#endif
