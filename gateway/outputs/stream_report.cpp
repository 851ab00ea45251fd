/*
 * Builds the struct that describes a stream and prints the warnings about its losses. Both
 * createReport forms go through createReportWith, which lists the fields as StructField entries
 * and has createStruct make them in one call. Those entries hold bare pointers into local vectors,
 * so the vectors have to outlive that call. For a mixer stream, readMixerAccount gathers the
 * account first and it is then passed to createReport.
 */
#include "stream_report.hpp"

#include "host_api.hpp"
#include "struct_output.hpp"

extern "C" {
#include "configvariable_interface.h"
#include "sciprint.h"
}

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace sono {

namespace {

// The device channels, from 1, of a side's columns; the empty row without.
std::vector<double> channelsOf(const int *map, int columns)
{
    std::vector<double> channels;
    for (int k = 0; k < columns; ++k) {
        // The map has room for SONO_MAX_MAPPED_CHANNELS entries only. Columns past it are reported
        // as their own number, counted from 1: the first one beyond the map, k =
        // SONO_MAX_MAPPED_CHANNELS, gives k + 1.
        channels.push_back(k < SONO_MAX_MAPPED_CHANNELS ? map[k] : k + 1);
    }
    return channels;
}

// The texts of an empty text row: never null, so that it is still a row.
const char *const kNoTexts[] = {""};

// A row field's numbers; never null, so that an empty row is still a row.
const double *rowOf(const std::vector<double> &values)
{
    // A null `row` would make the field a scalar, 0, instead of the empty matrix. The placeholder
    // is static so that its address stays valid after the return; with a row length of 0 its value
    // is not read.
    static const double none = 0.0;
    return values.empty() ? &none : values.data();
}

// Gives string literals, so SoundRows can store the pointers without owning any text.
const char *outcomeName(int outcome)
{
    switch (outcome) {
    case SONO_SOUND_PENDING:
        return "pending";
    case SONO_SOUND_PLAYING:
        return "playing";
    case SONO_SOUND_PLAYED:
        return "whole";
    case SONO_SOUND_CUT:
        return "cut";
    case SONO_SOUND_FADED:
        return "faded";
    case SONO_SOUND_CANCELLED:
        return "cancelled";
    case SONO_SOUND_NEVER_REACHED:
        return "never reached";
    default:
        return "unknown";
    }
}

// The rows of the sounds' struct, one column a sound.
struct SoundRows {
    // The vectors run in parallel: index k is the same sound in each of them, and so the same
    // column in the struct's rows.
    std::vector<double> id, start, frames, onset, endFrame, xrun;
    std::vector<const char *> outcome;

    explicit SoundRows(const std::vector<sonoSoundReport> &sounds)
    {
        for (const sonoSoundReport &one : sounds) {
            id.push_back(static_cast<double>(one.id));
            start.push_back(static_cast<double>(one.startFrame));
            frames.push_back(static_cast<double>(one.frames));
            onset.push_back(one.onsetTime);
            endFrame.push_back(static_cast<double>(one.endFrame));
            xrun.push_back(one.xrun != 0 ? 1.0 : 0.0);
            outcome.push_back(outcomeName(one.outcome));
        }
    }
};

// A null `account` leaves out the mixer's fields.
bool createReportWith(const char *fname, int position, const sonoStreamReport &report,
                      const MixerAccount *account);

} // namespace

// Asks twice: the first call passes no array and learns only the number of sounds, the second
// fills an array of that size. When the result is false, the account may be partly filled and is
// not to be used.
bool readMixerAccount(long long handle, MixerAccount *account)
{
    if (getMixerReportByHandle(handle, &account->status, nullptr, 0) != 0) {
        return false;
    }
    try {
        // A failed allocation becomes a false result here, so this exception does not leave the
        // function.
        account->sounds.resize(static_cast<std::size_t>(account->status.sounds));
    } catch (const std::bad_alloc &) {
        return false;
    }
    sonoMixerStatus again{};
    if (getMixerReportByHandle(handle, &again, account->sounds.data(), account->status.sounds) != 0) {
        return false;
    }
    // Sounds scheduled in between are not asked for: none is, on this thread.
    account->status = again;
    // Only ever shrinks the list, so no entry is added that the library did not fill: with room
    // for 5 sounds and 3 reported it keeps 3, and with 6 reported it stays at 5.
    account->sounds.resize(
        std::min<std::size_t>(account->sounds.size(), static_cast<std::size_t>(again.sounds)));
    return true;
}

bool createReport(const char *fname, int position, const sonoStreamReport &report)
{
    return createReportWith(fname, position, report, nullptr);
}

bool createReport(const char *fname, int position, const sonoStreamReport &report,
                  const MixerAccount &account)
{
    return createReportWith(fname, position, report, &account);
}

namespace {

bool createReportWith(const char *fname, int position, const sonoStreamReport &report,
                      const MixerAccount *account)
{
    // The library's name is a fixed array; a name that fills it is cut there.
    char hostApi[sizeof report.hostApi];
    std::memcpy(hostApi, report.hostApi, sizeof hostApi);
    hostApi[sizeof hostApi - 1] = '\0';
    // Named locals, not temporaries: the fields below keep pointers to their numbers until
    // createStruct has run.
    const std::vector<double> outChannels = channelsOf(report.outChannelMap, report.outChannels);
    const std::vector<double> inChannels = channelsOf(report.inChannelMap, report.inChannels);
    // The order here is the order of the struct's fields. Where a text or a row is given, the 0.0
    // before it is only a filler, since the number counts only when no other value is set.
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
        // The entries are copied, so `queues` may end with this block; they hold plain numbers and
        // the names are literals.
        fields.insert(fields.end(), queues.begin(), queues.end());
    }
    // Made even without an account, then with no sounds, because it has to live in this scope:
    // `sounds` below points into its vectors.
    const SoundRows rows(account != nullptr ? account->sounds : std::vector<sonoSoundReport>{});
    const int count = static_cast<int>(rows.id.size());
    // Each row has the same length, `count`. With no sounds that is 0, and the placeholders keep
    // each field an empty matrix instead of a scalar.
    const std::vector<StructField> sounds = {
        {"id", 0.0, nullptr, rowOf(rows.id), count},
        {"start", 0.0, nullptr, rowOf(rows.start), count},
        {"frames", 0.0, nullptr, rowOf(rows.frames), count},
        {"onset", 0.0, nullptr, rowOf(rows.onset), count},
        {"end_frame", 0.0, nullptr, rowOf(rows.endFrame), count},
        {"outcome", 0.0, nullptr, nullptr, count, rows.outcome.empty() ? kNoTexts : rows.outcome.data()},
        {"xrun", 0.0, nullptr, rowOf(rows.xrun), count},
    };
    if (account != nullptr) {
        const sonoMixerStatus &status = account->status;
        const std::vector<StructField> mixer = {
            {"output_frame", static_cast<double>(status.outputFrame), nullptr},
            {"stream_time", status.streamTime, nullptr},
            {"output_time", status.outputTime, nullptr},
            {"overs", static_cast<double>(status.overs), nullptr},
            {"sounds", 0.0, nullptr, nullptr, 0, nullptr, sounds.data(), static_cast<int>(sounds.size())},
        };
        // Copying the entries is enough here too: the nested struct's pointer leads to `sounds`,
        // which is declared outside this block and still exists when createStruct follows it.
        fields.insert(fields.end(), mixer.begin(), mixer.end());
    }
    if (!createStruct(position, fields.data(), static_cast<int>(fields.size()))) {
        Scierror(999, _("%s: Memory allocation error.\n"), fname);
        return false;
    }
    return true;
}

} // namespace

