// A value made with Scilab's struct calls that never reached an output slot
// (a later call failed), handed back.
#ifndef SONO_UNSTORED_VALUE_HPP
#define SONO_UNSTORED_VALUE_HPP

namespace sono {

// `value` is a scilabVar (Scilab's types::InternalType), or null.
void dropUnstoredValue(void *value);

} // namespace sono

#endif
