#include "portaudio_stderr.hpp"

#include "quiet_diagnostics.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sono {

namespace {

constexpr std::string_view kHead = "Expression '";
constexpr std::string_view kFailedIn = "' failed in '";
constexpr std::string_view kAtLine = "', line: ";
// The sources of Debian's libportaudio 19.6 whose checks print the line
// (__FILE__ as PortAudio's build spells it).
constexpr std::string_view kSources[] = {
    "src/hostapi/alsa/pa_linux_alsa.c",
    "src/hostapi/jack/pa_jack.c",
    "src/hostapi/oss/pa_unix_oss.c",
    "src/os/unix/pa_unix_util.c",
};
// PortAudio's longest such line has 367 bytes before its newline; a line
// that has grown past this without a newline is no line of PortAudio's.
constexpr std::size_t kLongestLine = 1024;
// What the reader takes from the pipe at a time.
constexpr std::size_t kChunk = 64 * 1024;
// After fd 2 is restored, how long the reader may sit on an empty pipe that
// something else still holds open before the destructor stops waiting.
constexpr std::chrono::milliseconds kIdleTick(100);
constexpr int kIdleTicks = 10;

bool startsWith(std::string_view text, std::string_view head)
{
    return text.size() >= head.size() && text.substr(0, head.size()) == head;
}

bool endsWith(std::string_view text, std::string_view tail)
{
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// Whether `start`, a line without its newline so far, may still become one
// of PortAudio's.
bool mayBecomeDebugLine(std::string_view start)
{
    if (start.size() > kLongestLine) {
        return false;
    }
    const std::size_t compared = std::min(start.size(), kHead.size());
    return start.substr(0, compared) == kHead.substr(0, compared);
}

} // namespace

bool isPortAudioDebugLine(std::string_view line)
{
    if (!startsWith(line, kHead) || !endsWith(line, "\n")) {
        return false;
    }
    std::string_view rest = line.substr(kHead.size(), line.size() - kHead.size() - 1);
    // The line number: decimal digits as __LINE__ gives them, no leading zero.
    std::size_t digits = 0;
    while (digits < rest.size() && rest[rest.size() - 1 - digits] >= '0' &&
           rest[rest.size() - 1 - digits] <= '9') {
        ++digits;
    }
    if (digits == 0 || digits > 6 || rest[rest.size() - digits] == '0') {
        return false;
    }
    rest.remove_suffix(digits);
    if (!endsWith(rest, kAtLine)) {
        return false;
    }
    rest.remove_suffix(kAtLine.size());
    for (const std::string_view source : kSources) {
        if (endsWith(rest, source) && endsWith(rest.substr(0, rest.size() - source.size()), kFailedIn)) {
            // What is left is the expression, which PortAudio never leaves empty.
            return rest.size() > source.size() + kFailedIn.size();
        }
    }
    return false;
}

PortAudioDebugLineSifter::PortAudioDebugLineSifter() { held_.reserve(kLongestLine + 1); }

void PortAudioDebugLineSifter::feed(std::string_view bytes, std::string &passed)
{
    while (!bytes.empty()) {
        const std::size_t newline = bytes.find('\n');
        const bool ends = newline != std::string_view::npos;
        const std::string_view piece = bytes.substr(0, ends ? newline + 1 : bytes.size());
        bytes.remove_prefix(piece.size());
        if (passing_) {
            passed.append(piece);
        } else if (held_.size() + piece.size() > kLongestLine + 1) {
            // Too long for one of PortAudio's lines: everything passes.
            passed.append(held_);
            passed.append(piece);
            held_.clear();
            passing_ = !ends;
        } else {
            held_.append(piece);
            if (ends) {
                if (!isPortAudioDebugLine(held_)) {
                    passed.append(held_);
                }
                held_.clear();
            } else if (!mayBecomeDebugLine(held_)) {
                passed.append(held_);
                held_.clear();
                passing_ = true;
            }
        }
        if (ends) {
            passing_ = false;
        }
    }
}

void PortAudioDebugLineSifter::finish(std::string &passed)
{
    passed.append(held_);
    held_.clear();
    passing_ = false;
}

namespace {

// What the reader thread and the window share. The reader owns one
// reference and the window another, so that a reader left running (see
// closeWindow) keeps its descriptors until it ends.
struct Channel {
    int readEnd = -1;
    int original = -1; // a copy of what fd 2 was before the window
    std::vector<char> buffer;
    std::string passed;
    PortAudioDebugLineSifter sifter;

