// pa_deviceinfo: up to nine columns, one per device attribute, all from one
// enumeration of the devices, so that every column describes the same
// devices however the list changes around the call.
#include "device_table.hpp"
#include "host_api.hpp"
#include "sonocore.h"
#include "sonogate.h"

namespace {

constexpr int kMostOutputs = 9;

// What making one output gave: the position it was created at, and the
// host's status of the creation (zeroed where nothing had to be created).
struct Made {
    int position;
    SciErr status;
};

// A column the library could not make (no PortAudio, or no memory) is no
// error: the output is the empty matrix.
Made emptyOutput(int position)
{
    (void)createEmptyMatrix(pvApiCtx, position);
    return Made{position, SciErr{}};
}

template <typename T, T *sonoDeviceTable::*column, SciErr (*create)(void *, int, int, int, const T *)>
Made numericOutput(const sonoDeviceTable &table, int position)
{
    const T *values = table.*column;
    if (values == nullptr) {
        return emptyOutput(position);
    }
    return Made{position, create(pvApiCtx, position, table.count, 1, values)};
}

template <char **sonoDeviceTable::*column>
Made namesOutput(const sonoDeviceTable &table, int position)
{
    // Scilab 6 makes a string matrix without elements a 0x0 string for which
    // isempty() is false; without devices the user gets [] instead, as the
    // numeric outputs become.
    if (table.*column == nullptr || table.count == 0) {
        return emptyOutput(position);
    }
    return Made{position, createMatrixOfString(pvApiCtx, position, table.count, 1, table.*column)};
}

// Output k is made by entry k - 1, in the order the user receives them.
Made (*const kOutputs[kMostOutputs])(const sonoDeviceTable &, int) = {
    namesOutput<&sonoDeviceTable::names>,
    numericOutput<double, &sonoDeviceTable::defaultSampleRates, createMatrixOfDouble>,
    numericOutput<int, &sonoDeviceTable::maxInputChannels, createMatrixOfInteger32>,
    numericOutput<int, &sonoDeviceTable::maxOutputChannels, createMatrixOfInteger32>,
    numericOutput<double, &sonoDeviceTable::defaultLowInputLatencies, createMatrixOfDouble>,
    numericOutput<double, &sonoDeviceTable::defaultLowOutputLatencies, createMatrixOfDouble>,
    numericOutput<double, &sonoDeviceTable::defaultHighInputLatencies, createMatrixOfDouble>,
    numericOutput<double, &sonoDeviceTable::defaultHighOutputLatencies, createMatrixOfDouble>,
    namesOutput<&sonoDeviceTable::hostApiNames>,
};

} // namespace

int sci_pa_deviceinfo(char *fname, int /*fnameLength*/)
{
    if (checkInputArgument(pvApiCtx, 0, 0) == 0) {
        return 0;
    }
    if (checkOutputArgument(pvApiCtx, 1, kMostOutputs) == 0) {
        return 0;
    }
    sono::DeviceTable snapshot;
    for (int k = 1; k <= kMostOutputs; ++k) {
        if (*getNbOutputArgument(pvApiCtx) < k) {
            continue;
        }
        Made made = kOutputs[k - 1](snapshot.get(), *getNbInputArgument(pvApiCtx) + k);
        if (made.status.iErr != 0) {
            // The host copies what it creates: nothing of the table is kept.
            snapshot.release();
            printError(&made.status, 0);
            Scierror(999, _("%s: Memory allocation error.\n"), fname);
            return 0;
        }
        *assignOutputVariable(pvApiCtx, k) = made.position;
    }
    snapshot.release();
    returnArguments(pvApiCtx);
    return 0;
}
