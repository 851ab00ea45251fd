// How a hint reaches the user. The original commands keep every answer they
// have, so their help is a warning line of its own, printed before their
// unchanged error; a newer command says it in its error.
#ifndef SONO_HINT_OUTPUT_HPP
#define SONO_HINT_OUTPUT_HPP

#include <string>

namespace sono {

// "WARNING: NAME: TEXT." on the console, unless warnings are off
// (warning("off")).
void printWarning(const char *fname, const std::string &text);

// The engine's error for `code` (raiseEngineError) with `hint`: on an
// original command the hint as a warning line first, then the error as it
// has always read; on a newer one 'NAME: error: "TEXT": HINT.'. An empty
// hint raises the error alone.
void raiseEngineErrorWithHint(const char *fname, int code, const char *source, const std::string &hint);

} // namespace sono

#endif
