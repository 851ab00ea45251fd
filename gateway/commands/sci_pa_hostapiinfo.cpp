// [names, types, defin, defout, counts] = pa_hostapiinfo(): PortAudio's host
// APIs from one enumeration, one row each, in PortAudio's order.
#include "device_table.hpp"
#include "host_api.hpp"
#include "table_outputs.hpp"
#include "sonogate.h"

#include <vector>

namespace {

constexpr int kMostOutputs = 5;

SciErr namesOutput(const sonoHostApiTable &table, int position)
{
    return sono::namesOutput(table.names, table.count, position);
}

// Numbers as doubles, so that a default device can be handed straight to
// the commands that take a device.
template <int *sonoHostApiTable::*column>
SciErr numericOutput(const sonoHostApiTable &table, int position)
{
    const int *values = table.*column;
    if (values == nullptr) {
        return sono::emptyOutput(position);
    }
    const std::vector<double> doubles(values, values + table.count);
    return createMatrixOfDouble(pvApiCtx, position, table.count, 1, doubles.data());
}

const sono::ColumnOutput<sonoHostApiTable> kOutputs[kMostOutputs] = {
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
    sono::returnTableOutputs(fname, snapshot, kOutputs);
    return 0;
}
