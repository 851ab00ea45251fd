// PortAudio's host APIs (ALSA, JACK, ...) from one enumeration in one bracket.
#include "sonocore.h"

#include "name_column.hpp"
#include "portaudio_bracket.hpp"
#include "sonohost.h"
#include "table_column.hpp"
#include "table_fill.hpp"

namespace {

constexpr char kSource[] = "host_api_table";

// The type is an enum, cast here for the int column. A missing record gives -1 because 0 is itself
// a PortAudio type id, paInDevelopment.
int typeOf(const PaHostApiInfo *info) { return info != nullptr ? static_cast<int>(info->type) : -1; }

template <typename T>
sono::Field<PaHostApiInfo, T> field(T PaHostApiInfo::*member)
{
    return sono::Field<PaHostApiInfo, T>{member};
}

} // namespace

void getHostApiTable(sonoHostApiTable *table)
{
    *table = sonoHostApiTable{};
    // Stays open until the function returns, since the names are copied out of records that belong
    // to PortAudio.
    const sono::QueryBracket bracket;
    const PaHostApiIndex apis = Pa_GetHostApiCount();
    // An error code instead of a count leaves the cleared table as the result: null columns, count
    // 0.
    if (apis < 0) {
        return;
    }
    sono::NameColumn names(apis, kSource);
    sono::NumericColumn<int> types(apis, kSource);
    sono::NumericColumn<int> defaultInputs(apis, kSource);
    sono::NumericColumn<int> defaultOutputs(apis, kSource);
    sono::NumericColumn<int> deviceCounts(apis, kSource);
    // A missing record's default devices read -1, which is paNoDevice.
    sono::fillColumns(apis, Pa_GetHostApiInfo, sono::filling(names, sono::nameOf<PaHostApiInfo>),
                      sono::filling(types, typeOf),
                      sono::filling(defaultInputs, field(&PaHostApiInfo::defaultInputDevice)),
                      sono::filling(defaultOutputs, field(&PaHostApiInfo::defaultOutputDevice)),
                      sono::filling(deviceCounts, field(&PaHostApiInfo::deviceCount)));
    // Handing over empties each column object, so its destructor no longer frees the block and the
    // table owns it. A column that failed hands over null.
    table->names = names.release();
    table->types = types.release();
    table->defaultInputDevices = defaultInputs.release();
    table->defaultOutputDevices = defaultOutputs.release();
    table->deviceCounts = deviceCounts.release();
    table->count = apis;
}

void releaseHostApiTable(sonoHostApiTable *table)
{
    // Uses the count to free the individual strings, so it must still hold the value from the
    // fill; with 3 host APIs, three strings and then their array are freed.
    sono::releaseNames(table->names, table->count, kSource);
    sono::releaseColumn(table->types, kSource);
    sono::releaseColumn(table->defaultInputDevices, kSource);
    sono::releaseColumn(table->defaultOutputDevices, kSource);
    sono::releaseColumn(table->deviceCounts, kSource);
    table->count = 0;
}
