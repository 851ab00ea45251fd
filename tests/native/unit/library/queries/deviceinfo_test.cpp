// The eight per-device tables over the fake PortAudio and the counting heap.
#include "doubles_fixture.hpp"
#include "sonocore.h"

extern "C" {
#include "freeArrayOfString.h"
}

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

// Exact text of an element: %a keeps every bit of a double.
std::string exact(double v)
{
    // The longest %a text of a double, such as -0x1.fffffffffffffp+1023, takes 24 characters, so
    // 64 leaves room and nothing is cut off.
    char text[64];
    std::snprintf(text, sizeof text, "%a", v);
    return text;
}
std::string exact(int v) { return std::to_string(v); }
// Building a string from a null pointer is undefined, so runNames relies on the table putting a
// real string in each element.
std::string exact(const char *v) { return v; }

// One table function, seen through text forms of its elements so that one
// set of tests covers all eight.
struct Table {
    const char *name;
    // gotArray is reported apart from the elements because an empty vector cannot tell a null
    // result from an array with no elements.
    std::vector<std::string> (*run)(int *count, bool *gotArray);
    std::string (*expected)(const fakepa::Device &);
    // Text form of the element expected for a device without a record. The double tables build it
    // with exact(-1.0), so it is spelled the same way as the values it is compared with.
    std::string fallback;
};

// Calls the table, turns its elements into text, and releases the array as
// its receiver must.
template <typename T, T *(*table)(int *)>
std::vector<std::string> runNumeric(int *count, bool *gotArray)
{
    T *values = table(count);
    *gotArray = values != nullptr;
    std::vector<std::string> elements;
    // The null check comes before the count is used, so a table that returns null with a stale
    // count is not read.
    for (int i = 0; values != nullptr && i < *count; ++i) {
        elements.push_back(exact(values[i]));
    }
    // The elements are already copied into strings here, so the texts stay usable after the array
    // is gone. This line is reached with a null pointer too, as when Pa_Initialize fails.
    MyHeapFree(values, "test", __LINE__);
    return elements;
}

// Has the signature of Table::run like runNumeric, but each element here is a heap string of its
// own. Releasing the array alone would leave the names behind, so freeArrayOfString gets the count
// as well.
std::vector<std::string> runNames(int *count, bool *gotArray)
{
    char **names = getDeviceInfoName(count);
    *gotArray = names != nullptr;
    std::vector<std::string> elements;
    for (int i = 0; names != nullptr && i < *count; ++i) {
        elements.push_back(exact(names[i]));
    }
    if (names != nullptr) {
        freeArrayOfString(names, *count);
    }
    return elements;
}

// GoogleTest finds this by argument lookup and prints the table's name in failure messages instead
// of the raw bytes of the struct.
void PrintTo(const Table &table, std::ostream *os) { *os << table.name; }

const Table kTables[] = {
    {"name", runNames, [](const fakepa::Device &d) { return d.name; }, "error"},
    {"maxInputChannels", runNumeric<int, getDeviceInfoMaxInputChannels>,
     [](const fakepa::Device &d) { return exact(d.maxInputChannels); }, "-1"},
    {"maxOutputChannels", runNumeric<int, getDeviceInfoMaxOutputChannels>,
     [](const fakepa::Device &d) { return exact(d.maxOutputChannels); }, "-1"},
    {"lowInputLatency", runNumeric<double, getDeviceInfoDefaultLowInputLatency>,
     [](const fakepa::Device &d) { return exact(d.defaultLowInputLatency); }, exact(-1.0)},
    {"lowOutputLatency", runNumeric<double, getDeviceInfoDefaultLowOutputLatency>,
     [](const fakepa::Device &d) { return exact(d.defaultLowOutputLatency); }, exact(-1.0)},
    {"highInputLatency", runNumeric<double, getDeviceInfoDefaultHighInputLatency>,
     [](const fakepa::Device &d) { return exact(d.defaultHighInputLatency); }, exact(-1.0)},
    {"highOutputLatency", runNumeric<double, getDeviceInfoDefaultHighOutputLatency>,
     [](const fakepa::Device &d) { return exact(d.defaultHighOutputLatency); }, exact(-1.0)},
    {"sampleRate", runNumeric<double, getDeviceInfoDefaultSampleRate>,
     [](const fakepa::Device &d) { return exact(d.defaultSampleRate); }, exact(-1.0)},
};

