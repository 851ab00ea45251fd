/*
 * Turns Scilab integers into doubles and words the warnings about them. The host's precision code
 * picks the typed getter, and one template copies what that getter delivers, so the eight types
 * share a single path. describeInteger reads through the same path to show a lone value, and both
 * warnings build on its text. readRealVector puts integers and plain doubles behind one test of
 * shape. Apart from the two warnings nothing here prints, and a failed read is told only by the
 * return value.
 */
#include "integer_argument.hpp"

#include "hint_output.hpp"
#include "host_api.hpp"

#include <cstdio>

namespace sono {

namespace {

// The getter passed in fixes Element, so the pointer type matches the precision that the caller
// has switched on.
template <typename Element>
bool copied(SciErr (*get)(void *, int *, int *, int *, Element **), int *address, int *rows, int *columns,
            std::vector<double> *values)
{
    Element *data = nullptr;
    SciErr status = get(pvApiCtx, address, rows, columns, &data);
    // A null pointer is accepted when there are no elements: a 0 x 0 matrix then yields an empty
    // vector and true.
    if (status.iErr != 0 || (data == nullptr && *rows * *columns > 0)) {
        return false;
    }
    values->assign(data, data + static_cast<std::ptrdiff_t>(*rows) * *columns);
    return true;
}

const char *typeName(int precision)
{
    switch (precision) {
    case SCI_INT8:
        return "int8";
    case SCI_INT16:
        return "int16";
    case SCI_INT32:
        return "int32";
    case SCI_INT64:
        return "int64";
    case SCI_UINT8:
        return "uint8";
    case SCI_UINT16:
        return "uint16";
    case SCI_UINT32:
        return "uint32";
    case SCI_UINT64:
        return "uint64";
    default:
        return nullptr;
    }
}

} // namespace

bool isIntegerArgument(int *address) { return isIntegerType(pvApiCtx, address) != 0; }

bool readIntegerValues(int *address, int *rows, int *columns, std::vector<double> *values)
{
    int precision = 0;
    if (getMatrixOfIntegerPrecision(pvApiCtx, address, &precision).iErr != 0) {
        return false;
    }
    switch (precision) {
    case SCI_INT8:
        return copied(getMatrixOfInteger8, address, rows, columns, values);
    case SCI_INT16:
        return copied(getMatrixOfInteger16, address, rows, columns, values);
    case SCI_INT32:
        return copied(getMatrixOfInteger32, address, rows, columns, values);
    case SCI_INT64:
        return copied(getMatrixOfInteger64, address, rows, columns, values);
    case SCI_UINT8:
        return copied(getMatrixOfUnsignedInteger8, address, rows, columns, values);
    case SCI_UINT16:
        return copied(getMatrixOfUnsignedInteger16, address, rows, columns, values);
    case SCI_UINT32:
        return copied(getMatrixOfUnsignedInteger32, address, rows, columns, values);
    case SCI_UINT64:
        return copied(getMatrixOfUnsignedInteger64, address, rows, columns, values);
    default:
        return false;
    }
}

std::string describeInteger(int *address)
{
    int precision = 0;
    // A failed query and a precision outside the eight known ones both end as a null name.
    const char *name =
        getMatrixOfIntegerPrecision(pvApiCtx, address, &precision).iErr == 0 ? typeName(precision) : nullptr;
    if (name == nullptr) {
        return "an integer";
    }
    int rows = 0;
    int columns = 0;
    std::vector<double> values;
    if (readIntegerValues(address, &rows, &columns, &values) && values.size() == 1) {
        // The longest texts, such as 18446744073709551616 for the largest uint64 after rounding to
        // double, have 20 characters and fit with room to spare.
        char number[32];
        (void)std::snprintf(number, sizeof number, "%.0f", values[0]);
        return std::string(name) + "(" + number + ")";
    }
    // The unsigned names sound like "you", hence "a uint8 matrix" but "an int8 matrix". Empty
    // matrices and values that could not be read also end here.
    return std::string(name[0] == 'u' ? "a " : "an ") + name + " matrix";
}

void warnAboutIntegerArgument(const char *fname, int position, int *address)
{
    printWarning(fname, "input argument #" + std::to_string(position) + " is " + describeInteger(address) +
                            ", of an integer type, where " + fname +
                            " takes doubles: give double(...) of it (pa_deviceinfo gives channel counts as "
                            "int32: double(maxin(k)))");
}

void warnAboutIntegerOption(const char *fname, const char *option, int *address)
{
    printWarning(fname, std::string("the value of option \"") + option + "\" is " + describeInteger(address) +
                            ", of an integer type, where " + fname +
                            " takes doubles: give double(...) of it");
}

bool readRealVector(int *address, std::vector<double> *values)
{
    int rows = 0;
    int columns = 0;
    // An integer hypermatrix skips this branch and is refused by the hypermatrix test below.
    if (isIntegerArgument(address) && isHypermatType(pvApiCtx, address) == 0) {
        return readIntegerValues(address, &rows, &columns, values) && (rows == 1 || columns == 1) &&
               rows * columns >= 1;
    }
    if (isDoubleType(pvApiCtx, address) == 0 || isVarComplex(pvApiCtx, address) != 0 ||
        isHypermatType(pvApiCtx, address) != 0) {
        return false;
    }
    double *data = nullptr;
    // The element count is tested besides the shape because a 1 x 0 matrix has one row and would
    // otherwise pass as a vector.
    if (getMatrixOfDouble(pvApiCtx, address, &rows, &columns, &data).iErr != 0 ||
        (rows != 1 && columns != 1) || rows * columns < 1) {
        return false;
    }
    values->assign(data, data + static_cast<std::ptrdiff_t>(rows) * columns);
    return true;
}

} // namespace sono
