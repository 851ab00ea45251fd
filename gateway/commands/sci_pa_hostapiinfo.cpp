// [names, types, defin, defout, counts] = pa_hostapiinfo(): PortAudio's host
// APIs from one enumeration, one row each, in PortAudio's order.
#include "argument_counts.hpp"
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
SciErr createAsDoubles(void *context, int position, int rows, int columns, const int *values)
{
    const std::vector<double> doubles(values, values + rows * columns);
    return createMatrixOfDouble(context, position, rows, columns, doubles.data());
}

template <int *sonoHostApiTable::*column>
SciErr numericOutput(const sonoHostApiTable &table, int position)
{
    return sono::numericOutput(table.*column, table.count, position, createAsDoubles);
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
    if (!sono::countsAccepted({0, 0}, {1, kMostOutputs})) {
        return 0;
    }
    sono::HostApiTable snapshot;
    sono::returnTableOutputs(fname, snapshot, kOutputs);
    return 0;
}
