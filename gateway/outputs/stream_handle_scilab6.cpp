// The handle in Scilab 6, through the stack interface's list calls.
#include "stream_handle.hpp"

#include "host_api.hpp"

#include <cmath>
#include <limits>

namespace sono {

// The && chain stops at the first refused call, so `list` is used only after createMList has set
// it. Items count from 1: the header row, then the number, then the token.
bool createHandle(int position, long long number, const char *token)
{
    const char *const fields[] = {kHandleType, "number", "token"};
    // Scilab's numbers are doubles, which hold whole numbers exactly up to 2^53.
    const double value = static_cast<double>(number);
    int *list = nullptr;
    return createMList(pvApiCtx, position, 3, &list).iErr == 0 &&
           createMatrixOfStringInList(pvApiCtx, position, list, 1, 1, 3, fields).iErr == 0 &&
           createMatrixOfDoubleInList(pvApiCtx, position, list, 2, 1, 1, &value).iErr == 0 &&
           createMatrixOfStringInList(pvApiCtx, position, list, 3, 1, 1, &token).iErr == 0;
}

namespace {

// The first text of a list item that is a matrix of texts, or "".
std::string firstText(int *list, int item)
{
    int *address = nullptr;
    if (getListItemAddress(pvApiCtx, list, item, &address).iErr != 0 ||
        isStringType(pvApiCtx, address) == 0) {
        return "";
    }
    int rows = 0;
    int columns = 0;
    char **texts = nullptr;
    if (getAllocatedMatrixOfString(pvApiCtx, address, &rows, &columns, &texts) != 0) {
        return "";
    }
    // The text is copied before the host's array is freed, and texts[0] is read only when the
    // matrix has an element.
    std::string first = rows * columns > 0 && texts[0] != nullptr ? texts[0] : "";
    freeAllocatedMatrixOfString(rows, columns, texts);
    return first;
}

} // namespace

bool readHandle(int position, HandleValue *value)
{
    int *list = nullptr;
    int items = 0;
    // Each test relies on the one before it, and *value is left untouched when any fails.
    if (getVarAddressFromPosition(pvApiCtx, position, &list).iErr != 0 || isMListType(pvApiCtx, list) == 0 ||
        getListItemNumber(pvApiCtx, list, &items).iErr != 0 || items < 1 ||
        firstText(list, 1) != kHandleType) {
        return false;
    }
    // Set first, so that a missing item 2, one that is not real, or one of another size such as 1
    // x 2 leaves NaN while the result is still true.
    value->number = std::numeric_limits<double>::quiet_NaN();
    value->token = items >= 3 ? firstText(list, 3) : "";
    int rows = 0;
    int columns = 0;
    double *number = nullptr;
    if (items >= 2 && getMatrixOfDoubleInList(pvApiCtx, list, 2, &rows, &columns, &number).iErr == 0 &&
        rows * columns == 1) {
        value->number = *number;
    }
    return true;
}

} // namespace sono
