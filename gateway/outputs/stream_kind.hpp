// The command that opens a stream of each kind (sonoStreamKind): how the
// toolbox names a stream to its user, in its messages and its displays.
#ifndef SONO_STREAM_KIND_HPP
#define SONO_STREAM_KIND_HPP

namespace sono {

// "pa_play" ... "pa_playrecfile"; "" for a kind this gateway does not know.
const char *commandOfKind(int kind);

} // namespace sono

#endif
