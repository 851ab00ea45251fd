// Who owns a library's diagnostics handler. alsa-lib and libjack each keep one
// process-wide handler in an exported variable and install their default
// (which prints) when handed a null one. The toolbox replaces only that
// default: a handler that the host program installed itself stays in place,
// since the host chose where its diagnostics go.
#ifndef SONO_HANDLER_POLICY_HPP
#define SONO_HANDLER_POLICY_HPP

namespace sono {

// `current` is the library's handler variable, `set` its setter (null restores
// the default), `silent` the toolbox's handler. Quiet: the default becomes
// `silent`. Verbose: `silent` becomes the default again, so that turning
// diagnostics on takes effect within a running process.
template <typename Handler, typename Setter>
void applyHandlerPolicy(Handler *current, Setter set, Handler silent, bool verbose)
{
    if (current == nullptr || set == nullptr) {
        return;
    }
    const Handler installed = *current;
    if (verbose) {
        if (installed == silent) {
            (void)set(nullptr);
        }
        return;
    }
    if (installed == silent) {
        return;
    }
    // Neither library exports its default, but both install it for null:
    // learn it that way and put back at once whatever was there.
    (void)set(nullptr);
    const Handler libraryDefault = *current;
    (void)set(installed == libraryDefault ? silent : installed);
}

} // namespace sono

#endif
