/*
 * Looks up the message hooks of alsa-lib and libjack by symbol name at run time and hands each
 * hook's handler variable, its setter and an empty replacement to one shared policy. The verbose
 * flag is read from the environment separately and reaches every hook unchanged. ALSA has one hook
 * here, JACK two: errors and information.
 */
#include "quiet_diagnostics.hpp"

#include "handler_policy.hpp"
#include "loaded_library.hpp"

#include <cstdlib>
#include <cstring>

namespace {

// alsa-lib's snd_lib_error_handler_t and libjack's print function.
using AlsaHandler = void (*)(const char *file, int line, const char *function, int err, const char *fmt, ...);
using AlsaSetter = int (*)(AlsaHandler);
using JackHandler = void (*)(const char *message);
using JackSetter = void (*)(JackHandler);

// The signature, ellipsis included, has to match AlsaHandler so that its address can be passed as
// one.
void silentAlsa(const char * /*file*/, int /*line*/, const char * /*function*/, int /*err*/,
                const char * /*fmt*/, ...)
{
}

void silentJack(const char * /*message*/) {}

void applyToAlsa(bool verbose)
{
    const sono::LoadedLibrary alsa("libasound.so.2");
    sono::applyHandlerPolicy(static_cast<AlsaHandler *>(alsa.symbol("snd_lib_error")),
                             alsa.function<AlsaSetter>("snd_lib_error_set_handler"), &silentAlsa, verbose);
}

void applyToJack(bool verbose)
{
    const sono::LoadedLibrary jack("libjack.so.0");
    sono::applyHandlerPolicy(static_cast<JackHandler *>(jack.symbol("jack_error_callback")),
                             jack.function<JackSetter>("jack_set_error_function"), &silentJack, verbose);
    sono::applyHandlerPolicy(static_cast<JackHandler *>(jack.symbol("jack_info_callback")),
                             jack.function<JackSetter>("jack_set_info_function"), &silentJack, verbose);
}

} // namespace

namespace sono {

bool diagnosticsWanted()
{
    // Only the exact text 1 counts: unset, empty, "true" and "01" all give false.
    const char *value = std::getenv("SONO_VERBOSE");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

void applyDiagnosticsChoice(bool verbose)
{
    applyToAlsa(verbose);
    applyToJack(verbose);
}

} // namespace sono
