// The matching of a device text against one snapshot of the device list
// (the rules are told in device_argument.hpp). No PortAudio and no host here.
#ifndef SONO_DEVICE_MATCH_HPP
#define SONO_DEVICE_MATCH_HPP

#include "device_argument.hpp"
#include "sonocore.h"

#include <optional>
#include <string>
#include <vector>

namespace sono {

struct DeviceMatch {
    std::vector<int> matches;    // device numbers, ascending
    std::vector<int> candidates; // every device with channels in the direction
};

DeviceMatch matchDevices(const sonoDeviceTable &table, const std::string &text,
                         std::optional<Direction> direction);

} // namespace sono

#endif
