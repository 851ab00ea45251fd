// The caller's interrupt (Ctrl-C in Scilab), asked while the library waits.
#ifndef SONO_INTERRUPT_CHECK_HPP
#define SONO_INTERRUPT_CHECK_HPP

namespace sono {

// Whether the check set with setInterruptCheck asks to stop; false without one.
bool interruptRequested();

} // namespace sono

#endif
