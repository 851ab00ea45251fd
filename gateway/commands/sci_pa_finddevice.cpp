// id = pa_finddevice(text [, "input" | "output"]): the number of the one
// device that a name names, as the device arguments of the other commands
// read it; without a direction, devices with channels either way count.
#include "argument_counts.hpp"
#include "command_outputs.hpp"
#include "device_argument.hpp"
#include "host_api.hpp"
#include "sonogate.h"

#include <optional>
#include <string>

int sci_pa_finddevice(char *fname, int /*fnameLength*/)
{
    if (!sono::countsAccepted({1, 2}, {1, 1})) {
        return 0;
    }
    std::string text;
    if (!sono::readTextArgument(fname, 1, &text)) {
        return 0;
    }
    std::optional<sono::Direction> direction;
    if (*getNbInputArgument(pvApiCtx) >= 2) {
        sono::Direction given = sono::Direction::output;
        if (!sono::readDirectionArgument(fname, 2, &given)) {
            return 0;
        }
        direction = given;
    }
    int device = 0;
    if (!sono::findDeviceByName(fname, text, direction, &device)) {
        return 0;
    }
    (void)sono::returnOutputs(fname, 1, createScalarDouble(pvApiCtx, sono::outputPosition(1), device) != 0);
    return 0;
}
