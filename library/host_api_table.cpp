// PortAudio's host APIs (ALSA, JACK, ...) from one enumeration in one bracket.
#include "sonocore.h"

#include "host_block.hpp"
#include "name_column.hpp"
#include "pa_bracket.hpp"
#include "sonohost.h"

namespace {

constexpr char kSource[] = "host_api_table";

int *newColumn(PaHostApiIndex apis)
{
    return sono::hostAllocArray<int>(apis, kSource, __LINE__);
}

// A column that could not be allocated is skipped, so the others are still filled and the caller
// finds NULL for that one alone.
void setElement(int *column, PaHostApiIndex i, int value)
{
    if (column != nullptr) {
        column[i] = value;
    }
}

// Takes the pointer by reference to reset the table's own field, so that releasing a table twice
// frees nothing twice.
void releaseColumn(int *&column)
{
    if (column != nullptr) {
        MyHeapFree(column, kSource, __LINE__);
        column = nullptr;
    }
}

} // namespace

void getHostApiTable(sonoHostApiTable *table)
{
    *table = sonoHostApiTable{};
    const sono::QueryBracket bracket;
    const PaHostApiIndex apis = Pa_GetHostApiCount();
    // A negative count is PortAudio's error code, as when it could not be started; the caller
    // keeps the zeroed table.
    if (apis < 0) {
        return;
    }
    // Filled apart and copied at the end, so the caller's table is either zeroed or complete with
    // its count.
    sonoHostApiTable filled{};
    sono::NameColumn names(apis, kSource);
    filled.types = newColumn(apis);
    filled.defaultInputDevices = newColumn(apis);
    filled.defaultOutputDevices = newColumn(apis);
    filled.deviceCounts = newColumn(apis);
    for (PaHostApiIndex i = 0; i < apis; ++i) {
        const PaHostApiInfo *info = Pa_GetHostApiInfo(i);
        names.set(i, info != nullptr ? info->name : nullptr);
        setElement(filled.types, i, info != nullptr ? static_cast<int>(info->type) : -1);
        setElement(filled.defaultInputDevices, i, info != nullptr ? info->defaultInputDevice : paNoDevice);
        setElement(filled.defaultOutputDevices, i, info != nullptr ? info->defaultOutputDevice : paNoDevice);
        setElement(filled.deviceCounts, i, info != nullptr ? info->deviceCount : -1);
    }
    filled.names = names.release();
    filled.count = apis;
    *table = filled;
}

void releaseHostApiTable(sonoHostApiTable *table)
{
    // The names go first because their release needs the count, which is zeroed last.
    sono::releaseNames(table->names, table->count, kSource);
    releaseColumn(table->types);
    releaseColumn(table->defaultInputDevices);
    releaseColumn(table->defaultOutputDevices);
    releaseColumn(table->deviceCounts);
    table->count = 0;
}
