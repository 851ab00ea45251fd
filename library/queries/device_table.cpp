// The whole device list from one enumeration: every column that pa_deviceinfo
// shows and the device-name matching reads, filled in one bracket so that all
// of them describe the same devices.
#include "sonocore.h"

#include "name_column.hpp"
#include "portaudio_bracket.hpp"
#include "sonohost.h"
#include "table_column.hpp"
#include "table_fill.hpp"

namespace {

constexpr char kSource[] = "device_table";

// The host API's name is reached through the device record's index, so a missing device record
// skips that lookup; either record missing gives null, which the column stores as "error".
const char *hostApiNameOf(const PaDeviceInfo *info)
{
    return sono::nameOf(info != nullptr ? Pa_GetHostApiInfo(info->hostApi) : nullptr);
}

// Deduces T from the member pointer, so a double member reads -1.0 without a record and an int
// member -1.
template <typename T>
sono::Field<PaDeviceInfo, T> field(T PaDeviceInfo::*member)
{
    return sono::Field<PaDeviceInfo, T>{member};
}

} // namespace

void getDeviceTable(sonoDeviceTable *table)
{
    *table = sonoDeviceTable{};
    // Declared before the columns, so it is destroyed after them and PortAudio's records stay
    // readable during the whole fill.
    const sono::QueryBracket bracket;
    const PaDeviceIndex devices = Pa_GetDeviceCount();
    // A negative count is a PortAudio error code; the table then stays all null with count 0. A
    // count of 0 goes on and asks for zero-element columns.
    if (devices < 0) {
        return;
    }
    sono::NameColumn names(devices, kSource);
    sono::NameColumn hostApiNames(devices, kSource);
    sono::NumericColumn<double> rates(devices, kSource);
    sono::NumericColumn<int> maxInput(devices, kSource);
    sono::NumericColumn<int> maxOutput(devices, kSource);
    sono::NumericColumn<double> lowInput(devices, kSource);
    sono::NumericColumn<double> lowOutput(devices, kSource);
    sono::NumericColumn<double> highInput(devices, kSource);
    sono::NumericColumn<double> highOutput(devices, kSource);
    // Columns fail independently. If copying the name of device 3 fails, names 0 to 2 and their
    // array are freed and that column ends up null, while the other columns are still filled.
    sono::fillColumns(devices, Pa_GetDeviceInfo, sono::filling(names, sono::nameOf<PaDeviceInfo>),
                      sono::filling(hostApiNames, hostApiNameOf),
                      sono::filling(rates, field(&PaDeviceInfo::defaultSampleRate)),
                      sono::filling(maxInput, field(&PaDeviceInfo::maxInputChannels)),
                      sono::filling(maxOutput, field(&PaDeviceInfo::maxOutputChannels)),
                      sono::filling(lowInput, field(&PaDeviceInfo::defaultLowInputLatency)),
                      sono::filling(lowOutput, field(&PaDeviceInfo::defaultLowOutputLatency)),
                      sono::filling(highInput, field(&PaDeviceInfo::defaultHighInputLatency)),
                      sono::filling(highOutput, field(&PaDeviceInfo::defaultHighOutputLatency)));
    table->names = names.release();
    table->hostApiNames = hostApiNames.release();
    table->defaultSampleRates = rates.release();
    table->maxInputChannels = maxInput.release();
    table->maxOutputChannels = maxOutput.release();
    table->defaultLowInputLatencies = lowInput.release();
    table->defaultLowOutputLatencies = lowOutput.release();
    table->defaultHighInputLatencies = highInput.release();
    table->defaultHighOutputLatencies = highOutput.release();
    // Set even when some column is null, so a positive count does not prove that a given array
    // exists; each pointer has to be checked.
    table->count = devices;
}

void releaseDeviceTable(sonoDeviceTable *table)
{
    // The name columns need the count to free each string, so it is reset only at the end. Every
    // pointer is nulled as it is released, so a second call frees nothing.
    sono::releaseNames(table->names, table->count, kSource);
    sono::releaseNames(table->hostApiNames, table->count, kSource);
    sono::releaseColumn(table->defaultSampleRates, kSource);
    sono::releaseColumn(table->maxInputChannels, kSource);
    sono::releaseColumn(table->maxOutputChannels, kSource);
    sono::releaseColumn(table->defaultLowInputLatencies, kSource);
    sono::releaseColumn(table->defaultLowOutputLatencies, kSource);
    sono::releaseColumn(table->defaultHighInputLatencies, kSource);
    sono::releaseColumn(table->defaultHighOutputLatencies, kSource);
    table->count = 0;
}
