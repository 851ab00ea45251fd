// pa_playwav(y [, rate [, device]]): plays a sample matrix and returns once
// it has been played. The device is a number or a name.
#include "device_argument.hpp"
#include "engine_error.hpp"
#include "host_api.hpp"
#include "interrupt_wiring.hpp"
#include "scalar_argument.hpp"
#include "sonocore.h"
#include "sonogate.h"

#include <climits>
#include <cstdint>

namespace {

constexpr char kSource[] = "sci_pa_playwav";

// rows x columns, formed in 64 bits. A product beyond the engine's 32-bit
// count cannot be played whole; a count of 0 makes the conversion give null,
// which the engine reports as a bad buffer.
int sampleCountOf(int rows, int columns)
{
    const std::int64_t product = static_cast<std::int64_t>(rows) * columns;
    return product > INT_MAX || product < INT_MIN ? 0 : static_cast<int>(product);
}

} // namespace

int sci_pa_playwav(char *fname, int /*fnameLength*/)
{
    if (checkInputArgument(pvApiCtx, 1, 3) == 0) {
        return 0;
    }
    if (checkOutputArgument(pvApiCtx, 0, 1) == 0) {
        return 0;
    }

    int *address = nullptr;
    SciErr status = getVarAddressFromPosition(pvApiCtx, 1, &address);
    if (status.iErr != 0) {
        sono::raiseUnreadable(fname, 1, status);
        return 0;
    }
    if (isDoubleType(pvApiCtx, address) == 0) {
        Scierror(999, _("%s: Wrong type for input argument #%d: A matrix expected.\n"), fname, 1);
        return 0;
    }
    // The stack interface reads only the real part and the first page of a
    // matrix, so a complex or N-D one would be played as something else.
    if (isVarComplex(pvApiCtx, address) != 0) {
        Scierror(999, _("%s: Wrong type for input argument #%d: A real matrix expected.\n"), fname, 1);
        return 0;
    }
    if (isHypermatType(pvApiCtx, address) != 0) {
        Scierror(999, _("%s: Wrong size for input argument #%d: A 2-D matrix expected.\n"), fname, 1);
        return 0;
    }
    int rows = 0;
    int columns = 0;
    double *values = nullptr;
    status = getMatrixOfDouble(pvApiCtx, address, &rows, &columns, &values);
    if (status.iErr != 0) {
        sono::raiseUnreadable(fname, 1, status);
        return 0;
    }

    // Each default runs a bracket of its own, so it is asked for only when
    // its argument is absent, at that argument's place in the order.
    const int inputs = *getNbInputArgument(pvApiCtx);
    int rate = 0;
    if (inputs <= 1) {
        rate = getDefaultOutputSampleRate();
    } else if (!sono::readScalarArgument(
                   fname, 2, _("%s: Wrong type for input argument #%d: A matrix expected.\n"), &rate)) {
        return 0;
    }
    int device = 0;
    if (inputs <= 2) {
        device = getDefaultOutputDeviceID();
    } else if (!sono::readDeviceArgument(fname, 3, sono::Direction::output,
                                         _("%s: Wrong type for input argument #%d: A matrix expected.\n"),
                                         &device)) {
        return 0;
    }

    const int sampleCount = sampleCountOf(rows, columns);
    float *samples = convertDoubleToSample(values, sampleCount);
    if (samples == nullptr && sampleCount > 0) {
        // A count of 0 stays the engine's bad buffer; a copy that could not
        // be allocated is a lack of memory.
        sono::raiseEngineError(fname, paInsufficientMemory, kSource);
        return 0;
    }
    sono::watchInterrupt();
    const int code = pa_playwav(samples, sampleCount, columns, device, rate);
    if (samples != nullptr) {
        MyHeapFree(samples, kSource, __LINE__);
    }
    if (code != 0) {
        sono::raiseEngineError(fname, code, kSource);
        return 0;
    }
    *assignOutputVariable(pvApiCtx, 1) = 0;
    returnArguments(pvApiCtx);
    return 0;
}
