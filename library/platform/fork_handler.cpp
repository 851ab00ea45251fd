/*
 * Registers child-only fork handlers with pthread_atfork.
 */
#include "fork_handler.hpp"

#include <pthread.h>

namespace sono {

// Registering the same handler twice runs it twice per fork.
bool runInForkedChild(void (*handler)()) { return pthread_atfork(nullptr, nullptr, handler) == 0; }

} // namespace sono
