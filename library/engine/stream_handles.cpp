// What the table of streams tells without changing anything: a stream's
// state and description, the handles not yet collected, and the token that
// tells this process's handles from another's.
#include "sonocore.h"

#include "sonohost.h"
#include "stream_table.hpp"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <unistd.h>

namespace {

// XORs two random words with the process id and the steady clock, so that tokens can still differ
// between processes where random_device repeats its values.
std::string makeToken()
{
    std::random_device entropy;
    const unsigned long long mixed =
        (static_cast<unsigned long long>(entropy()) << 32) ^ static_cast<unsigned long long>(entropy()) ^
        static_cast<unsigned long long>(getpid()) ^
        static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    // Sixteen hexadecimal digits and the terminator take 17 of these bytes.
    char text[32];
    (void)std::snprintf(text, sizeof text, "%016llx", mixed);
    return text;
}

int widthOf(const sono::Stream &stream, bool output)
{
    // The channel counts are kept in the run's record, so a stream without a run has width 0.
    if (!stream.run) {
        return 0;
    }
    const sono::DuplexRecord &record = stream.run->record;
    return output ? record.outStreamChannels : record.inStreamChannels;
}

} // namespace

int getStreamState(long long handle)
{
    const sono::Stream *stream = sono::streams().find(handle);
    // A handle the table does not hold reads as Collected, whether it was removed or never
    // existed.
    return static_cast<int>(stream == nullptr ? sono::StreamState::Collected : stream->observedState());
}

int describeStreamByHandle(long long handle, sonoStreamDescription *description)
{
    *description = sonoStreamDescription{};
    // Preset before the lookup, so an unknown handle still yields a description with defined
    // "none" values.
    description->handle = -1;
    description->outDevice = paNoDevice;
    description->inDevice = paNoDevice;
    description->firstOutPort = -1;
    description->firstInPort = -1;
    description->state = SONO_STATE_COLLECTED;
    const sono::Stream *stream = sono::streams().find(handle);
    if (stream == nullptr) {
        return SONO_UNKNOWN_STREAM;
    }
    description->handle = handle;
    description->state = static_cast<int>(stream->observedState());
    // Here the call succeeds with only the handle and state filled in; the presets stand for the
    // rest.
    if (!stream->hasStream()) {
        return paNoError;
    }
    description->kind = stream->kind;
    description->outDevice = stream->outDevice;
    description->inDevice = stream->inDevice;
    description->outChannels = widthOf(*stream, true);
    description->inChannels = widthOf(*stream, false);
    description->sampleRate = stream->report.sampleRate;
    description->frames = stream->run ? sono::framesMoved(stream->run->record) : 0;
    // The length is the destination's size, so the report's array must be at least as large.
    std::memcpy(description->hostApi, stream->report.hostApi, sizeof description->hostApi);
    description->firstOutPort = stream->firstOutPort;
    description->firstInPort = stream->firstInPort;
    return paNoError;
}

int listStreamHandles(long long *handles, int capacity)
{
    int count = 0;
    sono::streams().forEach([&](sono::Stream &stream) {
        if (handles != nullptr && count < capacity) {
            handles[count] = stream.handle;
        }
        // Counts past the capacity too: 5 streams with room for 3 fill three entries and return 5,
        // and a null array gives the size to allocate.
        ++count;
    });
    return count;
}

char *getSessionToken(void)
{
    // Made once, on the first call, so later calls give the same token; the language makes this
    // initialization thread-safe.
    static const std::string token = makeToken();
    return strdup_windows(token.c_str());
}
