// The per-device tables: one attribute of every PortAudio device, as a
// counted array from the host's heap, element i for device index i.
#include "sonocore.h"

#include "host_block.hpp"
#include "portaudio_bracket.hpp"
#include "sonohost.h"

namespace {

constexpr char kSource[] = "pa_deviceinfo";

// A numeric field of PortAudio's record, copied as it is, or the fallback for
// an index without a record.
template <typename T>
struct CopiedField {
    T PaDeviceInfo::*field;
    T fallback;

    bool fill(const PaDeviceInfo *info, T &element) const
    {
        element = info != nullptr ? info->*field : fallback;
        return true;
    }
    static void discard(T * /*elements*/, PaDeviceIndex /*filled*/) {}
};

// A heap copy of the device's name, or of "error" without a record. The
// caller turns the whole array into a string matrix, which needs a string in
// every element: a copy that cannot be made fails the whole table.
struct CopiedName {
    bool fill(const PaDeviceInfo *info, char *&element) const
    {
        const char *name = info != nullptr && info->name != nullptr ? info->name : "error";
        element = strdup_windows(name);
        return element != nullptr;
    }
    static void discard(char **names, PaDeviceIndex filled)
    {
        for (PaDeviceIndex i = 0; i < filled; ++i) {
            MyHeapFree(names[i], kSource, __LINE__);
        }
    }
};

// Every table is one enumeration in a bracket of its own. The count is 0
// until the array exists and is complete, so a null result always reads 0.
// With no devices the allocator is still asked for a zero-element block and
// its answer is returned.
template <typename Element, typename Filler>
Element *deviceTable(int *count, const Filler &filler)
{
    *count = 0;
    const sono::QueryBracket bracket;
    const PaDeviceIndex devices = Pa_GetDeviceCount();
    if (devices < 0) {
        return nullptr;
    }
    sono::HostBlock<Element> table(sono::hostAllocArray<Element>(devices, kSource, __LINE__), kSource);
    if (!table) {
        return nullptr;
    }
    Element *elements = table.get();
    for (PaDeviceIndex i = 0; i < devices; ++i) {
        // The record is PortAudio's and read only inside the bracket.
        if (!filler.fill(Pa_GetDeviceInfo(i), elements[i])) {
            Filler::discard(elements, i);
            return nullptr;
        }
    }
    *count = devices;
    return table.release();
}

template <typename T>
T *numericTable(int *count, T PaDeviceInfo::*field, T fallback)
{
    return deviceTable<T>(count, CopiedField<T>{field, fallback});
}

} // namespace

char **getDeviceInfoName(int *count) { return deviceTable<char *>(count, CopiedName{}); }

int *getDeviceInfoMaxInputChannels(int *count)
{
    return numericTable(count, &PaDeviceInfo::maxInputChannels, -1);
}

int *getDeviceInfoMaxOutputChannels(int *count)
{
    return numericTable(count, &PaDeviceInfo::maxOutputChannels, -1);
}

double *getDeviceInfoDefaultLowInputLatency(int *count)
{
    return numericTable(count, &PaDeviceInfo::defaultLowInputLatency, -1.0);
}

double *getDeviceInfoDefaultLowOutputLatency(int *count)
{
    return numericTable(count, &PaDeviceInfo::defaultLowOutputLatency, -1.0);
}

double *getDeviceInfoDefaultHighInputLatency(int *count)
{
    return numericTable(count, &PaDeviceInfo::defaultHighInputLatency, -1.0);
}

double *getDeviceInfoDefaultHighOutputLatency(int *count)
{
    return numericTable(count, &PaDeviceInfo::defaultHighOutputLatency, -1.0);
}

double *getDeviceInfoDefaultSampleRate(int *count)
{
    return numericTable(count, &PaDeviceInfo::defaultSampleRate, -1.0);
}
