// pa_deviceinfo: up to eight columns, one per device attribute. Each output
// asked for runs its own enumeration; outputs not asked for cost nothing.
#include "host_api.hpp"
#include "sonocore.h"
#include "sonogate.h"

namespace {

constexpr char kSource[] = "sci_pa_deviceinfo";
constexpr int kMostOutputs = 8;

// What making one output gave: the position it was created at, and the
// host's status of the creation (zeroed where nothing had to be created).
struct Made {
    int position;
    SciErr status;
};

int positionOf(int k)
{
    return *getNbInputArgument(pvApiCtx) + k;
}

// No array from the library (no PortAudio, or no memory) is no error: the
// output is the empty matrix.
Made emptyOutput(int position)
{
    (void)createEmptyMatrix(pvApiCtx, position);
    return Made{position, SciErr{}};
}

// The creating operations copy the array, so it is released before their
// status is examined and no failure path keeps it.
template <typename T, T *(*table)(int *),
          SciErr (*create)(void *, int, int, int, const T *)>
Made numericOutput(int k)
{
    int count = 0;
    T *values = table(&count);
    const int position = positionOf(k);
    if (values == nullptr) {
        return emptyOutput(position);
    }
    const SciErr status = create(pvApiCtx, position, count, 1, values);
    MyHeapFree(values, kSource, __LINE__);
    return Made{position, status};
}

Made namesOutput(int k)
{
    int count = 0;
    char **names = getDeviceInfoName(&count);
    const int position = positionOf(k);
    if (names == nullptr) {
        return emptyOutput(position);
    }
    // Scilab 6 makes a string matrix without elements a 0x0 string for which
    // isempty() is false; without devices the user gets [] instead, as the
    // numeric outputs become.
    if (count == 0) {
        freeArrayOfString(names, count);
        return emptyOutput(position);
    }
    const SciErr status = createMatrixOfString(pvApiCtx, position, count, 1, names);
    freeArrayOfString(names, count);
    return Made{position, status};
}

// Output k is made by entry k - 1, in the order the user receives them.
Made (*const kOutputs[kMostOutputs])(int k) = {
    namesOutput,
    numericOutput<double, getDeviceInfoDefaultSampleRate, createMatrixOfDouble>,
    numericOutput<int, getDeviceInfoMaxInputChannels, createMatrixOfInteger32>,
    numericOutput<int, getDeviceInfoMaxOutputChannels, createMatrixOfInteger32>,
    numericOutput<double, getDeviceInfoDefaultLowInputLatency, createMatrixOfDouble>,
    numericOutput<double, getDeviceInfoDefaultLowOutputLatency, createMatrixOfDouble>,
    numericOutput<double, getDeviceInfoDefaultHighInputLatency, createMatrixOfDouble>,
    numericOutput<double, getDeviceInfoDefaultHighOutputLatency, createMatrixOfDouble>,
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
    for (int k = 1; k <= kMostOutputs; ++k) {
        if (*getNbOutputArgument(pvApiCtx) < k) {
            continue;
        }
        Made made = kOutputs[k - 1](k);
        if (made.status.iErr != 0) {
            printError(&made.status, 0);
            Scierror(999, _("%s: Memory allocation error.\n"), fname);
            return 0;
        }
        *assignOutputVariable(pvApiCtx, k) = made.position;
    }
    returnArguments(pvApiCtx);
    return 0;
}
