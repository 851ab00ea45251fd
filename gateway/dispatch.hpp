// The numbered dispatch, over any command table.
#ifndef SONO_DISPATCH_HPP
#define SONO_DISPATCH_HPP

#include "sonogate.h"

namespace sono {

// Every command of commands.def, the numbered ones first; Scilab 6 reaches
// each by name.
extern const CommandEntry everyCommand[];
extern const int everyCommandCount;

// Runs command `number` (1-based) of `table`; numbers outside 1..size run
// nothing and read nothing of the table. Always returns 0.
int dispatchCommand(const CommandEntry *table, int size, int number);

// Whether command `name` starts PortAudio (the second column of
// commands.def); true for a name the list does not have.
bool startsPortAudio(const char *name);

// Whether command `name` is one of the numbered commands of commands.def,
// the original eight, whose every result and error message is fixed: help
// for them goes on a warning line before the error, where the newer
// commands put it in their error.
bool keepsItsAnswers(const char *name);

// The entry of `table` whose name is `name`, or nullptr.
const CommandEntry *findCommand(const CommandEntry *table, int size, const char *name);

} // namespace sono

#endif
