#include "semaphore_wait.hpp"

#include <ctime>

namespace sono {

void waitOnSemaphore(sem_t *semaphore, long milliseconds)
{
    timespec deadline{};
    (void)clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += milliseconds / 1000;
    deadline.tv_nsec += (milliseconds % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    if (semaphore == nullptr) {
        (void)clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
        return;
    }
    // A signal (Scilab's SIGINT) interrupts the wait early; the caller looks
    // at the stream and the interrupt check, then waits again.
    (void)sem_clockwait(semaphore, CLOCK_MONOTONIC, &deadline);
}

} // namespace sono
