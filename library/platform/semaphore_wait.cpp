#include "semaphore_wait.hpp"

#include <ctime>

namespace sono {

void waitOnSemaphore(sem_t *semaphore, long milliseconds)
{
    const timespec deadline = clockAfter(CLOCK_MONOTONIC, milliseconds);
    if (semaphore == nullptr) {
        (void)clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
        return;
    }
    // A signal (Scilab's SIGINT) interrupts the wait early; the caller looks
    // at the stream and the interrupt check, then waits again.
    (void)sem_clockwait(semaphore, CLOCK_MONOTONIC, &deadline);
}

} // namespace sono
