// pa_deviceinfo: up to nine columns, one per device attribute, all from one
// enumeration of the devices, so that every column describes the same
// devices however the list changes around the call.
#include "argument_counts.hpp"
#include "device_table.hpp"
#include "host_api.hpp"
#include "table_outputs.hpp"
#include "sonocore.h"
#include "sonogate.h"

namespace {

constexpr int kMostOutputs = 9;

template <typename T, T *sonoDeviceTable::*column, SciErr (*create)(void *, int, int, int, const T *)>
SciErr numericOutput(const sonoDeviceTable &table, int position)
{
    return sono::numericOutput(table.*column, table.count, position, create);
}

template <char **sonoDeviceTable::*column>
SciErr namesOutput(const sonoDeviceTable &table, int position)
{
    return sono::namesOutput(table.*column, table.count, position);
}

// Output k is made by entry k - 1, in the order the user receives them.
const sono::ColumnOutput<sonoDeviceTable> kOutputs[kMostOutputs] = {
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
    if (!sono::countsAccepted({0, 0}, {1, kMostOutputs})) {
        return 0;
    }
    sono::DeviceTable snapshot;
    sono::returnTableOutputs(fname, snapshot, kOutputs);
    return 0;
}
