/*
 * Checks the start and the options of a scheduled sound and stores them in plain structs. Words
 * are compared in lower case, and numbers go through realVector, which takes doubles and Scilab
 * integers alike. Each value is tested for being finite, whole and in range before it is cast to
 * an integer type. Every failure raises one message and returns false, after which the output
 * struct may hold the options read before the bad one.
 */
#include "sound_arguments.hpp"

#include "argument_address.hpp"
#include "device_argument.hpp"
#include "host_api.hpp"
#include "integer_argument.hpp"
#include "scalar_argument.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace sono {

namespace {

// The largest frame a double holds exactly.
constexpr double kMostFrame = 9007199254740992.0;

std::string lowered(std::string text)
{
    // The character is taken as unsigned because tolower is undefined for negative values, which
    // the bytes of UTF-8 text can be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool isText(int position) { return getInputArgumentType(pvApiCtx, position) == sci_strings; }

// A real vector of doubles (or of a Scilab integer type), one element at least.
bool realVector(int position, std::vector<double> *values)
{
    int *address = nullptr;
    if (getVarAddressFromPosition(pvApiCtx, position, &address).iErr != 0) {
        return false;
    }
    return readRealVector(address, values);
}

// Returns false so that a caller can raise the message and leave in one statement.
bool raiseWrongStart(const char *fname, int position)
{
    Scierror(999,
             _("%s: Wrong value for input argument #%d: a frame number (a whole number >= 0), \"now\" or "
               "\"after\" expected.\n"),
             fname, position);
    return false;
}

} // namespace

bool readSoundStart(const char *fname, int position, SoundStart *start)
{
    if (isText(position)) {
        std::string word;
        if (!readTextArgument(fname, position, &word)) {
            return false;
        }
        word = lowered(word);
        if (word != "now" && word != "after") {
            return raiseWrongStart(fname, position);
        }
        // Only the mode is set for a word; the frame keeps the value it had.
        start->at = word == "now" ? SONO_AT_NOW : SONO_AT_AFTER;
        return true;
    }
    std::vector<double> values;
    // The size test must precede every use of values[0]. A start of 44100.5 fails the last test,
    // as its floor is 44100, while 0 and 2^53 themselves pass.
    if (!realVector(position, &values) || values.size() != 1 || !std::isfinite(values[0]) ||
        values[0] < 0.0 || values[0] > kMostFrame || std::floor(values[0]) != values[0]) {
        return raiseWrongStart(fname, position);
    }
    start->at = SONO_AT_FRAME;
    start->frame = static_cast<long long>(values[0]);
    return true;
}

bool readSoundOptions(const char *fname, int first, int total, SoundOptions *options)
{
    bool seenChannels = false;
    bool seenGain = false;
    // Names sit at first, first + 2 and so on, each followed by its value.
    for (int position = first; position <= total; position += 2) {
        std::string name;
        // Tested ahead of readTextArgument so that a number in a name's place gets a message
        // listing the options.
        if (!isText(position)) {
            Scierror(999,
                     _("%s: Wrong type for input argument #%d: an option name expected; the options are "
                       "\"outchannels\" and \"gain\".\n"),
                     fname, position);
            return false;
        }
        if (!readTextArgument(fname, position, &name)) {
            return false;
        }
        name = lowered(name);
        const bool channels = name == "outchannels";
        if (!channels && name != "gain") {
            Scierror(999, _("%s: unknown option \"%s\"; the options are \"outchannels\" and \"gain\".\n"),
                     fname, name.c_str());
            return false;
        }
        // The reference picks the flag of the option at hand, so one test catches a repeat of
        // either, whatever its case.
        bool &seen = channels ? seenChannels : seenGain;
        if (seen) {
            Scierror(999, _("%s: option \"%s\" is given twice.\n"), fname, name.c_str());
            return false;
        }
        seen = true;
        std::vector<double> values;
        // A name in last place has no value: with first and total both 4, position 5 is past the
        // end, read is false and the option's own message follows.
        const bool read = position + 1 <= total && realVector(position + 1, &values);
        if (channels) {
            // The upper limit of one million keeps the later cast to int in range. An empty vector
            // cannot slip through all_of, since realVector demands an element.
            const bool whole = read && std::all_of(values.begin(), values.end(), [](double v) {
                                   return std::isfinite(v) && std::floor(v) == v && v >= 1.0 && v <= 1.0e6;
                               });
            if (!whole) {
                Scierror(999,
                         _("%s: option \"outchannels\": a vector of stream channels (whole numbers from 1) "
                           "expected, one for each column of the sound.\n"),
                         fname);
                return false;
            }
            options->outChannels.clear();
            for (const double value : values) {
                options->outChannels.push_back(static_cast<int>(value));
            }
        } else {
            // Zero and negative gains are accepted; infinities and NaN are not.
            if (!read || values.size() != 1 || !std::isfinite(values[0])) {
                Scierror(999, _("%s: option \"gain\": a finite real number expected.\n"), fname);
                return false;
            }
            options->gain = values[0];
        }
    }
    return true;
}

} // namespace sono
