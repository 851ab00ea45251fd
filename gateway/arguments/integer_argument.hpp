// Numbers given as Scilab integers (int8 ... uint64). pa_deviceinfo gives
// channel counts as int32, so a count, device or rate may well arrive as one:
// the newer commands take it as the number it holds; the original ones keep
// refusing it, after a warning that says to give double(...) of it.
#ifndef SONO_INTEGER_ARGUMENT_HPP
#define SONO_INTEGER_ARGUMENT_HPP

#include <string>
#include <vector>

namespace sono {

// Whether the argument at `address` is of one of Scilab's integer types.
bool isIntegerArgument(int *address);

// Its elements as doubles, column by column (exact up to 2^53, far beyond any
// count, device or rate the commands take); false when the host cannot read
// them.
bool readIntegerValues(int *address, int *rows, int *columns, std::vector<double> *values);

// A real vector of doubles or of a Scilab integer type at `address`, one
// element at least, as doubles; false for any other value.
bool readRealVector(int *address, std::vector<double> *values);

// "int32(2)" for a 1 x 1 integer, "an int32 matrix" otherwise; "an
// integer" when the host does not tell its type.
std::string describeInteger(int *address);

// The warning of an original command given an integer at input `position`:
// "WARNING: NAME: input argument #3 is int32(2), an integer, where NAME takes
// doubles: give double(...) of it, ...".
void warnAboutIntegerArgument(const char *fname, int position, int *address);

// The same for the value of an option.
void warnAboutIntegerOption(const char *fname, const char *option, int *address);

} // namespace sono

#endif
