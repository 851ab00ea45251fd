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
    timespec deadline{};
    (void)clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += milliseconds / 1000;
    deadline.tv_nsec += (milliseconds % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    (void)sem_timedwait(semaphore, &deadline);
}

} // namespace sono
