// PortAudio's host APIs (ALSA, JACK, ...) from one enumeration in one bracket.
#include "sonocore.h"

#include "name_column.hpp"
#include "portaudio_bracket.hpp"
#include "sonohost.h"
#include "table_column.hpp"

namespace {

constexpr char kSource[] = "host_api_table";

} // namespace

void getHostApiTable(sonoHostApiTable *table)
{
    *table = sonoHostApiTable{};
    const sono::QueryBracket bracket;
    const PaHostApiIndex apis = Pa_GetHostApiCount();
    if (apis < 0) {
        return;
    }
    sonoHostApiTable filled{};
    sono::NameColumn names(apis, kSource);
    filled.types = sono::newColumn<int>(apis, kSource);
    filled.defaultInputDevices = sono::newColumn<int>(apis, kSource);
    filled.defaultOutputDevices = sono::newColumn<int>(apis, kSource);
    filled.deviceCounts = sono::newColumn<int>(apis, kSource);
    for (PaHostApiIndex i = 0; i < apis; ++i) {
        const PaHostApiInfo *info = Pa_GetHostApiInfo(i);
        names.set(i, info != nullptr ? info->name : nullptr);
        sono::setElement(filled.types, i, info != nullptr ? static_cast<int>(info->type) : -1);
        sono::setElement(filled.defaultInputDevices, i,
                         info != nullptr ? info->defaultInputDevice : paNoDevice);
        sono::setElement(filled.defaultOutputDevices, i,
                         info != nullptr ? info->defaultOutputDevice : paNoDevice);
        sono::setElement(filled.deviceCounts, i, info != nullptr ? info->deviceCount : -1);
    }
    filled.names = names.release();
    filled.count = apis;
    *table = filled;
}

void releaseHostApiTable(sonoHostApiTable *table)
{
    sono::releaseNames(table->names, table->count, kSource);
    sono::releaseColumn(table->types, kSource);
    sono::releaseColumn(table->defaultInputDevices, kSource);
    sono::releaseColumn(table->defaultOutputDevices, kSource);
    sono::releaseColumn(table->deviceCounts, kSource);
    table->count = 0;
}
