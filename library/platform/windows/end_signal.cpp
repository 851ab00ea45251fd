// The end signal on Windows: MinGW's POSIX semaphore (winpthreads, linked
// statically), whose timed wait takes a deadline on the real-time clock;
// sem_post never blocks there either.
#include "end_signal.hpp"

#include <ctime>

namespace sono {

EndSignal::EndSignal() : semaphore_(), usable_(sem_init(&semaphore_, 0, 0) == 0) {}

EndSignal::~EndSignal()
{
    if (usable_) {
        (void)sem_destroy(&semaphore_);
    }
}

void EndSignal::notify()
{
    if (usable_) {
        (void)sem_post(&semaphore_);
    }
}

void EndSignal::waitFor(long milliseconds)
{
    timespec deadline{};
    (void)clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += milliseconds / 1000;
    deadline.tv_nsec += (milliseconds % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    if (!usable_) {
        const timespec pause{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
        (void)nanosleep(&pause, nullptr);
        return;
    }
    (void)sem_timedwait(&semaphore_, &deadline);
}

} // namespace sono
