#include "stream_report.hpp"

#include "host_api.hpp"
#include "struct_output.hpp"

extern "C" {
#include "configvariable_interface.h"
#include "sciprint.h"
}

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace sono {

namespace {

// The device channels, from 1, of a side's columns; the empty row without.
std::vector<double> channelsOf(const int *map, int columns)
{
    std::vector<double> channels;
    for (int k = 0; k < columns; ++k) {
        channels.push_back(k < SONO_MAX_MAPPED_CHANNELS ? map[k] : k + 1);
    }
    return channels;
}

// A row field's numbers; never null, so that an empty row is still a row.
const double *rowOf(const std::vector<double> &values)
{
    static const double none = 0.0;
    return values.empty() ? &none : values.data();
}

} // namespace

bool createReport(const char *fname, int position, const sonoStreamReport &report)
{
    // The library's name is a fixed array; a name that fills it is cut there.
    char hostApi[sizeof report.hostApi];
    std::memcpy(hostApi, report.hostApi, sizeof hostApi);
    hostApi[sizeof hostApi - 1] = '\0';
    const std::vector<double> outChannels = channelsOf(report.outChannelMap, report.outChannels);
    const std::vector<double> inChannels = channelsOf(report.inChannelMap, report.inChannels);
    std::vector<StructField> fields = {
        {"frames", static_cast<double>(report.framesMoved), nullptr},
        {"underflows", static_cast<double>(report.underflows), nullptr},
        {"overflows", static_cast<double>(report.overflows), nullptr},
        {"first_xrun", static_cast<double>(report.firstXrunFrame), nullptr},
        {"input_latency", report.inputLatency, nullptr},
        {"output_latency", report.outputLatency, nullptr},
        {"rate", report.sampleRate, nullptr},
        {"hostapi", 0.0, hostApi},
        {"outchannels", 0.0, nullptr, rowOf(outChannels), static_cast<int>(outChannels.size())},
        {"inchannels", 0.0, nullptr, rowOf(inChannels), static_cast<int>(inChannels.size())},
        {"blocksize", static_cast<double>(report.blockSize), nullptr},
        {"requested_output_latency", report.requestedOutputLatency, nullptr},
        {"requested_input_latency", report.requestedInputLatency, nullptr},
        {"started", report.started, nullptr},
        {"onset", report.onset, nullptr},
        {"input_onset", report.inputOnset, nullptr},
    };
    if (report.loop != 0) {
        fields.push_back({"passes", static_cast<double>(report.passes), nullptr});
    }
    if (report.blockStream != 0) {
        const std::vector<StructField> queues = {
            {"written", static_cast<double>(report.written), nullptr},
            {"first_written", static_cast<double>(report.firstWritten), nullptr},
            {"queued", static_cast<double>(report.queued), nullptr},
            {"starved", static_cast<double>(report.starved), nullptr},
            {"first_starved", static_cast<double>(report.firstStarved), nullptr},
            {"dropped", static_cast<double>(report.dropped), nullptr},
            {"first_dropped", static_cast<double>(report.firstDropped), nullptr},
            {"unread", static_cast<double>(report.unread), nullptr},
        };
        fields.insert(fields.end(), queues.begin(), queues.end());
    }
    if (!createStruct(position, fields.data(), static_cast<int>(fields.size()))) {
        Scierror(999, _("%s: Memory allocation error.\n"), fname);
        return false;
    }
    return true;
}

// Each warning is flushed as it is printed: where Scilab's output is a pipe
// or a file, it would otherwise come out after whatever stderr showed at once.
void warnAboutXruns(const char *fname, const sonoStreamReport &report)
{
    if (report.underflows == 0 && report.overflows == 0) {
        return;
    }
    if (getWarningMode() == 0) {
        return;
    }
    sciprint(_("WARNING: %s: %d output underflows and %d input overflows; the first at frame %lld.\n"), fname,
             report.underflows, report.overflows, report.firstXrunFrame);
    (void)std::fflush(stdout);
}

void warnAboutGaps(const char *fname, const sonoStreamReport &report)
{
    if (report.blockStream == 0 || (report.starved == 0 && report.dropped == 0) || getWarningMode() == 0) {
        return;
    }
    std::string text;
    if (report.starved != 0) {
        text += "the output queue ran dry for " + std::to_string(report.starved) +
                " frames of silence (the first gap at frame " + std::to_string(report.firstStarved) + ")";
    }
    if (report.dropped != 0) {
        text += text.empty() ? "" : "; ";
        text += "the full input queue dropped " + std::to_string(report.dropped) +
                " recorded frames (the first at frame " + std::to_string(report.firstDropped) + ")";
    }
    sciprint(_("WARNING: %s: %s.\n"), fname, text.c_str());
    (void)std::fflush(stdout);
}

} // namespace sono
