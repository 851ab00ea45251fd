/*
 * Turns a command's input into a device number, a single text or a direction. readDeviceChoice
 * settles by the argument's type whether it holds a number or a name, and resolveDevice looks a
 * name up through findDeviceByName, which takes its own snapshot of the device list and leaves the
 * matching to matchDevices. readDeviceArgument runs the two in one go. A function here that
 * returns false has already raised the message, so its caller only has to stop.
 */
#include "device_argument.hpp"

#include "device_match.hpp"
#include "device_table.hpp"
#include "echoed_text.hpp"
#include "host_api.hpp"
#include "scalar_argument.hpp"

#include <vector>

namespace sono {
namespace {

// `0 "filedev", 1 "default"`, or `none`.
std::string listing(const sonoDeviceTable &table, const std::vector<int> &devices)
{
    if (devices.empty()) {
        return "none";
    }
    std::string text;
    for (const int i : devices) {
        if (!text.empty()) {
            text += ", ";
        }
        text += std::to_string(i) + " \"" + table.names[i] + "\"";
    }
    return text;
}

// One of three messages, for devices of either direction, output devices or
// input devices; each takes the command, the text and the device listing.
struct DirectedMessage {
    const char *anyDevice;
    const char *outputDevice;
    const char *inputDevice;
};

void raiseDirected(const char *fname, const DirectedMessage &message, std::optional<Direction> direction,
                   const std::string &text, const std::string &devices)
{
    const char *format = !direction                        ? message.anyDevice
                         : *direction == Direction::output ? message.outputDevice
                                                           : message.inputDevice;
    // The temporary string that echoed returns lives until this whole call ends, so its c_str()
    // stays valid while the message is formed.
    Scierror(999, format, fname, echoed(text).c_str(), devices.c_str());
}

// Expects an address already known to hold strings, which both callers test first. The host's copy
// is freed as soon as the text is taken over, and *text changes only on success.
bool readTextAt(const char *fname, int position, int *address, std::string *text)
{
    if (!isSingleElement(address)) {
        Scierror(999, _("%s: Wrong size for input argument #%d.\n"), fname, position);
        return false;
    }
    char *copy = nullptr;
    if (getAllocatedSingleString(pvApiCtx, address, &copy) != 0 || copy == nullptr) {
        Scierror(999, _("%s: No more memory.\n"), fname);
        return false;
    }
    *text = copy;
    freeAllocatedSingleString(copy);
    return true;
}

} // namespace

bool findDeviceByName(const char *fname, const std::string &text, std::optional<Direction> direction,
                      int *device)
{
    const DeviceTable snapshot;
    const sonoDeviceTable &table = snapshot.get();
    // A table that counts devices but lacks a column is reported as a memory failure. With a count
    // of 0 the code goes on, finds no match and lists the devices as "none".
    if (table.count > 0 && (table.names == nullptr || table.hostApiNames == nullptr ||
                            table.maxInputChannels == nullptr || table.maxOutputChannels == nullptr)) {
        Scierror(999, _("%s: No more memory.\n"), fname);
        return false;
    }
    const DeviceMatch match = matchDevices(table, text, direction);
    if (match.matches.empty()) {
        raiseDirected(fname,
                      {_("%s: no device matches \"%s\"; devices are: %s.\n"),
                       _("%s: no output device matches \"%s\"; devices are: %s.\n"),
                       _("%s: no input device matches \"%s\"; devices are: %s.\n")},
                      direction, text, listing(table, match.candidates));
        return false;
    }
    // Several matches are refused instead of taking the first; the listing then shows only the
    // tied devices with their numbers, where the message above shows all candidates.
    if (match.matches.size() > 1) {
        raiseDirected(fname,
                      {_("%s: \"%s\" matches several devices: %s.\n"),
                       _("%s: \"%s\" matches several output devices: %s.\n"),
                       _("%s: \"%s\" matches several input devices: %s.\n")},
                      direction, text, listing(table, match.matches));
        return false;
    }
    *device = match.matches.front();
    return true;
}

bool readTextArgument(const char *fname, int position, std::string *text)
{
    int *address = nullptr;
    if (!argumentAddress(fname, position, &address)) {
        return false;
    }
    if (isStringType(pvApiCtx, address) == 0) {
        Scierror(999, _("%s: Wrong type for input argument #%d: A string expected.\n"), fname, position);
        return false;
    }
    return readTextAt(fname, position, address, text);
}

bool readDeviceChoice(const char *fname, int position, const char *wrongTypeMessage, DeviceChoice *choice)
{
    int *address = nullptr;
    if (!argumentAddress(fname, position, &address)) {
        return false;
    }
    // Anything that is not a string goes to readScalarAt, whose type check then raises
    // wrongTypeMessage for, say, a boolean.
    choice->byName = isStringType(pvApiCtx, address) != 0;
    if (!choice->byName) {
        return readScalarAt(fname, position, address, wrongTypeMessage, &choice->number);
    }
    return readTextAt(fname, position, address, &choice->name);
}

bool resolveDevice(const char *fname, const DeviceChoice &choice, Direction direction, int *device)
{
    // A number passes through as it stands, without a snapshot and without a check that such a
    // device exists or has channels in the direction.
    if (!choice.byName) {
        *device = choice.number;
        return true;
    }
    return findDeviceByName(fname, choice.name, direction, device);
}

bool readDeviceArgument(const char *fname, int position, Direction direction, const char *wrongTypeMessage,
                        int *device)
{
    DeviceChoice choice;
    return readDeviceChoice(fname, position, wrongTypeMessage, &choice) &&
           resolveDevice(fname, choice, direction, device);
}

bool readDirectionArgument(const char *fname, int position, Direction *direction)
{
    std::string text;
    if (!readTextArgument(fname, position, &text)) {
        return false;
    }
    // The comparison is exact, so "Input" or " input" gets the wrong-value message.
    if (text == "input" || text == "output") {
        *direction = text == "input" ? Direction::input : Direction::output;
        return true;
    }
    Scierror(999, _("%s: Wrong value for input argument #%d: \"input\" or \"output\" expected.\n"), fname,
             position);
    return false;
}

} // namespace sono
