/* Host operations that the classic Scilab gateway interface expects and that
 * Scilab 6 no longer provides: the tracked heap, the host's string copy, the
 * numbered-dispatch record com_ and the API context pointer pvApiCtx.
 * Scilab 6 frees strings of a string array with free(), so the heap here is
 * malloc/free and blocks may be handed to Scilab's freeArrayOfString. */
#ifndef SONOHOST_H
#define SONOHOST_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifndef SONOHOST_API
#define SONOHOST_API __attribute__((visibility("default")))
#endif

/* The host's API context record as a host that dispatches by number keeps it.
 * Scilab's api_scilab.h declares the same record; include it first. */
#ifndef __STACK_COMMON_API__
typedef struct api_Ctx {
    char *pstName; /* name of the running command */
} StrCtx;
#endif

/* The host's common record; the host stores the 1-based number of the called
 * command in `fin`, its ninth integer. */
typedef struct sono_com_record {
    int sym;
    int syn[6];
    int char1;
    int fin;
    int fun;
    int lhs;
    int rhs;
    int ran[2];
    int comp[3];
} ComRecord;

SONOHOST_API extern ComRecord com_;
SONOHOST_API extern StrCtx *pvApiCtx;

SONOHOST_API void *MyHeapAlloc(size_t size, const char *file, int line);
SONOHOST_API void MyHeapFree(void *block, const char *file, int line);
SONOHOST_API char *strdup_windows(const char *text);

#ifdef __cplusplus
}
#endif

#endif
