// Scilab's interrupt (Ctrl-C sets its execution-break flag) wired to the
// library's waits.
#ifndef SONO_INTERRUPT_WIRING_HPP
#define SONO_INTERRUPT_WIRING_HPP

namespace sono {

// Hands the library the check that reads Scilab's flag; called before every
// command that waits on a stream.
void watchInterrupt();

} // namespace sono

#endif
