// A bounded wait on a semaphore, on the clock each platform's semaphores
// wait by: CLOCK_MONOTONIC where sem_clockwait exists (so that a change of
// the wall clock neither shortens nor stretches it), the real-time clock
// on Windows (winpthreads has only sem_timedwait).
#ifndef SONO_SEMAPHORE_WAIT_HPP
#define SONO_SEMAPHORE_WAIT_HPP

#include <semaphore.h>

namespace sono {

// Returns once `semaphore` is posted (taking the post) or after
// `milliseconds`; without a semaphore (null), sleeps them.
void waitOnSemaphore(sem_t *semaphore, long milliseconds);

} // namespace sono

#endif
