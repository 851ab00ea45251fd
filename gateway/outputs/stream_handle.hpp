// A stream's handle as Scilab holds it: an mlist of type sonostream with the
// stream's number (never reused in the session) and the session's token,
// mlist(["sonostream", "number", "token"], n, token). Made and read through
// the host's list operations: Scilab's are in stream_handle_scilab6.cpp, the
// emulated host's beside its other operations.
#ifndef SONO_STREAM_HANDLE_HPP
#define SONO_STREAM_HANDLE_HPP

#include <string>

namespace sono {

constexpr char kHandleType[] = "sonostream";

struct HandleValue {
    double number = 0.0;
    std::string token;
};

// Creates the handle at `position`; false when the host could not make it.
bool createHandle(int position, long long number, const char *token);

// Whether input `position` is an mlist of type sonostream; its number and
// token in *value when they are a real scalar and a text (else the number is
// NaN: a damaged handle, which no stream has).
bool readHandle(int position, HandleValue *value);

} // namespace sono

#endif
