// PortAudio's debug print. Debian's libportaudio 19.6 reports every failed
// check of its ALSA, JACK, OSS and Unix code with one line on stderr, such as
// (one line, wrapped here)
//   Expression 'parameters->channelCount <= maxChans' failed in
//   'src/hostapi/alsa/pa_linux_alsa.c', line: 1514
// (PaUtil_DebugPrint: vfprintf(stderr, ...) and fflush, with no switch the
// library exports). A refused Pa_OpenStream or Pa_IsFormatSupported prints
// two to four of them, although the caller gets the refusal as an error code.
// The filter below keeps those lines off file descriptor 2 for as long as it
// lives, unless SONO_VERBOSE=1 asks for diagnostics.
#ifndef SONO_PORTAUDIO_STDERR_HPP
#define SONO_PORTAUDIO_STDERR_HPP

#include <string>
#include <string_view>

namespace sono {

// Whether `line` (its newline included) is one whole line of PortAudio's
// debug print: "Expression '<expression>' failed in '<source>', line: <N>\n"
// with <source> one of the PortAudio sources that print it
// (src/hostapi/alsa/pa_linux_alsa.c, src/hostapi/jack/pa_jack.c,
// src/hostapi/oss/pa_unix_oss.c, src/os/unix/pa_unix_util.c). Nothing else
// matches: not the text without its newline, not the line with anything
// before or after it.
bool isPortAudioDebugLine(std::string_view line);

// Splits a byte stream into lines and drops PortAudio's debug lines, passing
// every other byte on unchanged and in order. A line is held back only while
// it may still become one of PortAudio's (it begins as they do and is not
// longer than they are); any other text passes at once, before its newline.
class PortAudioDebugLineSifter {
public:
    // Reserves room for the longest line it may hold, so that feeding it
    // allocates nothing but what `passed` needs.
    PortAudioDebugLineSifter();

    // Appends to `passed` what of `bytes` passes now.
    void feed(std::string_view bytes, std::string &passed);
    // The end of the stream: a line held back has no newline, so it is no
    // line of PortAudio's and passes.
    void finish(std::string &passed);

private:
    std::string held_;
    bool passing_ = false; // the current line is known to pass up to its newline
};

// While an instance lives, whatever any thread of the process writes on file
// descriptor 2 goes through a pipe to a reader thread that drops PortAudio's
// debug lines and writes everything else, in order and byte for byte, to the
// descriptor that fd 2 was before (a partial line at the end included). When
// the instance ends, stderr's stdio buffer is flushed into the pipe, fd 2 is
// that descriptor again, and the reader has passed on every byte the pipe
// held before the destructor returns.
//
// Instances may overlap, on any threads and in any order: the first one that
// filters points fd 2 at the pipe, later ones share its window, and the last
// one to end restores fd 2. The window covers every thread of the process,
// so a PortAudio call made on a helper thread while the instance lives (such
// as callWithinDeadline's) is covered.
//
// It does nothing (filtering() is false, output passes unfiltered) when
// SONO_VERBOSE=1 at construction, when fd 2 is not open, and when the pipe,
// the copy of fd 2 or the reader thread cannot be had.
//
// Caveats: fd 2 is restored only if it still is the pipe at the end (code
// that pointed fd 2 elsewhere meanwhile keeps its choice), so other
// redirections of fd 2 must nest with the window. A thread that writes on
// fd 2 while the window ends may see its bytes from just before the end come
// out after its bytes from just after. A copy of the pipe that outlives the
// window (fd 2 duplicated meanwhile, or inherited by a child started with
// posix_spawn) keeps the reader alive: the destructor waits until the pipe has
// been idle for a second, then leaves the reader to pass that copy's output
// on, filtered, until the copy is closed. A child forked inside the window
// gets the original fd 2 back at once.
class PortAudioStderrFilter {
public:
    PortAudioStderrFilter() noexcept;
    ~PortAudioStderrFilter();
    PortAudioStderrFilter(const PortAudioStderrFilter &) = delete;
    PortAudioStderrFilter &operator=(const PortAudioStderrFilter &) = delete;

    // Whether this instance keeps PortAudio's lines off fd 2.
    bool filtering() const { return filtering_; }

private:
    bool filtering_ = false;
};

} // namespace sono

#endif
