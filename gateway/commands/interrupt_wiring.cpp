/*
 * Lets the library's waits poll Scilab's execution-break flag through a registered callback,
 * nonzero meaning interrupted.
 */
#include "interrupt_wiring.hpp"

#include "host_api.hpp"
#include "sonocore.h"

extern "C" {
#include "configvariable_interface.h"
}

namespace sono {

namespace {

int executionBreakRequested() { return isExecutionBreak(); }

} // namespace

void watchInterrupt() { setInterruptCheck(executionBreakRequested); }

} // namespace sono
