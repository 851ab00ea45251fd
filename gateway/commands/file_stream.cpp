#include "file_stream.hpp"

#include "device_table.hpp"
#include "discarded_recording.hpp"
#include "file_error.hpp"
#include "host_api.hpp"
#include "stream_options.hpp"

namespace sono {

namespace {

// What checkPlayed answers for a file it has refused and told of; no code
// of the library's or PortAudio's.
constexpr int kRefusedAndTold = 100;

int checkPlayedFile(void *context, const sonoSoundFileInfo *played)
{
    PlayedFileFit &fit = *static_cast<PlayedFileFit *>(context);
    fit.played = *played;
    const bool fits = checkChannelMaps(fit.fname, *fit.options, played->channels, fit.outDevice,
                                       fit.inChannels, fit.inDevice) &&
                      checkQueueHoldsAFrame(fit.fname, *fit.options, played->sampleRate) &&
                      checkBlockSize(fit.fname, *fit.options, played->sampleRate);
    return fits ? 0 : kRefusedAndTold;
}

} // namespace

bool startFileCommand(const char *fname, const char *source, sonoFileStreamSetup setup,
                      StreamOptions &options, StreamRequest request, long long *handle)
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
    const int code = startFileStreamWithHandle(&setup, options.forLibrary(), &message, handle);
    warnAboutDiscardedRecording(fname);
    if (code == kRefusedAndTold) {
        return false;
    }
    if (code != 0 && code != SONO_FILE_FAILED) {
        if (message != nullptr) {
            MyHeapFree(message, source, __LINE__);
        }
        // A played file's channels and rate are known once the library has
        // opened it; the hint tells the stream as it was asked for.
        if (setup.checkPlayed == checkPlayedFile) {
            const sonoSoundFileInfo &played = static_cast<const PlayedFileFit *>(setup.checkContext)->played;
            request.outChannels = played.channels;
            request.rate = played.sampleRate;
        }
        request.options = options.forLibrary();
        raiseStreamError(fname, code, source, request);
        return false;
    }
    if (code != 0) {
        raiseFileError(fname, code, message, source);
        return false;
    }
    if (message != nullptr) {
        MyHeapFree(message, source, __LINE__);
    }
    return true;
}

void checkPlayedFileOnOpen(PlayedFileFit *fit, sonoFileStreamSetup *setup)
{
    setup->checkPlayed = checkPlayedFile;
    setup->checkContext = fit;
}

} // namespace sono
