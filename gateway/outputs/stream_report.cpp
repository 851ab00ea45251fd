#include "stream_report.hpp"

#include "host_api.hpp"
#include "struct_output.hpp"

extern "C" {
#include "configvariable_interface.h"
#include "sciprint.h"
}

#include <cstring>
#include <iterator>

namespace sono {

bool createReport(const char *fname, int position, const sonoStreamReport &report)
{
    // The library's name is a fixed array; a name that fills it is cut there.
    char hostApi[sizeof report.hostApi];
    std::memcpy(hostApi, report.hostApi, sizeof hostApi);
    hostApi[sizeof hostApi - 1] = '\0';
    const StructField fields[] = {
        {"frames", static_cast<double>(report.frames), nullptr},
        {"underflows", static_cast<double>(report.underflows), nullptr},
        {"overflows", static_cast<double>(report.overflows), nullptr},
        {"first_xrun", static_cast<double>(report.firstXrun), nullptr},
        {"input_latency", report.inputLatency, nullptr},
        {"output_latency", report.outputLatency, nullptr},
        {"rate", report.sampleRate, nullptr},
        {"hostapi", 0.0, hostApi},
    };
    if (!createStruct(position, fields, static_cast<int>(std::size(fields)))) {
        Scierror(999, _("%s: Memory allocation error.\n"), fname);
        return false;
    }
    return true;
}

void warnAboutXruns(const char *fname, const sonoStreamReport &report)
{
    if (report.underflows == 0 && report.overflows == 0) {
        return;
    }
    if (getWarningMode() == 0) {
        return;
    }
    sciprint(_("WARNING: %s: %d output underflows and %d input overflows; the first at frame %d.\n"), fname,
             report.underflows, report.overflows, report.firstXrun);
}

} // namespace sono
