#include "alsa_config_check.hpp"

#include "loaded_library.hpp"
#include "quiet_diagnostics.hpp"
#include "sonocore.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Each file of the variable's list, as alsa-lib reads it: separated by ':'
// or ' ', up to the first empty name, a leading "~/" standing for HOME.
template <typename Visit>
void forEachFileNamedBy(const char *value, Visit visit)
{
    const char *home = std::getenv("HOME");
    for (const char *c = value; *c != '\0';) {
        const std::size_t length = std::strcspn(c, ": ");
        if (length == 0) {
            return;
        }
        std::string file(c, length);
        if (file.rfind("~/", 0) == 0 && home != nullptr) {
            file = home + file.substr(1);
        }
        visit(file);
        c += length;
        if (*c != '\0') {
            ++c;
        }
    }
}

// alsa-lib's configuration operations, looked up in the alsa-lib that
// PortAudio has loaded. Only pointers to its records are handled.
struct AlsaNode;
struct AlsaUpdate;

struct AlsaConfigApi {
    explicit AlsaConfigApi(const sono::LoadedLibrary &alsa)
        : updateInto(alsa.function<int (*)(AlsaNode **, AlsaUpdate **, const char *)>("snd_config_update_r")),
          search(alsa.function<int (*)(AlsaNode *, const char *, AlsaNode **)>("snd_config_search")),
          removeTree(alsa.function<int (*)(AlsaNode *)>("snd_config_delete")),
          freeUpdate(alsa.function<int (*)(AlsaUpdate *)>("snd_config_update_free"))
    {
    }
    bool complete() const { return updateInto && search && removeTree && freeUpdate; }

    int (*updateInto)(AlsaNode **, AlsaUpdate **, const char *);
    int (*search)(AlsaNode *, const char *, AlsaNode **);
    int (*removeTree)(AlsaNode *);
    int (*freeUpdate)(AlsaUpdate *);
};

// The configuration read the way PortAudio reads it (the files the variable
// names, their hooks run), into a tree of our own so that alsa-lib's global
// one is left untouched.
class PrivateConfig {
public:
    explicit PrivateConfig(const AlsaConfigApi &api)
        : api_(api), status_(api.updateInto(&top_, &update_, nullptr))
    {
    }
    ~PrivateConfig()
    {
        if (top_ != nullptr) {
            (void)api_.removeTree(top_);
        }
        if (update_ != nullptr) {
            (void)api_.freeUpdate(update_);
        }
    }
    PrivateConfig(const PrivateConfig &) = delete;
    PrivateConfig &operator=(const PrivateConfig &) = delete;

    bool read() const { return status_ >= 0 && top_ != nullptr; }

    bool defines(const char *key) const
    {
        AlsaNode *node = nullptr;
        return api_.search(top_, key, &node) >= 0;
    }

private:
    const AlsaConfigApi &api_;
    AlsaNode *top_ = nullptr;
    AlsaUpdate *update_ = nullptr;
    int status_;
};

// PortAudio 19.6 lists every PCM the configuration defines (and every card's
// devices), sets "default" and "dmix" aside for a second pass, and asserts
// that the first pass left at least one entry over. Without either of the
// two, it aborts whenever every other device opens, which is what a
// configuration of the user's own usually gives. Without alsa-lib in the
// process nothing can be told, and PortAudio decides.
bool lacksDefaultDevice()
{
    const sono::LoadedLibrary alsa("libasound.so.2");
    const AlsaConfigApi api(alsa);
    if (!api.complete()) {
        return false;
    }
    const PrivateConfig config(api);
    // A configuration alsa-lib cannot read fails Pa_Initialize with an error
    // code of its own, which is no abort: left to PortAudio.
    return config.read() && !config.defines("pcm.default") && !config.defines("pcm.dmix");
}

} // namespace

namespace sono {

int alsaConfigProblem()
{
    const char *value = std::getenv("ALSA_CONFIG_PATH");
    if (value == nullptr || *value == '\0') {
        return SONO_ALSA_CONFIG_USABLE; // alsa-lib reads the system's configuration
    }
    bool anyFound = false;
    bool anyContent = false;
    // alsa-lib skips a file it cannot find and reads the others.
    forEachFileNamedBy(value, [&](const std::string &file) {
        struct stat status {};
        if (stat(file.c_str(), &status) == 0) {
            anyFound = true;
            anyContent = anyContent || status.st_size > 0;
        }
    });
    if (!anyFound) {
        return SONO_ALSA_CONFIG_MISSING;
    }
    if (!anyContent) {
        return SONO_ALSA_CONFIG_EMPTY;
    }
    return lacksDefaultDevice() ? SONO_ALSA_CONFIG_NO_DEFAULT : SONO_ALSA_CONFIG_USABLE;
}

} // namespace sono

int getAlsaConfigProblem(void)
{
    sono::applyDiagnosticsChoice(sono::diagnosticsWanted());
    return sono::alsaConfigProblem();
}
