// Reading the commands' scalar arguments.
#ifndef SONO_SCALAR_ARGUMENT_HPP
#define SONO_SCALAR_ARGUMENT_HPP

#include "argument_address.hpp"
#include "host_api.hpp"

namespace sono {

// Reads input `position` as a real scalar double and truncates it toward
// zero to a 32-bit integer (NaN, infinities and out-of-range values give
// INT32_MIN). The checks run in order: readable, of double type (else the
// translated `wrongTypeMessage`), 1 x 1 (with no further dimension), real, and readable as a double. The
// first that fails raises its message and gives false. A newer command also
// takes a 1 x 1 integer of any type (int8 ... uint64) as the number it holds;
// an original one (keepsItsAnswers) refuses it with `wrongTypeMessage` as it
// always has, after a warning that says to give double(...) of it.
bool readScalarArgument(const char *fname, int position, const char *wrongTypeMessage, int *value);

// Whether the argument holds one element: 1 x 1, and no 1 x 1 x N
// hypermatrix, which Scilab also reports as one row and one column.
bool isSingleElement(int *address);

// The same checks from the type on, for an argument whose address has been
// reached already.
bool readScalarAt(const char *fname, int position, int *address, const char *wrongTypeMessage, int *value);

// Input `position` as the number it was given (a 1 x 1 double or integer,
// untruncated), for a message about it; NaN for anything else. Raises nothing.
double numberAsGiven(int position);

} // namespace sono

#endif
