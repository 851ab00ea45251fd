/*
 * Splits a stream command's inputs into positional arguments and option name/value pairs, reads
 * the pairs into a StreamOptions, and checks these against the stream's counts, rate and devices.
 * readStreamCall finds where the options begin and hands them to readPairs, which looks the names
 * up in kOptions and has readValue fill the fields. The reconcile and check functions come after
 * it, since they need the options it read together with the resolved channels, rate and device. A
 * refusal raises its message where it is found and returns false, so a caller has just to stop.
 */
#include "stream_options.hpp"

#include "argument_address.hpp"
#include "closest_name.hpp"
#include "device_table.hpp"
#include "echoed_text.hpp"
#include "hint_output.hpp"
#include "host_api.hpp"
#include "integer_argument.hpp"
#include "scalar_argument.hpp"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <string>

namespace sono {

namespace {

// One row of the option table. `flag` is a single bit of OptionSet, so a set of allowed or already
// seen options is a plain mask tested with &.
struct Option {
    const char *name;
    OptionSet flag;
    const char *expected; // what its value must be
};

// Names must be in lower case here, because optionNamed lowers the caller's text and then compares
// exactly. The order of the rows is the order in which messages list the options. A new row also
// needs a case in readValue; without one its values are refused with the `expected` text.
const Option kOptions[] = {
    {"outchannels", kOutChannels, "a vector of distinct device channels (whole numbers from 1)"},
    {"inchannels", kInChannels, "a vector of distinct device channels (whole numbers from 1)"},
    {"latency", kLatency, "\"low\", \"high\" or a number of seconds >= 0"},
    {"blocksize", kBlockSize, "a whole number >= 0 (frames per buffer; 0: PortAudio chooses)"},
    {"loop", kLoop, "%t or %f"},
    {"buffer", kBuffer, "a number of seconds > 0 (the capacity of each queue)"},
    {"bits", kBits, "8, 16, 24, 32 or \"float\""},
    {"frames", kFrames, "a whole number of frames >= 1"},
    {"seconds", kSeconds, "a number of seconds > 0"},
    {"tail", kTail, "a number of seconds >= 0"},
    {"start", kStart, "%t or %f (%f: opened, started by pa_start)"},
};

// The names that make pa_playwav's and pa_recordwav's calls read as having
// options; a name added later leaves those calls read as they were.
constexpr unsigned kFirstOptions = kOutChannels | kInChannels | kLatency | kBlockSize | kLoop;

// Lowers the bytes of its own copy, so the caller's text keeps its case for messages.
std::string lowered(std::string text)
{
    // The parameter is an unsigned char because tolower is undefined for negative values other
    // than EOF, which bytes above 127 would give where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The text of input `position` when it is a single string; nothing is
// raised. A value of any other type is told by its type alone, without
// reaching its data.
bool textAt(int position, std::string *text)
{
    if (getInputArgumentType(pvApiCtx, position) != sci_strings) {
        return false;
    }
    int *address = nullptr;
    SciErr status = getVarAddressFromPosition(pvApiCtx, position, &address);
    // The single-element test comes before the string is fetched, so a matrix of strings is no
    // name and gives false.
    if (status.iErr != 0 || isStringType(pvApiCtx, address) == 0 || !isSingleElement(address)) {
        return false;
    }
    char *copy = nullptr;
    if (getAllocatedSingleString(pvApiCtx, address, &copy) != 0 || copy == nullptr) {
        return false;
    }
    *text = copy;
    // The host allocated the copy and it must go back through the host's own call; `text` has its
    // own characters by now.
    freeAllocatedSingleString(copy);
    return true;
}

// Gives the row for `text` in any case, or null. With a mask, a known name outside it gives null
// just as an unknown text does; the default mask admits the whole table. The pointer goes into the
// static table, so it stays valid.
const Option *optionNamed(const std::string &text, unsigned among = ~0u)
{
    const std::string name = lowered(text);
    for (const Option &option : kOptions) {
        if (name == option.name && (among & option.flag) != 0) {
            return &option;
        }
    }
    return nullptr;
}

// An input that is not a single string gives null too, so the scans below can pass over numbers
// and matrices without raising anything.
const Option *optionAt(int position, unsigned among = ~0u)
{
    std::string text;
    return textAt(position, &text) ? optionNamed(text, among) : nullptr;
}

// The first position from `from` on that holds an option name, or 0.
int firstOptionName(int from, int total)
{
    for (int position = from; position <= total; ++position) {
        if (optionAt(position) != nullptr) {
            return position;
        }
    }
    // Positions count from 1, so 0 is free to mean none. It is also the answer when `from` is
    // beyond `total`.
    return 0;
}

// Whether the inputs from `first` to `total` are name/value pairs, every
// name one of `among`.
bool completePairs(int first, int total, unsigned among)
{
    // From 3 to 6 there are 4 inputs, two pairs; from 3 to 5 there are 3, so one name would lack
    // its value.
    if ((total - first + 1) % 2 != 0) {
        return false;
    }
    for (int position = first; position <= total; position += 2) {
        // Just the names are looked at; whether the values fit is left to readPairs, which raises
        // the errors.
        if (optionAt(position, among) == nullptr) {
            return false;
        }
    }
    return true;
}

// "outchannels", "latency" and "loop"
std::string listOf(unsigned allowed)
{
    std::vector<std::string> names;
    for (const Option &option : kOptions) {
        if ((allowed & option.flag) != 0) {
            names.push_back(std::string("\"") + option.name + "\"");
        }
    }
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The separator goes before a name: none before the first, " and " before the last, a
        // comma otherwise. A single name therefore stands alone.
        text += i == 0 ? "" : i + 1 == names.size() ? " and " : ", ";
        text += names[i];
    }
    return text;
}

// The bare names, without listOf's quotes, as candidates for closestName.
std::vector<std::string> namesOf(unsigned allowed)
{
    std::vector<std::string> names;
    for (const Option &option : kOptions) {
        if ((allowed & option.flag) != 0) {
            names.emplace_back(option.name);
        }
    }
    return names;
}

// A call with more inputs than the command has positional arguments, and no
// options read from them, most often has a misspelt option name: the first
// text not an option name that a name/value pair could start with. Warned
// about with the nearest option name, before the count error.
void warnAboutMisspeltOption(const char *fname, int from, int total, unsigned allowed)
{
    // Stops before `total`, because the last input has no value after it and cannot start a pair.
    for (int position = from; position < total; ++position) {
        std::string text;
        // The inputs from here to the end must be even in number. With 5 inputs, position 2 leaves
        // 4 and is considered, while position 3 leaves 3 and is skipped. The lookup has no mask,
        // so a correctly spelt option is not called misspelt even where the command does not take
        // it.
        if ((total - position + 1) % 2 != 0 || !textAt(position, &text) || optionNamed(text) != nullptr) {
            continue;
        }
        printWarning(fname, "\"" + echoed(text) + "\" (input argument #" + std::to_string(position) +
                                ") is not an option name: did you mean \"" +
                                closestName(text, namesOf(allowed)) + "\"? The options are " +
                                listOf(allowed));
        // One warning is enough: the first candidate ends the search.
        return;
    }
}

// The result is false in all cases, so that a caller can raise and return in one statement.
bool raiseExpected(const char *fname, const Option &option, unsigned allowed)
{
    Scierror(999, _("%s: option \"%s\": %s expected; the options are %s.\n"), fname, option.name,
             option.expected, listOf(allowed).c_str());
    return false;
}

// The upper limit is what an int holds. NaN, infinities and fractions such as 2.5 fail.
bool isWhole(double value, double least)
{
    return std::isfinite(value) && value >= least && value <= INT_MAX && std::floor(value) == value;
}

// As isWhole but without the upper limit, for values whose bound is checked later with a message
// of its own. The isfinite test is needed here: positive infinity would pass the other two.
bool isAnyWhole(double value, double least)
{
    return std::isfinite(value) && value >= least && std::floor(value) == value;
}

// The bounds of values of the right kind: what a device opens (a block or
// a latency of 10 s is far beyond any real one; past it PortAudio answers
// with a host's error that names no option), and what a recording's length
// is counted in.
constexpr double kMostStreamSeconds = 10.0;
// Just below 2^53, about 9.007e15, up to which neighbouring whole numbers are distinct doubles.
constexpr double kMostRecordingFrames = 9e15; // exact in a double, and in a 64-bit count
constexpr double kMostRecordingSeconds = 1e9;

// A real scalar or vector of doubles at `address`, or of integers of any
// type (the newer commands take those; readPairs keeps them from the
// original ones); false otherwise.
bool realVector(int *address, std::vector<double> *values) { return readRealVector(address, values); }

// Keeps the order given, since the vector's position decides which column goes with which channel.
// A repeated channel is refused: [3 5 3] fails at its third value, with 3 and 5 already stored, so
// the vector has no meaning after false.
bool readChannels(int *address, std::vector<int> *channels)
{
    std::vector<double> values;
    if (!realVector(address, &values)) {
        return false;
    }
    channels->clear();
    for (const double value : values) {
        const int channel = static_cast<int>(value);
        if (!isWhole(value, 1.0) ||
            std::find(channels->begin(), channels->end(), channel) != channels->end()) {
            return false;
        }
        channels->push_back(channel);
    }
    return true;
}

// Accepts "low" or "high" in any case, or one number of seconds. `latency` holds the kind;
// latencySeconds is written just for a number and counts only with SONO_LATENCY_SECONDS.
bool readLatency(int *address, StreamOptions *options)
{
    if (isStringType(pvApiCtx, address) != 0) {
        if (!isSingleElement(address)) {
            return false;
        }
        char *copy = nullptr;
        if (getAllocatedSingleString(pvApiCtx, address, &copy) != 0 || copy == nullptr) {
            return false;
        }
        // lowered() works on a string of its own, so the host's copy can be released before the
        // comparison and no return below leaks it.
        const std::string text = lowered(copy);
        freeAllocatedSingleString(copy);
        if (text == "low" || text == "high") {
            options->latency = text == "low" ? SONO_LATENCY_LOW : SONO_LATENCY_HIGH;
            return true;
        }
        return false;
    }
    std::vector<double> values;
    // The size is tested before values[0] is read, as an empty vector has no first element. Zero
    // seconds is accepted.
    if (!realVector(address, &values) || values.size() != 1 || !std::isfinite(values[0]) || values[0] < 0.0) {
        return false;
    }
    options->latency = SONO_LATENCY_SECONDS;
    options->latencySeconds = values[0];
    return true;
}

// Stores one value in the field its option stands for. It raises nothing on a bad value: readPairs
// turns false into the message with the option's `expected` text.
bool readValue(const Option &option, int *address, StreamOptions *options)
{
    std::vector<double> values;
    switch (option.flag) {
    case kOutChannels:
        return readChannels(address, &options->outChannels);
    case kInChannels:
        return readChannels(address, &options->inChannels);
    case kLatency:
        return readLatency(address, options);
    case kBlockSize:
        // isAnyWhole rather than isWhole lets 3e9 through as a value of the right kind. blockSize
        // is then held at INT_MAX, and checkBlockSize refuses it once the rate is known.
        if (!realVector(address, &values) || values.size() != 1 || !isAnyWhole(values[0], 0.0)) {
            return false;
        }
        // Beyond INT_MAX is beyond any rate's bound (checkBlockSize).
        options->blockSize = values[0] > INT_MAX ? INT_MAX : static_cast<int>(values[0]);
        // Kept unclamped so that the later refusal can quote the number the caller wrote.
        options->blockSizeGiven = values[0];
        return true;
    case kBuffer:
        if (!realVector(address, &values) || values.size() != 1 || !std::isfinite(values[0]) ||
            values[0] <= 0.0) {
            return false;
        }
        options->bufferSeconds = values[0];
        return true;
    case kBits: {
        std::string text;
        if (isStringType(pvApiCtx, address) != 0) {
            char *copy = nullptr;
            if (!isSingleElement(address) || getAllocatedSingleString(pvApiCtx, address, &copy) != 0 ||
                copy == nullptr) {
                return false;
            }
            text = lowered(copy);
            freeAllocatedSingleString(copy);
            options->bits = SONO_BITS_FLOAT;
            return text == "float";
        }
        // Comparing with the four widths leaves out NaN, fractions and other sizes, so the cast to
        // int below is exact.
        if (!realVector(address, &values) || values.size() != 1 ||
            (values[0] != 8 && values[0] != 16 && values[0] != 24 && values[0] != 32)) {
            return false;
        }
        options->bits = static_cast<int>(values[0]);
        return true;
    }
    case kFrames:
        if (!realVector(address, &values) || values.size() != 1 || !isAnyWhole(values[0], 1.0)) {
            return false;
        }
        // Stays a double because a length may be far beyond an int; raisedPastBound limits it.
        options->frames = values[0];
        return true;
    case kSeconds:
    case kTail: {
        // The two differ at zero: a tail of 0 is accepted, while seconds must be above 0, since 0
        // in that field already means a recording that runs until stopped.
        const bool tail = option.flag == kTail;
        if (!realVector(address, &values) || values.size() != 1 || !std::isfinite(values[0]) ||
            (tail ? values[0] < 0.0 : values[0] <= 0.0)) {
            return false;
        }
        (tail ? options->tailSeconds : options->seconds) = values[0];
        return true;
    }
    case kLoop:
    case kStart: {
        int flag = 0;
        // Numbers are not taken for %t or %f, so 1 is refused here. getScalarBoolean returns
        // nonzero when it fails.
        if (isBooleanType(pvApiCtx, address) == 0 || !isSingleElement(address) ||
            getScalarBoolean(pvApiCtx, address, &flag) != 0) {
            return false;
        }
        (option.flag == kLoop ? options->loop : options->start) = flag != 0;
        return true;
    }
    }
    // Reached just for a flag that has no case above.
    return false;
}

// A value of the right kind beyond what a stream takes is told by its
// bound; true after raising that.
bool raisedPastBound(const char *fname, const Option &option, const StreamOptions &options)
{
    // Looks at the field that readValue has just filled, so it must run after it. Options without
    // a bound here leave by the default case.
    double value = 0.0;
    double most = 0.0;
    const char *unit = "seconds";
    const char *what = "a recording counts";
    switch (option.flag) {
    case kLatency:
        // "low" and "high" carry no number and count as 0, which passes.
        value = options.latency == SONO_LATENCY_SECONDS ? options.latencySeconds : 0.0;
        most = kMostStreamSeconds;
        what = "a device opens";
        break;
    case kFrames:
        value = options.frames;
        most = kMostRecordingFrames;
        unit = "frames";
        break;
    case kSeconds:
    case kTail:
        value = option.flag == kTail ? options.tailSeconds : options.seconds;
        most = kMostRecordingSeconds;
        break;
    default:
        return false;
    }
    // The bound itself is accepted: a latency of exactly 10 s passes, 10.5 is refused.
    if (value <= most) {
        return false;
    }
    Scierror(999, _("%s: option \"%s\": %g %s are more than %s; at most %g.\n"), fname, option.name, value,
             unit, what, most);
    return true;
}

// Goes through the pairs from left to right and stops at the first fault, raising one message. The
// name is settled before its value is touched: text, known, allowed, not repeated, followed by a
// value. On false, `options` may be partly filled and must not be used.
bool readPairs(const char *fname, int first, int total, unsigned allowed, bool strict, StreamOptions *options)
{
    unsigned seen = 0;
    for (int position = first; position <= total; position += 2) {
        std::string text;
        if (!textAt(position, &text)) {
            Scierror(
                999,
                _("%s: Wrong type for input argument #%d: an option name expected; the options are %s.\n"),
                fname, position, listOf(allowed).c_str());
            return false;
        }
        // Searched without the mask, so that a real option the command does not take gets its own
        // message below instead of a spelling suggestion.
        const Option *option = optionNamed(text);
        if (option == nullptr) {
            Scierror(999, _("%s: unknown option \"%s\": did you mean \"%s\"? The options are %s.\n"), fname,
                     echoed(text).c_str(), closestName(text, namesOf(allowed)).c_str(),
                     listOf(allowed).c_str());
            return false;
        }
        if ((allowed & option->flag) == 0) {
            if (option->flag == kLoop) {
                Scierror(999, _("%s: option \"loop\" is for pa_play, whose play runs until pa_stop().\n"),
                         fname);
            } else {
                Scierror(999, _("%s: option \"%s\" does not apply here; the options are %s.\n"), fname,
                         option->name, listOf(allowed).c_str());
            }
            return false;
        }
        if ((seen & option->flag) != 0) {
            Scierror(999, _("%s: option \"%s\" is given twice; the options are %s.\n"), fname, option->name,
                     listOf(allowed).c_str());
            return false;
        }
        seen |= option->flag;
        // A name in last place. Only strict calls can get here, as completePairs has already
        // turned away an odd number of inputs for the others.
        if (position == total) {
            Scierror(999, _("%s: option \"%s\" has no value: %s expected; the options are %s.\n"), fname,
                     option->name, option->expected, listOf(allowed).c_str());
            return false;
        }
        int *address = nullptr;
        if (!argumentAddress(fname, position + 1, &address)) {
            return false;
        }
        // The original commands keep refusing integers, with the remedy.
        if (!strict && isIntegerArgument(address)) {
            warnAboutIntegerOption(fname, option->name, address);
            return raiseExpected(fname, *option, allowed);
        }
        if (!readValue(*option, address, options)) {
            return raiseExpected(fname, *option, allowed);
        }
        if (raisedPastBound(fname, *option, *options)) {
            return false;
        }
    }
    // Set after the last pair has passed, and with it forLibrary begins to give a record instead
    // of null.
    options->given = true;
    return true;
}

} // namespace

// The record and its map pointers belong to this object: they hold while it lives and its channel
// vectors stay unchanged. Call it again after changing a field, as the record is a copy made at
// the time of the call. The queue, bits, length, tail and start settings are not part of what is
// copied.
const sonoStreamOptions *StreamOptions::forLibrary()
{
    if (!given) {
        return nullptr;
    }
    // Starts from a zeroed record, so nothing from an earlier call remains.
    library_ = sonoStreamOptions{};
    library_.outChannelMap = outChannels.empty() ? nullptr : outChannels.data();
    library_.inChannelMap = inChannels.empty() ? nullptr : inChannels.data();
    library_.latency = latency;
    library_.latencySeconds = latencySeconds;
    library_.blockSize = blockSize;
    library_.loop = loop ? 1 : 0;
    return &library_;
}

// Decides how many inputs are positional, then checks the counts and reads the options. For at
// most 3 positional arguments, (y, 44100, "latency", "low") gives first = 3, so two are positional
// and inputs 3 and 4 form a pair.
bool readStreamCall(const char *fname, CountRange inputs, CountRange outputs, unsigned allowed, bool strict,
                    StreamCall *call)
{
    const int total = *getNbInputArgument(pvApiCtx);
    // The required arguments are left out of the search, so a required text that happens to spell
    // an option name remains positional.
    int first = firstOptionName(inputs.least + 1, total);
    // On the newer commands, a text where the positional arguments must have
    // ended is taken for an option name, so that a wrong one is told as such.
    if (strict && total > inputs.most && (first == 0 || first > inputs.most + 1) &&
        getInputArgumentType(pvApiCtx, inputs.most + 1) == sci_strings) {
        // With at most 3 positional arguments and a misspelt "latencey" as the fourth of five
        // inputs, the search finds nothing. Setting first to 4 sends the text to readPairs, which
        // names it and suggests the nearest option.
        first = inputs.most + 1;
    }
    // Options may start at most one place after the last positional argument. With a maximum of 3,
    // a first name at 4 leaves 3 and fits; at 5 it leaves 4, and the call is treated as having no
    // options.
    bool withOptions = first != 0 && first - 1 <= inputs.most;
    if (withOptions && !strict) {
        withOptions = completePairs(first, total, kFirstOptions);
    }
    if (!withOptions) {
        // All inputs count as positional, so those beyond the maximum meet the ordinary count
        // check below.
        call->positional = total;
        if (total > inputs.most) {
            warnAboutMisspeltOption(fname, inputs.least + 1, total, allowed);
        }
        return countsAccepted(inputs, outputs);
    }
    call->positional = first - 1;
    // The pairs go beyond inputs.most, so the upper limit is raised to `total`; the number of
    // positional arguments was already held to the maximum above. The counts come first, and a
    // refusal there leaves the options unread.
    return countsAccepted({inputs.least, total}, outputs) &&
           readPairs(fname, first, total, allowed, strict, &call->options);
}

namespace {

// For a map [3 5] and a count at position 3: a call with 2 positional arguments gets *channels =
// 2; one that gives 2 passes; one that gives 3 is refused. Without a map the count is left as it
// was.
bool reconcileCount(const char *fname, int given, int position, const std::vector<int> &map,
                    const char *option, int *channels)
{
    if (map.empty()) {
        return true;
    }
    const int named = static_cast<int>(map.size());
    // The argument was omitted, so *channels holds a default, and the map replaces it.
    if (given < position) {
        *channels = named;
        return true;
    }
    if (*channels == named) {
        return true;
    }
    Scierror(999, _("%s: %d channels asked for, but \"%s\" names %d.\n"), fname, *channels, option, named);
    return false;
}

} // namespace

bool checkBlockSize(const char *fname, const StreamOptions &options, int rate)
{
    const double most = kMostStreamSeconds * rate;
    // At 44100 Hz the most is 441000 frames, and exactly that many pass. The product is a double,
    // so a high rate cannot overflow it.
    if (rate <= 0 || options.blockSize <= most) {
        return true;
    }
    Scierror(
        999,
        _("%s: option \"blocksize\": %.17g frames are more than a device opens; at most %g s, %.0f frames "
          "at %d Hz.\n"),
        fname, options.blockSizeGiven, kMostStreamSeconds, most, rate);
    return false;
}

// The default of 2 s at 44100 Hz is 88200 frames. A queue of exactly one frame passes; 1e-06 s
// gives 0.0441 and is refused.
bool checkQueueHoldsAFrame(const char *fname, const StreamOptions &options, int rate)
{
    if (rate <= 0 || options.bufferSeconds * rate >= 1.0) {
        return true;
    }
    Scierror(999, _("%s: option \"buffer\": %g seconds hold no frame at %d Hz.\n"), fname,
             options.bufferSeconds, rate);
    return false;
}

bool reconcileInputCount(const char *fname, int given, int position, const StreamOptions &options,
                         int *channels)
{
    return reconcileCount(fname, given, position, options.inChannels, "inchannels", channels);
}

bool reconcileOutputCount(const char *fname, int given, int position, const StreamOptions &options,
                          int *channels)
{
    return reconcileCount(fname, given, position, options.outChannels, "outchannels", channels);
}

namespace {

bool checkMapLength(const char *fname, const char *option, const std::vector<int> &map, int columns)
{
    if (map.empty() || static_cast<int>(map.size()) == columns) {
        return true;
    }
    Scierror(999, _("%s: \"%s\" names %d channels for %d columns.\n"), fname, option,
             static_cast<int>(map.size()), columns);
    return false;
}

// True also when the device's channel count is not known, so false means a definite mismatch.
bool checkMapFitsDevice(const char *fname, const std::vector<int> &map, int device, bool input)
{
    if (map.empty()) {
        return true;
    }
    // The highest channel decides for the whole map. The empty map has returned above, so
    // max_element has an element to point to.
    const int highest = *std::max_element(map.begin(), map.end());
    // Named rather than temporary, because `table` and `name` refer to what it holds until the
    // message is raised.
    const DeviceTable snapshot;
    const sonoDeviceTable &table = snapshot.get();
    // A device without a record is left to PortAudio, which refuses it.
    const int *counts = input ? table.maxInputChannels : table.maxOutputChannels;
    // The order matters: the index and the array are checked before counts[device] is read. A
    // negative count is taken as unknown.
    if (device < 0 || device >= table.count || counts == nullptr || counts[device] < 0 ||
        highest <= counts[device]) {
        return true;
    }
    const char *name = table.names != nullptr ? table.names[device] : "";
    if (input) {
        Scierror(999, _("%s: input channel %d is above the %d input channels of device %d (\"%s\").\n"),
                 fname, highest, counts[device], device, name);
    } else {
        Scierror(999, _("%s: output channel %d is above the %d output channels of device %d (\"%s\").\n"),
                 fname, highest, counts[device], device, name);
    }
    return false;
}

} // namespace

// Both lengths are compared before either device is looked up, and && stops at the first refusal,
// so a call raises one message even when several things are wrong.
bool checkChannelMaps(const char *fname, const StreamOptions &options, int outColumns, int outDevice,
                      int inColumns, int inDevice)
{
    // A side takes part when it has columns and a map; a play with inColumns 0 skips both input
    // checks.
    const bool output = outColumns > 0 && !options.outChannels.empty();
    const bool input = inColumns > 0 && !options.inChannels.empty();
    return (!output || checkMapLength(fname, "outchannels", options.outChannels, outColumns)) &&
           (!input || checkMapLength(fname, "inchannels", options.inChannels, inColumns)) &&
           (!output || checkMapFitsDevice(fname, options.outChannels, outDevice, false)) &&
           (!input || checkMapFitsDevice(fname, options.inChannels, inDevice, true));
}

} // namespace sono