    std::mutex mutex;
    std::condition_variable changed;
    bool finished = false; // the pipe reached its end and everything was passed on
    bool reading = false;  // the reader waits in read()
    unsigned long reads = 0;

    Channel() : buffer(kChunk) { passed.reserve(kChunk + kLongestLine + 1); }
    ~Channel()
    {
        for (const int descriptor : {readEnd, original}) {
            if (descriptor >= 0) {
                (void)close(descriptor);
            }
        }
    }
    Channel(const Channel &) = delete;
    Channel &operator=(const Channel &) = delete;
};

// Writes all of `bytes` to `descriptor`. A descriptor that refuses them
// loses them, as a direct write to it would have.
void writeAll(int descriptor, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = write(descriptor, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The original stderr is non-blocking: wait until it takes more.
            pollfd ready{descriptor, POLLOUT, 0};
            (void)poll(&ready, 1, -1);
        } else {
            return;
        }
    }
}

void *readPipe(void *argument)
{
    const std::unique_ptr<std::shared_ptr<Channel>> reference(
        static_cast<std::shared_ptr<Channel> *>(argument));
    Channel &channel = **reference;
    for (;;) {
        {
            const std::lock_guard<std::mutex> lock(channel.mutex);
            channel.reading = true;
        }
        const ssize_t count = read(channel.readEnd, channel.buffer.data(), channel.buffer.size());
        const int error = errno;
        {
            const std::lock_guard<std::mutex> lock(channel.mutex);
            channel.reading = false;
            ++channel.reads;
        }
        if (count < 0 && error == EINTR) {
            continue;
        }
        if (count <= 0) {
            break;
        }
        channel.passed.clear();
        channel.sifter.feed(std::string_view(channel.buffer.data(), static_cast<std::size_t>(count)),
                            channel.passed);
        writeAll(channel.original, channel.passed);
    }
    channel.passed.clear();
    channel.sifter.finish(channel.passed);
    writeAll(channel.original, channel.passed);
    {
        const std::lock_guard<std::mutex> lock(channel.mutex);
        channel.finished = true;
    }
    channel.changed.notify_all();
    return nullptr;
}

// The one window of the process: fd 2 pointing at the pipe.
struct Window {
    std::shared_ptr<Channel> channel;
    pthread_t reader{};
    int users = 0;
    dev_t pipeDevice = 0;
    ino_t pipeInode = 0;
    int stderrFlags = 0;    // fd 2's descriptor flags before the window
    bool inherited = false; // this process is a child forked inside the window
};

std::mutex gate; // guards `window`; held while a window opens or closes
Window *window = nullptr;
std::once_flag forkHandlersSet;

bool isThePipe(const Window &w, int descriptor)
{
    struct stat status {};
    return fstat(descriptor, &status) == 0 && S_ISFIFO(status.st_mode) && status.st_dev == w.pipeDevice &&
           status.st_ino == w.pipeInode;
}

// Points fd 2 back at the original, unless something else took fd 2 over
// meanwhile. Only async-signal-safe calls: it also runs in a forked child.
void restoreStderr(const Window &w)
{
    if (!isThePipe(w, STDERR_FILENO)) {
        return;
    }
    int result;
    do {
        result = dup2(w.channel->original, STDERR_FILENO);
    } while (result < 0 && (errno == EINTR || errno == EBUSY));
    if (result == STDERR_FILENO && (w.stderrFlags & FD_CLOEXEC) != 0) {
        (void)fcntl(STDERR_FILENO, F_SETFD, w.stderrFlags);
    }
}

// A fork holds the gate, so that the child never inherits it locked; the
// child gets the original fd 2 back at once (it may exec a program that
// outlives the window) and leaves the window's reader, which it has no
// thread of, alone.
void beforeFork() { gate.lock(); }
void afterForkInParent() { gate.unlock(); }
void afterForkInChild()
{
    if (window != nullptr && !window->inherited) {
        restoreStderr(*window);
        window->inherited = true;
    }
    gate.unlock();
}

// `descriptor` moved above 0, 1 and 2 (a process started with stdin or
// stdout closed would get those numbers for the pipe), close-on-exec.
int aboveStandardDescriptors(int descriptor)
{
    if (descriptor > STDERR_FILENO) {
        return descriptor;
    }
    const int moved = fcntl(descriptor, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    (void)close(descriptor);
    return moved;
}

void closeIfOpen(int descriptor)
{
    if (descriptor >= 0) {
        (void)close(descriptor);
    }
}

// Under the gate, with no window open: the pipe, the copy of fd 2, the
// reader, then fd 2 on the pipe. Any failure leaves fd 2 as it was.
Window *openWindow()
{
    (void)std::fflush(stderr);
    const int stderrFlags = fcntl(STDERR_FILENO, F_GETFD);
    if (stderrFlags < 0) {
        return nullptr;
    }
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        return nullptr;
    }
    const int readEnd = aboveStandardDescriptors(ends[0]);
    const int writeEnd = aboveStandardDescriptors(ends[1]);
    std::unique_ptr<Window> opened;
    std::unique_ptr<std::shared_ptr<Channel>> readerReference;
    try {
        opened = std::make_unique<Window>();
        opened->channel = std::make_shared<Channel>();
        readerReference = std::make_unique<std::shared_ptr<Channel>>(opened->channel);
    } catch (const std::exception &) {
        closeIfOpen(readEnd);
        closeIfOpen(writeEnd);
        return nullptr;
    }
    Channel &channel = *opened->channel;
    channel.readEnd = readEnd;
    channel.original = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    struct stat status {};
    if (readEnd < 0 || writeEnd < 0 || channel.original < 0 || fstat(writeEnd, &status) != 0) {
        closeIfOpen(writeEnd);
        return nullptr; // the channel closes the others
    }
    opened->pipeDevice = status.st_dev;
    opened->pipeInode = status.st_ino;
    opened->stderrFlags = stderrFlags;
    // The reader takes no signal: they stay the interpreter's threads' to handle.
    sigset_t all;
    sigset_t previous;
    (void)sigfillset(&all);
    (void)pthread_sigmask(SIG_SETMASK, &all, &previous);
    const int created = pthread_create(&opened->reader, nullptr, &readPipe, readerReference.get());
    (void)pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (created != 0) {
        closeIfOpen(writeEnd);
        return nullptr;
    }
    (void)readerReference.release(); // the reader's now
    int result;
    do {
        result = dup2(writeEnd, STDERR_FILENO);
    } while (result < 0 && (errno == EINTR || errno == EBUSY));
    (void)close(writeEnd); // fd 2 is the pipe's one writer now
    if (result != STDERR_FILENO) {
        (void)pthread_join(opened->reader, nullptr); // the pipe has no writer: it ends at once
        return nullptr;
    }
    return opened.release();
}

// Under the gate: flushes stdio into the pipe, restores fd 2, and waits until
// the reader has passed on everything. A pipe that something else still
// holds open (a copy of fd 2 made during the window, or a child's) never
// ends while it does; once the reader has waited on it, empty, for a second,
// the reader is left running to pass that holder's output on.
void closeWindow(Window &w)
{
    (void)std::fflush(stderr);
    restoreStderr(w);
    Channel &channel = *w.channel;
    std::unique_lock<std::mutex> lock(channel.mutex);
    unsigned long seen = channel.reads;
    int idle = 0;
    while (!channel.finished && idle < kIdleTicks) {
        const auto until = std::chrono::steady_clock::now() + kIdleTick;
        if (channel.changed.wait_until(lock, until, [&channel] { return channel.finished; })) {
            break;
        }
        idle = channel.reading && channel.reads == seen ? idle + 1 : 0;
        seen = channel.reads;
    }
    const bool finished = channel.finished;
    lock.unlock();
    if (finished) {
        (void)pthread_join(w.reader, nullptr);
    } else {
        (void)pthread_detach(w.reader);
    }
}

} // namespace

PortAudioStderrFilter::PortAudioStderrFilter() noexcept
{
    if (diagnosticsWanted()) {
        return;
    }
    std::call_once(forkHandlersSet,
                   [] { (void)pthread_atfork(&beforeFork, &afterForkInParent, &afterForkInChild); });
    const std::lock_guard<std::mutex> lock(gate);
    if (window == nullptr) {
        window = openWindow();
        if (window == nullptr) {
            return;
        }
    } else if (window->inherited) {
        return; // a forked child: the window is the parent's
    }
    ++window->users;
    filtering_ = true;
}

PortAudioStderrFilter::~PortAudioStderrFilter()
{
    if (!filtering_) {
        return;
    }
    const std::lock_guard<std::mutex> lock(gate);
    if (window == nullptr || --window->users > 0) {
        return;
    }
    Window *const ending = window;
    window = nullptr;
    if (!ending->inherited) {
        closeWindow(*ending);
    }
    delete ending;
}

} // namespace sono
