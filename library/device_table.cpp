// The whole device list from one enumeration: every column that pa_deviceinfo
// shows and the device-name matching reads, filled in one bracket so that all
// of them describe the same devices.
#include "sonocore.h"

#include "host_block.hpp"
#include "name_column.hpp"
#include "pa_bracket.hpp"
#include "sonohost.h"

namespace {

constexpr char kSource[] = "device_table";

template <typename T>
T *newColumn(PaDeviceIndex devices)
{
    return sono::hostAllocArray<T>(devices, kSource, __LINE__);
}

// A column that could not be allocated stays null and is skipped.
template <typename T>
void setElement(T *column, PaDeviceIndex i, T value)
{
    if (column != nullptr) {
        column[i] = value;
    }
}

// Takes the pointer by reference so that it can be nulled after the free; releasing the same
// column twice is then harmless.
template <typename T>
void releaseColumn(T *&column)
{
    if (column != nullptr) {
        MyHeapFree(column, kSource, __LINE__);
        column = nullptr;
    }
}

void fillDevice(sonoDeviceTable &table, sono::NameColumn &names, sono::NameColumn &hostApiNames,
                PaDeviceIndex i)
{
    // The records are PortAudio's and read only inside the bracket.
    const PaDeviceInfo *info = Pa_GetDeviceInfo(i);
    // The host API is reached through the device record, so a device without a record has no host
    // API name either.
    const PaHostApiInfo *api = info != nullptr ? Pa_GetHostApiInfo(info->hostApi) : nullptr;
    names.set(i, info != nullptr ? info->name : nullptr);
    hostApiNames.set(i, api != nullptr ? api->name : nullptr);
    // A device without a record still gets its row, marked with -1 in each numeric column, so that
    // index i means the same device in every column.
    setElement(table.defaultSampleRates, i, info != nullptr ? info->defaultSampleRate : -1.0);
    setElement(table.maxInputChannels, i, info != nullptr ? info->maxInputChannels : -1);
    setElement(table.maxOutputChannels, i, info != nullptr ? info->maxOutputChannels : -1);
    setElement(table.defaultLowInputLatencies, i, info != nullptr ? info->defaultLowInputLatency : -1.0);
    setElement(table.defaultLowOutputLatencies, i, info != nullptr ? info->defaultLowOutputLatency : -1.0);
    setElement(table.defaultHighInputLatencies, i, info != nullptr ? info->defaultHighInputLatency : -1.0);
    setElement(table.defaultHighOutputLatencies, i,
               info != nullptr ? info->defaultHighOutputLatency : -1.0);
}

} // namespace

// Overwrites the caller's table without freeing it, so a table already filled must go through
// releaseDeviceTable first or its columns leak.
void getDeviceTable(sonoDeviceTable *table)
{
    *table = sonoDeviceTable{};
    // Lives until the function returns, so the device count and every record read in fillDevice
    // fall inside the same bracket.
    const sono::QueryBracket bracket;
    const PaDeviceIndex devices = Pa_GetDeviceCount();
    // PortAudio reports a failure as a negative count; the caller then keeps the zeroed table,
    // with count 0 and null columns.
    if (devices < 0) {
        return;
    }
    // Built aside and copied out at the end, so the caller's table stays empty until all rows are
    // filled.
    sonoDeviceTable filled{};
    sono::NameColumn names(devices, kSource);
    sono::NameColumn hostApiNames(devices, kSource);
    filled.defaultSampleRates = newColumn<double>(devices);
    filled.maxInputChannels = newColumn<int>(devices);
    filled.maxOutputChannels = newColumn<int>(devices);
    filled.defaultLowInputLatencies = newColumn<double>(devices);
    filled.defaultLowOutputLatencies = newColumn<double>(devices);
    filled.defaultHighInputLatencies = newColumn<double>(devices);
    filled.defaultHighOutputLatencies = newColumn<double>(devices);
    for (PaDeviceIndex i = 0; i < devices; ++i) {
        fillDevice(filled, names, hostApiNames, i);
    }
    // Hands the name arrays over to the table; from here releaseDeviceTable has to free them.
    filled.names = names.release();
    filled.hostApiNames = hostApiNames.release();
    // Set even when a column could not be allocated, so a reader must check each column for null
    // and not rely on the count alone.
    filled.count = devices;
    *table = filled;
}

void releaseDeviceTable(sonoDeviceTable *table)
{
    // The name arrays are released by element count, so count must still hold its filled value
    // here and is zeroed only at the end.
    sono::releaseNames(table->names, table->count, kSource);
    sono::releaseNames(table->hostApiNames, table->count, kSource);
    releaseColumn(table->defaultSampleRates);
    releaseColumn(table->maxInputChannels);
    releaseColumn(table->maxOutputChannels);
    releaseColumn(table->defaultLowInputLatencies);
    releaseColumn(table->defaultLowOutputLatencies);
    releaseColumn(table->defaultHighInputLatencies);
    releaseColumn(table->defaultHighOutputLatencies);
    table->count = 0;
}
