// The command table and the numbered dispatcher.
#include "alsa_config_error.hpp"
#include "dispatch.hpp"
#include "host_api.hpp"

#include <cstring>

namespace {

constexpr char kSource[] = "sonogate";

// The host passes the command's name as writable text; no routine writes it.
char *nameOf(const CommandEntry &entry) { return const_cast<char *>(entry.name); }

// The context record of a host that dispatches by number, created once.
StrCtx *contextRecord()
{
    // A failed allocation leaves the pointer null, so the next numbered call tries again. The new
    // block is not initialised; dispatchCommand sets pstName before a routine runs.
    if (pvApiCtx == nullptr) {
        pvApiCtx = static_cast<StrCtx *>(MyHeapAlloc(sizeof(StrCtx), kSource, __LINE__));
    }
    return pvApiCtx;
}

} // namespace

#define SONO_ENTRY(name) {sci_gateway_without_putlhsvar, sci_##name, #name},

// The order of the numbered lines in commands.def fixes the host's numbers: the third is command
// 3, at index 2. Reordering them changes which command a number runs. Plain SONO_COMMAND lines
// expand to nothing here.
const CommandEntry commandTable[SONOGATE_COMMAND_COUNT] = {
#define SONO_NUMBERED_COMMAND(name, portaudio) SONO_ENTRY(name)
#define SONO_COMMAND(name, portaudio)
#include "commands.def"
#undef SONO_COMMAND
#undef SONO_NUMBERED_COMMAND
};

namespace {

// Expands to 0 +1 +1 and so on, one term per numbered line. Too few lines would otherwise compile
// and leave zeroed entries at the table's end.
constexpr int kNumberedCommands = 0
#define SONO_NUMBERED_COMMAND(name, portaudio) +1
#define SONO_COMMAND(name, portaudio)
#include "commands.def"
#undef SONO_COMMAND
#undef SONO_NUMBERED_COMMAND
    ;
static_assert(kNumberedCommands == SONOGATE_COMMAND_COUNT,
              "SONOGATE_COMMAND_COUNT counts the numbered commands of commands.def");

} // namespace

namespace sono {

// Holds the unnumbered commands too, so an index here need not match a host number; look entries
// up by name.
const CommandEntry everyCommand[] = {
#define SONO_NUMBERED_COMMAND(name, portaudio) SONO_ENTRY(name)
#define SONO_COMMAND(name, portaudio) SONO_ENTRY(name)
#include "commands.def"
#undef SONO_COMMAND
#undef SONO_NUMBERED_COMMAND
};
const int everyCommandCount = static_cast<int>(sizeof everyCommand / sizeof everyCommand[0]);

namespace {

struct PortAudioUse {
    const char *name;
    bool starts;
};

constexpr bool PORTAUDIO_STARTED = true;
constexpr bool PORTAUDIO_UNSTARTED = false;

const PortAudioUse kPortAudioUse[] = {
#define SONO_NUMBERED_COMMAND(name, portaudio) {#name, portaudio},
#define SONO_COMMAND(name, portaudio) SONO_NUMBERED_COMMAND(name, portaudio)
#include "commands.def"
#undef SONO_COMMAND
#undef SONO_NUMBERED_COMMAND
};

const char *const kNumberedNames[] = {
#define SONO_NUMBERED_COMMAND(name, portaudio) #name,
#define SONO_COMMAND(name, portaudio)
#include "commands.def"
#undef SONO_COMMAND
#undef SONO_NUMBERED_COMMAND
};

} // namespace

bool keepsItsAnswers(const char *name)
{
    for (const char *numbered : kNumberedNames) {
        if (std::strcmp(numbered, name) == 0) {
            return true;
        }
    }
    return false;
}

bool startsPortAudio(const char *name)
{
    for (const PortAudioUse &use : kPortAudioUse) {
        if (std::strcmp(use.name, name) == 0) {
            return use.starts;
        }
    }
    // A name missing from commands.def counts as one that starts PortAudio.
    return true;
}

} // namespace sono

#undef SONO_ENTRY

namespace sono {

int dispatchCommand(const CommandEntry *table, int size, int number)
{
    int *inputCount = getNbInputArgument(pvApiCtx);
    // Written back through the pointer, so the correction is not confined to this function.
    if (*inputCount < 0) {
        *inputCount = 0;
    }
    // With a size of 8, numbers 1 to 8 pass; 0 and 9 return without raising an error.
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
    // One record serves every numbered call, so the name is replaced each time, before anything
    // can run under the previous one.
    context->pstName = nameOf(entry);
    if (refusedForAlsaConfig(entry.name)) {
        return 0;
    }
    (void)entry.routine(nameOf(entry), entry.function);
    return 0;
}

// Exact, case-sensitive search in table order. The result points into the table and is null when
// nothing matches; name itself must not be null.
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

int sonogate_(void) { return sono::dispatchCommand(commandTable, SONOGATE_COMMAND_COUNT, com_.fin); }
