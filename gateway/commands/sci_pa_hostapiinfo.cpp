// [names, types, defin, defout, counts] = pa_hostapiinfo(): PortAudio's host
// APIs from one enumeration, one row each, in PortAudio's order.
#include "device_table.hpp"
#include "host_api.hpp"
#include "sonogate.h"

#include <vector>

namespace {

constexpr int kMostOutputs = 5;

SciErr namesOutput(const sonoHostApiTable &table, int position)
{
    // As pa_deviceinfo's names: [] rather than Scilab 6's 0x0 string.
    if (table.names == nullptr || table.count == 0) {
        (void)createEmptyMatrix(pvApiCtx, position);
        return SciErr{};
    }
    return createMatrixOfString(pvApiCtx, position, table.count, 1, table.names);
}

// Numbers as doubles, so that a default device can be handed straight to
// the commands that take a device.
template <int *sonoHostApiTable::*column>
SciErr numericOutput(const sonoHostApiTable &table, int position)
{
    const int *values = table.*column;
    if (values == nullptr) {
        (void)createEmptyMatrix(pvApiCtx, position);
        return SciErr{};
    }
    const std::vector<double> doubles(values, values + table.count);
    return createMatrixOfDouble(pvApiCtx, position, table.count, 1, doubles.data());
}

SciErr (*const kOutputs[kMostOutputs])(const sonoHostApiTable &, int) = {
    namesOutput,
    numericOutput<&sonoHostApiTable::types>,
    numericOutput<&sonoHostApiTable::defaultInputDevices>,
    numericOutput<&sonoHostApiTable::defaultOutputDevices>,
    numericOutput<&sonoHostApiTable::deviceCounts>,
};

} // namespace

int sci_pa_hostapiinfo(char *fname, int /*fnameLength*/)
{
    if (checkInputArgument(pvApiCtx, 0, 0) == 0) {
        return 0;
    }
    if (checkOutputArgument(pvApiCtx, 1, kMostOutputs) == 0) {
        return 0;
    }
    sono::HostApiTable snapshot;
    for (int k = 1; k <= *getNbOutputArgument(pvApiCtx) && k <= kMostOutputs; ++k) {
        const int position = *getNbInputArgument(pvApiCtx) + k;
        SciErr status = kOutputs[k - 1](snapshot.get(), position);
        if (status.iErr != 0) {
            snapshot.release();
            printError(&status, 0);
            Scierror(999, _("%s: Memory allocation error.\n"), fname);
            return 0;
        }
        *assignOutputVariable(pvApiCtx, k) = position;
    }
    snapshot.release();
    returnArguments(pvApiCtx);
    return 0;
}