// Devices whose every field differs from the others' and whose doubles have
// no short decimal form, so that any rounding or mixed-up field shows.
fakepa::Device awkwardDevice(const std::string &name, int seed)
{
    fakepa::Device d;
    d.name = name;
    // Seed 0 gives 3 inputs and 40 outputs, seed 1 gives 4 and 41, so neither swapped fields nor
    // swapped devices can match by chance.
    d.maxInputChannels = 3 + seed;
    d.maxOutputChannels = 40 + seed;
    // In doubles 0.1 + 0.2 is 0.30000000000000004, one step away from 0.3, so a trip through short
    // decimal text changes it.
    d.defaultLowInputLatency = 0.1 + 0.2 + seed;
    d.defaultLowOutputLatency = std::nextafter(1.0 / 3.0, 1.0) + seed;
    // The smallest positive double, or twice that for seed 1. Converting it to float would turn it
    // into zero.
    d.defaultHighInputLatency = std::numeric_limits<double>::denorm_min() * (seed + 1);
    d.defaultHighOutputLatency = std::numeric_limits<double>::epsilon() * (seed + 7);
    // Doubles near 44100 lie about 7.3e-12 apart, so this is the next value above 44100 and
    // storing it as float or int loses the difference.
    d.defaultSampleRate = 44100.000000000007 + seed;
    return d;
}

class DeviceTable : public DoublesTest, public ::testing::WithParamInterface<Table> {
protected:
    std::vector<std::string> run(int *count, bool *gotArray) { return GetParam().run(count, gotArray); }
};

TEST_P(DeviceTable, ElementIDescribesDeviceIWithAFallbackWhereThereIsNoRecord)
{
    // The names hold UTF-8 bytes here and a byte that is never valid UTF-8 in the next one, so any
    // re-encoding shows. A hex escape runs on over following hex digits, so a letter from a to f
    // placed directly after one would change the byte.
    const fakepa::Device first = awkwardDevice("hw:0 \xc3\xa9t\xc3\xa9", 0);
    const fakepa::Device last = awkwardDevice("bytes \xff\x01 kept", 1);
    // The gap sits in the middle so that a table that skipped it would shift the last device. For
    // maxInputChannels the expected texts are 3, -1, 4.
    fakepa::script().devices = {first, std::nullopt, last};
    // A start value that no table should leave in place, which proves that count is written.
    int count = -5;
    bool gotArray = false;
    const auto elements = run(&count, &gotArray);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(elements, (std::vector<std::string>{GetParam().expected(first), GetParam().fallback,
                                                  GetParam().expected(last)}));
}

TEST_P(DeviceTable, OneEnumerationInsideOneBracket)
{
    fakepa::script().devices = {device("a"), device("b")};
    int count = 0;
    bool gotArray = false;
    run(&count, &gotArray);
    // Comparing the whole list fixes the order as well as the number of calls: one count, one
    // record read per device, and Pa_Terminate after the last read.
    const auto pa = testlog::eventsStartingWith("Pa_");
    EXPECT_EQ(pa, (std::vector<std::string>{"Pa_Initialize", "Pa_GetDeviceCount", "Pa_GetDeviceInfo",
                                            "Pa_GetDeviceInfo", "Pa_Terminate"}));
    // This holds for the name table too, whose copies are further heap requests, so those must be
    // logged under another source than the array.
    EXPECT_EQ(testlog::countOf("MyHeapAlloc pa_deviceinfo"), 1);
}

TEST_P(DeviceTable, FailedInitializeGivesNullWithCountZeroAndStillTerminates)
{
    fakepa::script().devices = {device("a")};
    fakepa::failCall("Pa_Initialize", paUnanticipatedHostError);
    int count = 42; // an old value
    // Both start values are the opposite of what is expected, so a result that was never written
    // cannot pass.
    bool gotArray = true;
    run(&count, &gotArray);
    EXPECT_FALSE(gotArray);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(testlog::countOf("Pa_Terminate"), 1);
    EXPECT_EQ(testlog::eventsStartingWith("Pa_").back(), "Pa_Terminate");
}

TEST_P(DeviceTable, NegativeDeviceCountReadsNoRecordAndAllocatesNothing)
{
    fakepa::script().devices = {device("a"), device("b")};
    // The count is now a negative error code while the script still lists two devices, so a table
    // that went on to read records would leave Pa_GetDeviceInfo in the log.
    fakepa::script().deviceCount = paInternalError;
    int count = 42;
    bool gotArray = true;
    run(&count, &gotArray);
    EXPECT_FALSE(gotArray);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(testlog::countOf("Pa_GetDeviceInfo"), 0);
    EXPECT_EQ(testlog::countOf("MyHeapAlloc pa_deviceinfo"), 0);
    EXPECT_EQ(testlog::countOf("Pa_Terminate"), 1);
}

