#include "end_signal.hpp"

#include <ctime>

namespace sono {

namespace {

timespec after(long milliseconds)
{
    timespec when{};
    (void)clock_gettime(CLOCK_MONOTONIC, &when);
    when.tv_sec += milliseconds / 1000;
    when.tv_nsec += (milliseconds % 1000) * 1000000L;
    if (when.tv_nsec >= 1000000000L) {
        when.tv_sec += 1;
        when.tv_nsec -= 1000000000L;
    }
    return when;
}

} // namespace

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
    const timespec deadline = after(milliseconds);
    if (!usable_) {
        (void)clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
        return;
    }
    // A signal (Scilab's SIGINT) interrupts the wait early; the caller looks
    // at the stream and the interrupt check, then waits again.
    (void)sem_clockwait(&semaphore_, CLOCK_MONOTONIC, &deadline);
}

} // namespace sono
