#include "file_stream.hpp"

#include "device_table.hpp"
#include "discarded_recording.hpp"
#include "file_error.hpp"
#include "host_api.hpp"

namespace sono {

bool startFileCommand(const char *fname, const char *source, sonoFileStreamSetup setup,
                      StreamOptions &options)
{
    std::string name;
    if (setup.recordPath != nullptr) {
        const DeviceTable snapshot;
        const sonoDeviceTable &table = snapshot.get();
        if (setup.inDevice >= 0 && setup.inDevice < table.count && table.names != nullptr) {
            name = table.names[setup.inDevice];
        }
    }
    setup.device = name.c_str();
    setup.queueSeconds = options.bufferSeconds;
    setup.bits = options.bits;
    char *message = nullptr;
    const int code = startFileStream(&setup, options.forLibrary(), &message);
    warnAboutDiscardedRecording(fname);
    if (code != 0) {
        raiseFileError(fname, code, message, source);
        return false;
    }
    if (message != nullptr) {
        MyHeapFree(message, source, __LINE__);
    }
    return true;
}

bool describePlayedFile(const char *fname, const char *source, const std::string &path,
                        sonoSoundFileInfo *info)
{
    char *message = nullptr;
    const int code = describeSoundFile(path.c_str(), info, &message);
    if (code != 0) {
        raiseFileError(fname, code, message, source);
        return false;
    }
    return true;
}

} // namespace sono