TEST_P(DeviceTable, NoDevicesGiveTheAllocatorsZeroSizeBlock)
{
    // No devices are scripted, so this test depends on the fixture starting with an empty list.
    int count = 42;
    bool gotArray = false;
    const auto elements = run(&count, &gotArray);
    // The counting heap answers a zero-size request with a block of its own,
    // which run() releases: the fixture's balance proves it was handed over.
    EXPECT_TRUE(gotArray);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(elements.empty());
    EXPECT_EQ(testlog::countOf("MyHeapAlloc pa_deviceinfo"), 1);
    EXPECT_EQ(testlog::countOf("Pa_GetDeviceInfo"), 0);
    EXPECT_EQ(testlog::countOf("Pa_Initialize"), 1);
    EXPECT_EQ(testlog::countOf("Pa_Terminate"), 1);
}

TEST_P(DeviceTable, RefusedArrayGivesNullWithCountZeroAndStillTerminates)
{
    fakepa::script().devices = {device("a")};
    // Refuses by source name, not by position, so the same line hits the array request in all
    // eight tables.
    emuhost::heap().refuseSource = "pa_deviceinfo";
    int count = 42;
    bool gotArray = true;
    run(&count, &gotArray);
    EXPECT_FALSE(gotArray);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(testlog::countOf("Pa_GetDeviceInfo"), 0);
    EXPECT_EQ(testlog::eventsStartingWith("Pa_").back(), "Pa_Terminate");
}

TEST_P(DeviceTable, NothingIsKeptBetweenCalls)
{
    fakepa::script().devices = {device("a")};
    int count = 0;
    bool gotArray = false;
    run(&count, &gotArray);
    EXPECT_EQ(count, 1);
    // The device appears between two calls, so a count or array held over from the first call
    // would still answer 1.
    fakepa::script().devices.push_back(device("plugged in"));
    run(&count, &gotArray);
    EXPECT_EQ(count, 2);
    // The log runs on over both calls, so 2 means one initialization for each.
    EXPECT_EQ(testlog::countOf("Pa_Initialize"), 2);
}

// The table's name ends the test's name, as in
// EachTable/DeviceTable.NothingIsKeptBetweenCalls/sampleRate. GoogleTest needs these names to be
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(EachTable, DeviceTable, ::testing::ValuesIn(kTables),
                         [](const auto &p) { return std::string(p.param.name); });

// A name that cannot be copied fails the whole table: the string matrix that
// the command builds needs a string in every element. Heap requests, in
// order: the array, then one copy per device.
struct RefusedCopy {
    const char *name;
    // Counted from 1. Request 1 is the array itself, so device i is copied by request i + 2.
    int refuseNth;
};

void PrintTo(const RefusedCopy &c, std::ostream *os) { *os << c.name; }

class RefusedNameCopy : public DoublesTest, public ::testing::WithParamInterface<RefusedCopy> {};

TEST_P(RefusedNameCopy, ReleasesWhatWasCopiedAndGivesNullWithCountZero)
{
    // The middle device has no record, yet its fallback text is copied like a real name, so that
    // copy can be refused as well.
    fakepa::script().devices = {device("a"), std::nullopt, device("c")};
    emuhost::heap().refuseNth = GetParam().refuseNth;
    int count = 42;
    // Nothing is returned that the test could release, so the table itself must give back the
    // array and the earlier copies for the fixture's heap balance to hold.
    EXPECT_EQ(getDeviceInfoName(&count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(testlog::events().back(), "Pa_Terminate");
    // No record is read after the copy that failed.
    EXPECT_EQ(testlog::countOf("Pa_GetDeviceInfo"), GetParam().refuseNth - 1);
}

INSTANTIATE_TEST_SUITE_P(EachPlace, RefusedNameCopy,
                         ::testing::Values(RefusedCopy{"first", 2}, RefusedCopy{"fallback", 3},
                                           RefusedCopy{"last", 4}),
                         [](const auto &p) { return std::string(p.param.name); });

using DeviceNames = DoublesTest;

TEST_F(DeviceNames, EveryNameIsACopyOfItsOwnThatOutlivesTheBracket)
{
    fakepa::script().devices = {device("a"), std::nullopt, std::nullopt};
    int count = 0;
    char **names = getDeviceInfoName(&count);
    // Stops the test here on a wrong count, because the lines below index three elements.
    ASSERT_EQ(count, 3);
    fakepa::script().devices.clear(); // PortAudio's records are gone
    EXPECT_STREQ(names[0], "a");
    EXPECT_STREQ(names[1], "error");
    EXPECT_STREQ(names[2], "error");
    // Compares pointers, not text. Two elements sharing one fallback string would have it released
    // twice.
    EXPECT_NE(names[1], names[2]);
    // One block for the array and three for the names, the two fallbacks included.
    EXPECT_EQ(emuhost::heap().live, 4);
    freeArrayOfString(names, count);
}

} // namespace
