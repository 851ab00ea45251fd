#ifndef SONO_ENGINE_ERROR_HPP
#define SONO_ENGINE_ERROR_HPP

namespace sono {

// Raises a failed playback or recording as PortAudio's text for `code`
// ("NAME: error: "TEXT"."), or "NAME: unknown error." when there is no
// text; an interrupted wait (SONO_INTERRUPTED) as "NAME: interrupted.". The
// text is released right after the message has been raised, with the calling
// command's source tag.
void raiseEngineError(const char *fname, int code, const char *source);

} // namespace sono

#endif
