/*
 * Finds a command's row by its exact name and passes the row's counts, options and strictness to
 * the general readStreamCall, so callers need to know only the name. Start commands allow 0 or 1
 * output, and assignsHandle then tells from the entry's record which of the two this call asked
 * for.
 */
#include "call_forms.hpp"

#include <cstring>

namespace sono {

namespace {

constexpr unsigned kPlayed = kOutChannels | kLatency | kBlockSize;
constexpr unsigned kRecorded = kInChannels | kLatency | kBlockSize;
constexpr unsigned kBoth = kOutChannels | kInChannels | kLatency | kBlockSize;

constexpr CallForm kForms[] = {
    {"pa_playwav", {1, 3}, kNoOutputs, kPlayed, false, false},
    {"pa_recordwav", {1, 4}, {1, 1}, kRecorded, false, false},
    {"pa_isformatsupported", {3, 4}, {1, 2}, kOutChannels | kInChannels | kLatency, true, false},
    {"pa_playrecwav", {1, 5}, {1, 2}, kBoth, true, false},
    {"sono_audiowrite", {3, 3}, kNoOutputs, kBits, true, false},
    {"pa_play", {1, 3}, kStartOutputs, kPlayed | kLoop, true, true},
    {"pa_record", {1, 4}, kStartOutputs, kRecorded, true, true},
    {"pa_playrec", {1, 5}, kStartOutputs, kBoth, true, true},
    {"pa_open", {1, 5}, kStartOutputs, kBoth | kBuffer | kStart, true, true},
    {"pa_recordfile", {1, 4}, kStartOutputs, kRecorded | kBuffer | kBits | kFrames | kSeconds, true, true},
    {"pa_playfile", {1, 2}, kStartOutputs, kPlayed | kBuffer | kLoop, true, true},
    {"pa_playrecfile", {2, 5}, kStartOutputs, kBoth | kBuffer | kBits | kTail, true, true},
};

} // namespace

const CallForm *callFormOf(const char *name)
{
    for (const CallForm &form : kForms) {
        if (std::strcmp(form.name, name) == 0) {
            return &form;
        }
    }
    return nullptr;
}

bool readStreamCall(const char *fname, StreamCall *call)
{
    const CallForm *form = callFormOf(fname);
    // A name without a row fails here with no message raised, so a command needs its row before it
    // reads calls this way.
    if (form == nullptr) {
        return false;
    }
    return readStreamCall(fname, form->inputs, form->outputs, form->options, form->strict, call);
}

bool assignsHandle()
{
    const CallerOutputs &caller = callerOutputs();
    // With no named entry the count cannot tell a statement from an assignment, so the answer is
    // false.
    return caller.name != nullptr && caller.asked >= 1;
}

} // namespace sono
