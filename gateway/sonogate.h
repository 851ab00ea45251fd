/* sonogate: the Scilab gateway of the audio toolbox.
 *
 * A host that dispatches by number stores the command's 1-based number in
 * com_.fin and calls sonogate_. Scilab 6 instead calls sonogate(name) once per
 * command name at addinter time, and then each command through the function
 * registered there. */
#ifndef SONOGATE_H
#define SONOGATE_H

#include <wchar.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifndef SONOGATE_API
#define SONOGATE_API __attribute__((visibility("default")))
#endif

/* A command function, as the host's interface routine runs it. */
typedef int (*CommandFunction)(char *fname, int fnameLength);
/* The host routine that runs a command function with the command's name. */
typedef int (*InterfaceRoutine)(char *fname, CommandFunction function);

typedef struct CommandEntry {
    InterfaceRoutine routine;
    CommandFunction function;
    const char *name;
} CommandEntry;

/* The SONO_NUMBERED_COMMAND lines of commands.def (checked when the table is
 * built). */
enum { SONOGATE_COMMAND_COUNT = 8 };

/* Indexed by the host's command number minus one. */
SONOGATE_API extern const CommandEntry commandTable[SONOGATE_COMMAND_COUNT];

/* Numbered dispatcher: runs command com_.fin. Always returns 0. */
SONOGATE_API int sonogate_(void);

/* Scilab 6 registration entry, called by addinter once per command name. */
SONOGATE_API int sonogate(wchar_t *name);

/* One command function per line of commands.def. */
#define SONO_NUMBERED_COMMAND(name, portaudio) SONOGATE_API int sci_##name(char *fname, int fnameLength);
#define SONO_COMMAND(name, portaudio) SONO_NUMBERED_COMMAND(name, portaudio)
#include "commands.def"
#undef SONO_COMMAND
#undef SONO_NUMBERED_COMMAND

#ifdef __cplusplus
}
#endif

#endif
