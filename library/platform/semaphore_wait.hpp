// A bounded wait on a semaphore, on the clock each platform's semaphores
// wait by: CLOCK_MONOTONIC where sem_clockwait exists (so that a change of
// the wall clock neither shortens nor stretches it), the real-time clock
// on Windows (winpthreads has only sem_timedwait).
#ifndef SONO_SEMAPHORE_WAIT_HPP
#define SONO_SEMAPHORE_WAIT_HPP

#include <semaphore.h>

#include <ctime>

namespace sono {

// `milliseconds` from now on `clock`, as the timed waits take a deadline.
inline timespec clockAfter(clockid_t clock, long milliseconds)
{
    timespec when{};
    (void)clock_gettime(clock, &when);
    when.tv_sec += milliseconds / 1000;
    when.tv_nsec += (milliseconds % 1000) * 1000000L;
    if (when.tv_nsec >= 1000000000L) {
        when.tv_sec += 1;
        when.tv_nsec -= 1000000000L;
    }
    return when;
}

// Returns once `semaphore` is posted (taking the post) or after
// `milliseconds`; without a semaphore (null), sleeps them.
void waitOnSemaphore(sem_t *semaphore, long milliseconds);

} // namespace sono

#endif
