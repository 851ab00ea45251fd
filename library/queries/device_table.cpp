// The whole device list from one enumeration: every column that pa_deviceinfo
// shows and the device-name matching reads, filled in one bracket so that all
// of them describe the same devices.
#include "sonocore.h"

#include "name_column.hpp"
#include "portaudio_bracket.hpp"
#include "sonohost.h"
#include "table_column.hpp"

namespace {

constexpr char kSource[] = "device_table";

void fillDevice(sonoDeviceTable &table, sono::NameColumn &names, sono::NameColumn &hostApiNames,
                PaDeviceIndex i)
{
    // The records are PortAudio's and read only inside the bracket.
    const PaDeviceInfo *info = Pa_GetDeviceInfo(i);
    const PaHostApiInfo *api = info != nullptr ? Pa_GetHostApiInfo(info->hostApi) : nullptr;
    names.set(i, info != nullptr ? info->name : nullptr);
    hostApiNames.set(i, api != nullptr ? api->name : nullptr);
    sono::setElement(table.defaultSampleRates, i, info != nullptr ? info->defaultSampleRate : -1.0);
    sono::setElement(table.maxInputChannels, i, info != nullptr ? info->maxInputChannels : -1);
    sono::setElement(table.maxOutputChannels, i, info != nullptr ? info->maxOutputChannels : -1);
    sono::setElement(table.defaultLowInputLatencies, i,
                     info != nullptr ? info->defaultLowInputLatency : -1.0);
    sono::setElement(table.defaultLowOutputLatencies, i,
                     info != nullptr ? info->defaultLowOutputLatency : -1.0);
    sono::setElement(table.defaultHighInputLatencies, i,
                     info != nullptr ? info->defaultHighInputLatency : -1.0);
    sono::setElement(table.defaultHighOutputLatencies, i,
                     info != nullptr ? info->defaultHighOutputLatency : -1.0);
}

} // namespace

void getDeviceTable(sonoDeviceTable *table)
{
    *table = sonoDeviceTable{};
    const sono::QueryBracket bracket;
    const PaDeviceIndex devices = Pa_GetDeviceCount();
    if (devices < 0) {
        return;
    }
    sonoDeviceTable filled{};
    sono::NameColumn names(devices, kSource);
    sono::NameColumn hostApiNames(devices, kSource);
    filled.defaultSampleRates = sono::newColumn<double>(devices, kSource);
    filled.maxInputChannels = sono::newColumn<int>(devices, kSource);
    filled.maxOutputChannels = sono::newColumn<int>(devices, kSource);
    filled.defaultLowInputLatencies = sono::newColumn<double>(devices, kSource);
    filled.defaultLowOutputLatencies = sono::newColumn<double>(devices, kSource);
    filled.defaultHighInputLatencies = sono::newColumn<double>(devices, kSource);
    filled.defaultHighOutputLatencies = sono::newColumn<double>(devices, kSource);
    for (PaDeviceIndex i = 0; i < devices; ++i) {
        fillDevice(filled, names, hostApiNames, i);
    }
    filled.names = names.release();
    filled.hostApiNames = hostApiNames.release();
    filled.count = devices;
    *table = filled;
}

void releaseDeviceTable(sonoDeviceTable *table)
{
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