// Each warning is flushed as it is printed: where Scilab's output is a pipe
// or a file, it would otherwise come out after whatever stderr showed at once.
void warnAboutXruns(const char *fname, const sonoStreamReport &report)
{
    // A stream without xruns stays silent, and firstXrunFrame is printed only when there was at
    // least one.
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
    // The queue counts are looked at only for a block stream, the same condition under which the
    // report carries them.
    if (report.blockStream == 0 || (report.starved == 0 && report.dropped == 0) || getWarningMode() == 0) {
        return;
    }
    // Either part may stand alone. With starved 480, firstStarved 9600 and dropped 0, the text is
    // "the output queue ran dry for 480 frames of silence (the first gap at frame 9600)".
    std::string text;
    if (report.starved != 0) {
        text += "the output queue ran dry for " + std::to_string(report.starved) +
                " frames of silence (the first gap at frame " + std::to_string(report.firstStarved) + ")";
    }
    if (report.dropped != 0) {
        // The separator is added only when the output part came first, so a warning about dropped
        // frames alone does not begin with "; ".
        text += text.empty() ? "" : "; ";
        text += "the full input queue dropped " + std::to_string(report.dropped) +
                " recorded frames (the first at frame " + std::to_string(report.firstDropped) + ")";
    }
    sciprint(_("WARNING: %s: %s.\n"), fname, text.c_str());
    (void)std::fflush(stdout);
}

} // namespace sono
