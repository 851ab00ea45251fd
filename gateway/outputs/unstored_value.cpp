// Scilab on Linux is built by the same compiler family as the gateway: its
// value is deleted through its own virtual destructor.
#include "unstored_value.hpp"

#include "internal.hxx"

namespace sono {

void dropUnstoredValue(void *value) { delete static_cast<types::InternalType *>(value); }

} // namespace sono
