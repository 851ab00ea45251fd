// The command table and the numbered dispatcher.
#include "alsa_config_error.hpp"
#include "dispatch.hpp"
#include "host_api.hpp"

#include <cstring>

namespace {

constexpr char kSource[] = "sonogate";

// The host passes the command's name as writable text; no routine writes it.
char *nameOf(const CommandEntry &entry)
{
    return const_cast<char *>(entry.name);
}

// The context record of a host that dispatches by number, created once.
StrCtx *contextRecord()
{
    if (pvApiCtx == nullptr) {
        pvApiCtx = static_cast<StrCtx *>(MyHeapAlloc(sizeof(StrCtx), kSource, __LINE__));
    }
    return pvApiCtx;
}

} // namespace

const CommandEntry commandTable[SONOGATE_COMMAND_COUNT] = {
    {sci_gateway_without_putlhsvar, sci_pa_deviceinfo, "pa_deviceinfo"},
    {sci_gateway_without_putlhsvar, sci_pa_playwav, "pa_playwav"},
    {sci_gateway_without_putlhsvar, sci_pa_defaultinputdeviceid, "pa_defaultinputdeviceid"},
    {sci_gateway_without_putlhsvar, sci_pa_defaultoutputdeviceid, "pa_defaultoutputdeviceid"},
    {sci_gateway_without_putlhsvar, sci_pa_getversiontext, "pa_getversiontext"},
    {sci_gateway_without_putlhsvar, sci_pa_getversion, "pa_getversion"},
    {sci_gateway_without_putlhsvar, sci_pa_recordwav, "pa_recordwav"},
    {sci_gateway_without_putlhsvar, sci_pa_getdevicecount, "pa_getdevicecount"},
};

namespace sono {

int dispatchCommand(const CommandEntry *table, int size, int number)
{
    int *inputCount = getNbInputArgument(pvApiCtx);
    if (*inputCount < 0) {
        *inputCount = 0;
    }
    if (number < 1 || number > size) {
        return 0;
    }
    const CommandEntry &entry = table[number - 1];
    if (entry.routine == nullptr) {
        return 0;
    }
    StrCtx *context = contextRecord();
    if (context == nullptr) {
        Scierror(999, _("%s: Memory allocation error.\n"), entry.name);
        return 0;
    }
    context->pstName = nameOf(entry);
    if (refusedForAlsaConfig(entry.name)) {
        return 0;
    }
    (void)entry.routine(nameOf(entry), entry.function);
    return 0;
}

const CommandEntry *findCommand(const CommandEntry *table, int size, const char *name)
{
    for (int i = 0; i < size; ++i) {
        if (std::strcmp(table[i].name, name) == 0) {
            return &table[i];
        }
    }
    return nullptr;
}

} // namespace sono

int sonogate_(void)
{
    return sono::dispatchCommand(commandTable, SONOGATE_COMMAND_COUNT, com_.fin);
}
