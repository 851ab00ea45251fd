// The per-device tables: one attribute of every PortAudio device, as a
// counted array from the host's heap, element i for device index i.
#include "sonocore.h"

#include "name_column.hpp"
#include "portaudio_bracket.hpp"
#include "table_column.hpp"
#include "table_fill.hpp"

namespace {

constexpr char kSource[] = "pa_deviceinfo";

// Every table is one enumeration in a bracket of its own. The count is 0
// until the array exists and is complete, so a null result always reads 0.
// With no devices the allocator is still asked for a zero-element block and
// its answer is returned.
template <typename Column, typename Read>
typename Column::Block deviceTable(int *count, Read read)
{
    *count = 0;
    const sono::QueryBracket bracket;
    const PaDeviceIndex devices = Pa_GetDeviceCount();
    if (devices < 0) {
        return nullptr;
    }
    Column column(devices, kSource);
    sono::fillColumns(devices, Pa_GetDeviceInfo, sono::filling(column, read));
    typename Column::Block elements = column.release();
    if (elements != nullptr) {
        *count = devices;
    }
    return elements;
}

template <typename T>
T *numericTable(int *count, T PaDeviceInfo::*field)
{
    return deviceTable<sono::NumericColumn<T>>(count, sono::Field<PaDeviceInfo, T>{field});
}

} // namespace

char **getDeviceInfoName(int *count)
{
    return deviceTable<sono::NameColumn>(count, sono::nameOf<PaDeviceInfo>);
}

int *getDeviceInfoMaxInputChannels(int *count)
{
    return numericTable(count, &PaDeviceInfo::maxInputChannels);
}

int *getDeviceInfoMaxOutputChannels(int *count)
{
    return numericTable(count, &PaDeviceInfo::maxOutputChannels);
}

double *getDeviceInfoDefaultLowInputLatency(int *count)
{
    return numericTable(count, &PaDeviceInfo::defaultLowInputLatency);
}

double *getDeviceInfoDefaultLowOutputLatency(int *count)
{
    return numericTable(count, &PaDeviceInfo::defaultLowOutputLatency);
}

double *getDeviceInfoDefaultHighInputLatency(int *count)
{
    return numericTable(count, &PaDeviceInfo::defaultHighInputLatency);
}

double *getDeviceInfoDefaultHighOutputLatency(int *count)
{
    return numericTable(count, &PaDeviceInfo::defaultHighOutputLatency);
}

double *getDeviceInfoDefaultSampleRate(int *count)
{
    return numericTable(count, &PaDeviceInfo::defaultSampleRate);
}
