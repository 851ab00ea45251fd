#include "interrupt_check.hpp"

#include "sonocore.h"

namespace {

// Set and asked on the interpreter's thread only.
sonoInterruptCheck currentCheck = nullptr;

} // namespace

void setInterruptCheck(sonoInterruptCheck check) { currentCheck = check; }

namespace sono {

bool interruptRequested() { return currentCheck != nullptr && currentCheck() != 0; }

} // namespace sono
