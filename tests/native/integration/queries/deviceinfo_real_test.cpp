// The eight device tables on real PortAudio, compared with what PortAudio's
// own records say in the same environment.
#include "alsa_fixture.hpp"
#include "jack_fixture.hpp"
#include "sonocore.h"
#include "sonohost.h"

#include <gtest/gtest.h>
#include <portaudio.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// PortAudio's records, copied inside a bracket of the test's own.
struct Record {
    // A copy of the text, because `info.name` points into PortAudio's memory and is no longer
    // valid after Pa_Terminate(). Comparisons must use this member and not `info.name`.
    std::string name;
    PaDeviceInfo info;
};

std::vector<std::optional<Record>> portAudiosRecords()
{
    EXPECT_EQ(Pa_Initialize(), paNoError);
    std::vector<std::optional<Record>> records;
    // On an error the count is negative, and the loop then adds no records.
    const PaDeviceIndex count = Pa_GetDeviceCount();
    for (PaDeviceIndex i = 0; i < count; ++i) {
        const PaDeviceInfo *info = Pa_GetDeviceInfo(i);
        if (info == nullptr) {
            // An empty entry holds the place of a device without a record, so that index i in the
            // vector stays PortAudio's device i.
            records.emplace_back();
        } else {
            records.push_back(Record{info->name, *info});
        }
    }
    Pa_Terminate();
    return records;
}

// Stricter than ==: 0.0 and -0.0 differ, while a NaN equals another of the same bits. The tables
// must hand on PortAudio's values unchanged, so no tolerance is given.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// T is deduced from the table, the field and the fallback together, so all three must agree: the
// int tables need -1 and the double tables -1.0, or the call does not compile.
template <typename T>
void expectTable(const char *what, T *(*table)(int *), T PaDeviceInfo::*field, T fallback,
                 const std::vector<std::optional<Record>> &records)
{
    // Starts at -1 so that a table that never writes its count is noticed: cast to std::size_t, -1
    // becomes a huge number that matches no vector's size.
    int count = -1;
    T *values = table(&count);
    // With no devices, the array is whatever the allocator gives for zero bytes.
    ASSERT_TRUE(values != nullptr || records.empty()) << what;
    ASSERT_EQ(static_cast<std::size_t>(count), records.size()) << what;
    for (int i = 0; i < count; ++i) {
        const auto &record = records[static_cast<std::size_t>(i)];
        // A device without a record must still have its place in the table, filled with the
        // fallback.
        const T expected = record ? record->info.*field : fallback;
        // An int fits into a double exactly, so one comparison serves both kinds of table.
        EXPECT_TRUE(sameBits(static_cast<double>(values[i]), static_cast<double>(expected)))
            << what << " of device " << i << ": " << values[i] << " vs " << expected;
    }
    MyHeapFree(values, "test", __LINE__);
}

void expectAllTablesAgreeWith(const std::vector<std::optional<Record>> &records)
{
    int count = -1;
    char **names = getDeviceInfoName(&count);
    ASSERT_TRUE(names != nullptr || records.empty());
    ASSERT_EQ(static_cast<std::size_t>(count), records.size());
    for (int i = 0; i < count; ++i) {
        const auto &record = records[static_cast<std::size_t>(i)];
        // The name table marks a device without a record with the text "error", where the number
        // tables have -1.
        EXPECT_EQ(std::string(names[i]), record ? record->name : "error") << "device " << i;
    }
    // Each name is an allocation of its own and is released before the array, which holds the only
    // pointers to them.
    for (int i = 0; i < count; ++i) {
        MyHeapFree(names[i], "test", __LINE__);
    }
    MyHeapFree(names, "test", __LINE__);

    expectTable("maxInputChannels", getDeviceInfoMaxInputChannels, &PaDeviceInfo::maxInputChannels, -1,
                records);
    expectTable("maxOutputChannels", getDeviceInfoMaxOutputChannels, &PaDeviceInfo::maxOutputChannels, -1,
                records);
    expectTable("defaultLowInputLatency", getDeviceInfoDefaultLowInputLatency,
                &PaDeviceInfo::defaultLowInputLatency, -1.0, records);
    expectTable("defaultLowOutputLatency", getDeviceInfoDefaultLowOutputLatency,
                &PaDeviceInfo::defaultLowOutputLatency, -1.0, records);
    expectTable("defaultHighInputLatency", getDeviceInfoDefaultHighInputLatency,
                &PaDeviceInfo::defaultHighInputLatency, -1.0, records);
    expectTable("defaultHighOutputLatency", getDeviceInfoDefaultHighOutputLatency,
                &PaDeviceInfo::defaultHighOutputLatency, -1.0, records);
    expectTable("defaultSampleRate", getDeviceInfoDefaultSampleRate, &PaDeviceInfo::defaultSampleRate, -1.0,
                records);
}

TEST(DeviceTablesOnRealPortAudio, AlsaFileDevices)
{
    // The fixture has to outlive both readings, PortAudio's and the library's, because each looks
    // at the devices present at that moment.
    sonotest::AlsaFileDevice devices;
    const auto records = portAudiosRecords();
    ASSERT_EQ(records.size(), 2u);
    expectAllTablesAgreeWith(records);
}

TEST(DeviceTablesOnRealPortAudio, AlsaAndAJackDummyServer)
{
    sonotest::AlsaFileDevice devices;
    sonotest::JackDummyServer jack(48000, "info");
    const auto records = portAudiosRecords();
    // The two ALSA devices and at least JACK's `system` device.
    ASSERT_GE(records.size(), 3u);
    bool sawJackRate = false;
    for (const auto &record : records) {
        // Rate, channel count and name must all match in one and the same record; once found, the
        // flag stays true for the remaining devices.
        sawJackRate = sawJackRate || (record && record->info.defaultSampleRate == 48000.0 &&
                                      record->info.maxOutputChannels == 2 && record->name == "system");
    }
    EXPECT_TRUE(sawJackRate) << "no JACK device among PortAudio's";
    expectAllTablesAgreeWith(records);
}

TEST(DeviceTablesOnRealPortAudio, NoDevicesGiveEmptyArraysThatAreReleased)
{
    sonotest::NoDevices none;
    ASSERT_TRUE(portAudiosRecords().empty());
    // With no records the loops do not run, so what is checked is that each table reports a count
    // of 0 and that its array can be handed to MyHeapFree().
    expectAllTablesAgreeWith({});
}

} // namespace
