// Device arguments: a PortAudio device number, or a text that names one.
//
// A text is matched against the device names of one snapshot of the device
// list (one PortAudio bracket; inside a command's one start, see
// command_start.hpp, the list its stream opens on), ignoring case: a device
// whose name contains the text matches, and a name equal to the text is
// chosen over names that merely contain it. "HOST: TEXT" (for instance
// "JACK: system") counts only devices of the host APIs whose name contains
// HOST, when the part before the first colon is part of a host API's name;
// otherwise the colon belongs to the device name. Spaces around both parts
// are ignored. Only devices with channels in the needed direction count;
// exactly one must match.
#ifndef SONO_DEVICE_ARGUMENT_HPP
#define SONO_DEVICE_ARGUMENT_HPP

#include <optional>
#include <string>

namespace sono {

enum class Direction { input, output };

// Reads input `position` as a device: a real scalar as readScalarArgument does (its messages,
// `wrongTypeMessage` when not a double or string), or a string matched by name (the rules above).
// Raises the message and returns false on failure.
bool readDeviceArgument(const char *fname, int position, Direction direction, const char *wrongTypeMessage,
                        int *device);

// A device argument as read, before a name is looked up: a command that
// learns the direction from a later argument reads all its arguments first.
struct DeviceChoice {
    bool byName = false;
    int number = 0;   // when not by name
    std::string name; // when by name
};
bool readDeviceChoice(const char *fname, int position, const char *wrongTypeMessage, DeviceChoice *choice);
// The device number of a choice: the number itself, or the device the name
// matches (one snapshot of the device list); raises the message otherwise.
bool resolveDevice(const char *fname, const DeviceChoice &choice, Direction direction, int *device);

// Input `position` as "input" or "output"; raises "Wrong value ... \"input\"
// or \"output\" expected" (or the text's own messages) otherwise.
bool readDirectionArgument(const char *fname, int position, Direction *direction);

// Input `position` as a single text: raises "Wrong type ... A string
// expected", "Wrong size" or "No more memory" and returns false otherwise.
bool readTextArgument(const char *fname, int position, std::string *text);

// The device that `text` names, by the rules above, among the devices with
// channels in `direction` (or in either direction without one). Raises
// "no ... device matches" or "matches several ... devices" and returns false
// unless exactly one matches.
bool findDeviceByName(const char *fname, const std::string &text, std::optional<Direction> direction,
                      int *device);

} // namespace sono

#endif
