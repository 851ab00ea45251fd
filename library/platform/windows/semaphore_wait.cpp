// MinGW's POSIX semaphore (winpthreads, linked statically), whose timed
// wait takes a deadline on the real-time clock.
#include "semaphore_wait.hpp"

#include <ctime>

namespace sono {

void waitOnSemaphore(sem_t *semaphore, long milliseconds)
{
    if (semaphore == nullptr) {
        const timespec pause{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
        (void)nanosleep(&pause, nullptr);
        return;
    }
    const timespec deadline = clockAfter(CLOCK_REALTIME, milliseconds);
    (void)sem_timedwait(semaphore, &deadline);
}

} // namespace sono
