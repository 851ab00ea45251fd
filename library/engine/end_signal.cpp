/*
 * Wakes a waiting thread through a process-private semaphore that starts at 0; where sem_init
 * failed, nothing is posted or destroyed, and waits get a null semaphore.
 */
#include "end_signal.hpp"

#include "semaphore_wait.hpp"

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

void EndSignal::waitFor(long milliseconds) { waitOnSemaphore(usable_ ? &semaphore_ : nullptr, milliseconds); }

} // namespace sono
