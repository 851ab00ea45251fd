/* Scilab's localization.h translates messages with gettext, which Scilab for
 * Windows has in its libintl.dll: declared here for the cross build (there is
 * no libintl of MinGW's), bound by name like every host function
 * (host_functions.def). */
#ifndef SONO_WINDOWS_LIBINTL_H
#define SONO_WINDOWS_LIBINTL_H

#ifdef __cplusplus
extern "C" {
#endif

char *gettext(const char *text);
char *dgettext(const char *domain, const char *text);
char *ngettext(const char *singular, const char *plural, unsigned long count);

#ifdef __cplusplus
}
#endif

#endif
