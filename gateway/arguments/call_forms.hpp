// The one table of the stream commands' call forms: for each command, its
// positional inputs, its outputs, the options it takes, whether its options
// are read strictly (the newer commands) or as the original commands read
// theirs, and whether it starts a background stream, whose assigned call
// (`s = pa_open(...)`) makes a handled stream and returns its handle while
// a statement starts the session's implicit stream. readStreamCall(fname,
// call) reads a call by its command's row.
#ifndef SONO_CALL_FORMS_HPP
#define SONO_CALL_FORMS_HPP

#include "stream_options.hpp"

namespace sono {

// A start command's outputs: none (a statement) or its handle.
constexpr CountRange kStartOutputs{0, 1};

struct CallForm {
    const char *name;
    CountRange inputs; // positional
    CountRange outputs;
    unsigned options; // OptionSet
    bool strict;
    bool startsStream;
};

// The row of `name`, or null for a command that has none.
const CallForm *callFormOf(const char *name);

// readStreamCall with the counts and options of fname's row.
bool readStreamCall(const char *fname, StreamCall *call);

// Whether this call of a start command assigns its result (Scilab 6 counts
// the outputs asked for; a host that counts a statement as one output never
// makes a handle): then it starts a handled stream.
bool assignsHandle();

} // namespace sono

#endif
