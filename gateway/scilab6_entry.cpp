// Registration with Scilab 6, which has no numbered dispatch: addinter calls
// sonogate(name) once per command name, and each name is registered as a
// stack-API function that Scilab calls with a context of its own.
#include "alsa_config_error.hpp"
#include "argument_counts.hpp"
#include "dispatch.hpp"
#include "host_api.hpp"

extern "C" {
#include "c_gateway_prototype.h"
#include "addfunction.h"
#include "configvariable_interface.h"
}

#include <cwchar>
#include <string>

namespace {

constexpr wchar_t kModule[] = L"sonogate";

// Runs a registered command. The context belongs to Scilab: it is handed on
// through pvApiCtx and no record of ours is created. The one thing written
// through it is the output count (below), at the address Scilab itself gives
// for it.
int runRegisteredCommand(char *fname, void *scilabContext)
{
    const CommandEntry *entry = sono::findCommand(sono::everyCommand, sono::everyCommandCount, fname);
    if (entry == nullptr || entry->routine == nullptr) {
        return 0;
    }
    StrCtx *const previous = pvApiCtx;
    pvApiCtx = static_cast<StrCtx *>(scilabContext);
    // Scilab 6 counts a call used as a statement as asking for 0 outputs where
    // the classic interface counted 1; without this, every command whose
    // minimum is 1 would refuse `pa_getdevicecount()` at the prompt.
    // Scilab answers null when its context carries no count.
    // A command that returns nothing still sees the count asked for, so that
    // it refuses an assignment before it runs (sono::nothingAskedFor).
    int *outputCount = getNbOutputArgument(pvApiCtx);
    const sono::CallerOutputs previousOutputs = sono::callerOutputs();
    if (outputCount != nullptr) {
        sono::callerOutputs() = {entry->name, *outputCount};
        if (*outputCount == 0) {
            *outputCount = 1;
        }
    }
    if (!sono::refusedForAlsaConfig(entry->name)) {
        (void)entry->routine(const_cast<char *>(entry->name), entry->function);
    }
    sono::callerOutputs() = previousOutputs;
    pvApiCtx = previous;
    return 0;
}

std::string narrowed(const wchar_t *name)
{
    std::string text;
    for (; *name != L'\0'; ++name) {
        text.push_back(*name < 128 ? static_cast<char>(*name) : '?');
    }
    return text;
}

} // namespace

int sonogate(wchar_t *name)
{
    if (name == nullptr ||
        sono::findCommand(sono::everyCommand, sono::everyCommandCount, narrowed(name).c_str()) == nullptr) {
        return 0;
    }
    // Scilab 6 hands a stack-API function a copy of every input unless its
    // module is one of the interpreter's own ("reference" modules): a copy of
    // a played matrix would cost its whole size and a pass over it before the
    // command even starts. The commands only read their inputs (no in-place
    // conversion, no pointer kept past the call), which is what a reference
    // module promises.
    addReferenceModule(kModule);
    addCStackFunction(name, runRegisteredCommand, kModule);
    return 0;
}
