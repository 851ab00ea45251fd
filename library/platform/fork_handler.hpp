// A handler for the child of a fork, which inherits the parent's memory but
// none of its other threads.
#ifndef SONO_FORK_HANDLER_HPP
#define SONO_FORK_HANDLER_HPP

namespace sono {

// Has `handler` run in every child forked from now on, in the child's only
// thread. True when it is set (or when the platform never forks).
bool runInForkedChild(void (*handler)());

} // namespace sono

#endif
