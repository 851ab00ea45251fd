// The filter of PortAudio's debug lines on fd 2: which lines are PortAudio's,
// the line splitting over any chunking, and the filter itself with fd 2
// pointed at a file of the test's own.
#include "portaudio_stderr.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Lines as Debian's libportaudio 19.6 prints them.
const std::string kChannels = "Expression 'parameters->channelCount <= maxChans' failed in "
                              "'src/hostapi/alsa/pa_linux_alsa.c', line: 1514\n";
const std::string kValidate =
    "Expression 'ValidateParameters( outputParameters, hostApi, StreamDirection_Out )' "
    "failed in 'src/hostapi/alsa/pa_linux_alsa.c', line: 2825\n";
const std::string kJack = "Expression '!jack_activate( jackHostApi->jack_client )' failed in "
                          "'src/hostapi/jack/pa_jack.c', line: 788\n";
const std::string kUnix =
    "Expression 'pthread_join( self->thread, &pret )' failed in 'src/os/unix/pa_unix_util.c', line: 441\n";
const std::string kOss = "Expression '(bytesRead = read( stream->capture->fd, stream->capture->buffer, "
                         "bytesRequested ))' failed in 'src/hostapi/oss/pa_unix_oss.c', line: 1952\n";

// One write(2) of all of `bytes` on fd 2.
void put(const std::string &bytes)
{
    // The loop takes up the rest when write accepts only part of the bytes, and a call interrupted
    // by a signal is made again. A failed ASSERT leaves only this function, so the calling test
    // goes on after it.
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(STDERR_FILENO, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        ASSERT_GT(written, 0) << "write on fd 2 failed";
        done += static_cast<std::size_t>(written);
    }
}

// Device and inode together name one file whatever descriptor number leads to it, so a descriptor
// and its dup compare equal. The tests use that to tell whether fd 2 is back on the file it had
// before.
struct Identity {
    dev_t device;
    ino_t inode;
    bool operator==(const Identity &other) const { return device == other.device && inode == other.inode; }
};

// A closed or invalid descriptor gives nullopt instead of a failure, which leaves the verdict to
// the comparison in the test.
std::optional<Identity> identityOf(int descriptor)
{
    struct stat status {};
    if (fstat(descriptor, &status) != 0) {
        return std::nullopt;
    }
    return Identity{status.st_dev, status.st_ino};
}

// The count includes the entries "." and ".." and the descriptor that opendir itself holds, so it
// is higher than the real number by the same amount each time. Only the difference between two
// calls means something. It is -1 when the folder cannot be opened.
int openDescriptors()
{
    int count = 0;
    DIR *folder = opendir("/proc/self/fd");
    if (folder == nullptr) {
        return -1;
    }
    while (readdir(folder) != nullptr) {
        ++count;
    }
    (void)closedir(folder);
    return count;
}

// fd 2 pointed at a temporary file of the test's own while it lives.
class StderrCapture {
public:
    StderrCapture()
    {
        // Bytes that stdio still holds belong to the old fd 2 and have to leave before the switch,
        // or they would turn up in the captured text.
        std::fflush(stderr);
        file_ = std::tmpfile();
        // While the object lives it holds two descriptors beyond fd 2: the temporary file's and
        // this copy of the former fd 2. throughFilter counts on that number.
        saved_ = dup(STDERR_FILENO);
        if (file_ == nullptr || saved_ < 0 || dup2(fileno(file_), STDERR_FILENO) != STDERR_FILENO) {
            ADD_FAILURE() << "cannot point fd 2 at a file";
        }
    }
    ~StderrCapture()
    {
        // The flush comes while fd 2 is still the file, so held text does not spill onto the
        // restored stderr. Only then does the saved descriptor go back and the file close.
        std::fflush(stderr);
        if (saved_ >= 0) {
            (void)dup2(saved_, STDERR_FILENO);
            (void)close(saved_);
        }
        if (file_ != nullptr) {
            std::fclose(file_);
        }
    }
    StderrCapture(const StderrCapture &) = delete;
    StderrCapture &operator=(const StderrCapture &) = delete;

    // Everything that reached the file so far (fd 2's offset is left alone).
    std::string text() const
    {
        std::string all;
        char chunk[65536];
        // After dup2, fd 2 and file_ share one file offset. Reading with pread at a position of
        // its own leaves that offset where the next write expects it; a plain read would move it.
        // A count of 0 is the end of the file, and an error also ends the loop with what was read
        // so far.
        for (off_t at = 0;;) {
            const ssize_t count = pread(fileno(file_), chunk, sizeof chunk, at);
            if (count <= 0) {
                return all;
            }
            all.append(chunk, static_cast<std::size_t>(count));
            at += count;
        }
    }
    std::optional<Identity> identity() const { return identityOf(fileno(file_)); }

    // Waits until `text` has reached the file, without a deadline of its
    // own: the test's timeout catches a filter that never passes it on.
    void waitFor(const std::string &expected) const
    {
        // The whole file is read again on each pass, so it does not matter whether the expected
        // text arrives in one piece or in several.
        while (text().find(expected) == std::string::npos) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

private:
    FILE *file_ = nullptr;
    int saved_ = -1;
};

// Every test chooses SONO_VERBOSE itself; the shell's value comes back after.
class PortAudioStderr : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The value is copied because the unsetenv below may invalidate the pointer from getenv.
        // previous_ stays empty when the variable was not set, so TearDown can tell "unset" from
        // "set to an empty text" and restore either.
        if (const char *found = std::getenv("SONO_VERBOSE"); found != nullptr) {
            previous_ = found;
        }
        unsetenv("SONO_VERBOSE");
    }
    void TearDown() override
    {
        if (previous_) {
            setenv("SONO_VERBOSE", previous_->c_str(), 1);
        } else {
            unsetenv("SONO_VERBOSE");
        }
    }
    std::optional<std::string> previous_;
};

// --- Which lines are PortAudio's ---------------------------------------------

struct LineCase {
    // The name becomes the last part of the test's name, so it has to be unique in the table and
    // made of letters and digits.
    const char *name;
    std::string line;
    bool portAudios;
};

// The first seven lines are accepted, and the others each miss the form somewhere. In
// ExpressionWithQuotes the expression is a == 'b', so its end is not simply the next quote after
// the opening one. The final newline belongs to the form: the same text without it is not
// accepted. The table uses the strings defined above it, which are initialised first because they
// come first in this source.
const LineCase kLineCases[] = {
    {"AlsaChannelCount", kChannels, true},
    {"AlsaValidate", kValidate, true},
    {"Jack", kJack, true},
    {"UnixUtil", kUnix, true},
    {"Oss", kOss, true},
    {"OneDigitLine", "Expression 'x' failed in 'src/hostapi/alsa/pa_linux_alsa.c', line: 7\n", true},
    {"ExpressionWithQuotes", "Expression 'a == 'b'' failed in 'src/hostapi/alsa/pa_linux_alsa.c', line: 12\n",
     true},
    {"WithoutItsNewline", kChannels.substr(0, kChannels.size() - 1), false},
    {"TextInFront", "  " + kChannels, false},
    {"TextBehind", kChannels.substr(0, kChannels.size() - 1) + " \n", false},
    {"CarriageReturn", kChannels.substr(0, kChannels.size() - 1) + "\r\n", false},
    {"OtherSource", "Expression 'x' failed in 'src/hostapi/alsa/other.c', line: 1514\n", false},
    {"SourceWithAFolderInFront", "Expression 'x' failed in 'a/src/hostapi/alsa/pa_linux_alsa.c', line: 1\n",
     false},
    {"EmptyExpression", "Expression '' failed in 'src/hostapi/alsa/pa_linux_alsa.c', line: 1514\n", false},
    {"NoLineNumber", "Expression 'x' failed in 'src/hostapi/alsa/pa_linux_alsa.c', line: \n", false},
    {"LeadingZero", "Expression 'x' failed in 'src/hostapi/alsa/pa_linux_alsa.c', line: 01514\n", false},
    {"NotANumber", "Expression 'x' failed in 'src/hostapi/alsa/pa_linux_alsa.c', line: 15a4\n", false},
    {"HugeNumber", "Expression 'x' failed in 'src/hostapi/alsa/pa_linux_alsa.c', line: 12345678\n", false},
    {"NoFailedIn", "Expression 'x' in 'src/hostapi/alsa/pa_linux_alsa.c', line: 1514\n", false},
    {"LowerCase", "expression 'x' failed in 'src/hostapi/alsa/pa_linux_alsa.c', line: 1514\n", false},
    {"AlsaLib", "ALSA lib pcm.c:2666:(snd_pcm_open_noupdate) Unknown PCM nothing\n", false},
    {"JustTheHead", "Expression '\n", false},
    {"Empty", "", false},
    {"Newline", "\n", false},
};

class DebugLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(DebugLine, IsPortAudiosOnlyInItsExactForm)
{
    EXPECT_EQ(sono::isPortAudioDebugLine(GetParam().line), GetParam().portAudios) << GetParam().line;
}

INSTANTIATE_TEST_SUITE_P(Each, DebugLine, ::testing::ValuesIn(kLineCases),
                         [](const auto &p) { return std::string(p.param.name); });

// --- The line splitting, over every chunking ----------------------------------

std::string sift(const std::vector<std::string> &chunks)
{
    // One sifter sees all the chunks, since it has to remember an unfinished line from one feed to
    // the next. Both calls append to passed, and finish hands out what is still held when the
    // input ends.
    sono::PortAudioDebugLineSifter sifter;
    std::string passed;
    for (const std::string &chunk : chunks) {
        sifter.feed(chunk, passed);
    }
    sifter.finish(passed);
    return passed;
}

TEST(DebugLineSifter, EverySplitInTwoGivesTheSameBytes)
{
    // The input mixes both kinds of line. "Expr" begins like one of PortAudio's lines and then
    // breaks off, so it must come out again. kValidate stays because of the two spaces in front of
    // it, and the line from src/other.c stays because of its source. kChannels, kJack, kUnix and
    // kOss go.
    const std::string input = "first\n" + kChannels + "Expr\n" + kJack + "\n" + "  " + kValidate + kUnix +
                              "Expression 'x' failed in 'src/other.c', line: 3\n" + kOss +
                              "no newline at the end";
    const std::string expected = "first\nExpr\n\n  " + kValidate +
                                 "Expression 'x' failed in 'src/other.c', line: 3\nno newline at the end";
    EXPECT_EQ(sift({input}), expected);
    // Both ends are included, so the first or the last chunk is also tried empty. ASSERT stops at
    // the first bad split rather than reporting hundreds of them.
    for (std::size_t at = 0; at <= input.size(); ++at) {
        ASSERT_EQ(sift({input.substr(0, at), input.substr(at)}), expected) << "split at " << at;
    }
    std::vector<std::string> bytes;
    for (const char c : input) {
        bytes.emplace_back(1, c);
    }
    EXPECT_EQ(sift(bytes), expected);
}

TEST(DebugLineSifter, TextThatCannotBePortAudiosPassesBeforeItsNewline)
{
    sono::PortAudioDebugLineSifter sifter;
    std::string passed;
    // "p" cannot begin one of PortAudio's lines, so nothing is gained by holding the text, and a
    // progress display shows at once.
    sifter.feed("progress: 10%", passed);
    EXPECT_EQ(passed, "progress: 10%");
    sifter.feed(" 20%", passed);
    EXPECT_EQ(passed, "progress: 10% 20%");
    // The start of one of PortAudio's lines waits for its end.
    sifter.feed("\nExpression 'x' failed", passed);
    // The newline ends the progress line and passes with it, while "Expression 'x' failed" is
    // still a possible start and is held back.
    EXPECT_EQ(passed, "progress: 10% 20%\n");
    sifter.feed(" in 'src/hostapi/alsa/pa_linux_alsa.c', line: 9\nnext", passed);
    // The held line is now complete and is dropped whole. "next" passes without its newline
    // because it does not begin with "Expression", and so finish below has nothing left to add.
    EXPECT_EQ(passed, "progress: 10% 20%\nnext");
    sifter.finish(passed);
    EXPECT_EQ(passed, "progress: 10% 20%\nnext");
}

TEST(DebugLineSifter, AHeldLineThatGrowsTooLongPasses)
{
    sono::PortAudioDebugLineSifter sifter;
    std::string passed;
    // The text is 12 + 5000 = 5012 characters and matches the start of a PortAudio line
    // throughout. Without a bound on what is held, none of it would come out before the line
    // ended.
    const std::string start = "Expression '" + std::string(5000, 'x');
    for (const char c : start) {
        sifter.feed(std::string(1, c), passed);
    }
    EXPECT_GT(passed.size(), 1000U);
    // What came out must be a prefix of what went in: the held bytes are released in order, with
    // none lost or doubled.
    EXPECT_EQ(start.compare(0, passed.size(), passed), 0);
    // This ending would complete the accepted form, but part of the line is already out. The rest
    // of it therefore has to pass too, or the reader would get half a line.
    sifter.feed("' failed in 'src/hostapi/alsa/pa_linux_alsa.c', line: 9\n", passed);
    sifter.finish(passed);
    EXPECT_EQ(passed, start + "' failed in 'src/hostapi/alsa/pa_linux_alsa.c', line: 9\n");
}

// --- The filter on fd 2 ------------------------------------------------------

struct FilterCase {
    const char *name;
    std::vector<std::string> writes; // one write(2) each, inside the window
    std::string kept;                // what reaches fd 2 when filtered
};

std::vector<std::string> byteByByte(const std::string &text)
{
    std::vector<std::string> bytes;
    for (const char c : text) {
        bytes.emplace_back(1, c);
    }
    return bytes;
}

std::vector<FilterCase> filterCases()
{
    std::string burst;
    std::string burstKept;
    for (int i = 0; burst.size() < (1U << 20); ++i) {
        const std::string line = "burst line " + std::to_string(i) + "\n";
        burst += line;
        burstKept += line;
        if (i % 1000 == 0) {
            burst += kChannels;
        }
    }
    // A mebibyte without one newline: a filter that collected whole lines before passing them on
    // would have to keep all of it.
    const std::string unbroken(1U << 20, 'z');
    std::vector<FilterCase> cases = {
        {"DropsPortAudiosLines", {kChannels, kValidate, kJack, kUnix, kOss}, ""},
        {"KeepsOtherLinesInOrder",
         {"before\n", kChannels, "between\n", kValidate, "ALSA lib x\n", "after\n"},
         "before\nbetween\nALSA lib x\nafter\n"},
        {"SplitsOneWriteIntoLines", {"a\n" + kChannels + "b\n" + kValidate + "c\n"}, "a\nb\nc\n"},
        {"KeepsAPartialLineAtTheEnd", {"kept\n", kChannels, "no newline"}, "kept\nno newline"},
        {"KeepsAPortAudioLineWithoutItsNewlineAtTheEnd",
         {kChannels, kChannels.substr(0, kChannels.size() - 1)},
         kChannels.substr(0, kChannels.size() - 1)},
        {"KeepsALineThatOnlyContainsOne", {"note: " + kChannels}, "note: " + kChannels},
        {"KeepsABurstOfAMebibyte", {burst}, burstKept},
        {"KeepsAMebibyteWithoutANewline", {unbroken}, unbroken},
        {"KeepsEmptyLines", {"\n\n", kChannels, "\n"}, "\n\n\n"},
    };
    std::vector<std::string> pieces = byteByByte("x\n" + kChannels + "y");
    cases.push_back({"DropsALineWrittenByteByByte", pieces, "x\ny"});
    return cases;
}

std::string concatenated(const std::vector<std::string> &writes)
{
    std::string all;
    for (const std::string &w : writes) {
        all += w;
    }
    return all;
}

class FilterOnStderr : public PortAudioStderr, public ::testing::WithParamInterface<FilterCase> {
protected:
    // What reaches fd 2 from the writes inside a filter's window; fd 2 is
    // the capture's file again afterwards, and no descriptor is left over.
    std::string throughFilter(bool expectFiltering)
    {
        // The count is taken before the capture exists, which is why the check below allows for
        // the capture's two descriptors.
        const int descriptors = openDescriptors();
        const StderrCapture capture;
        {
            // The filter has a scope of its own because its end is part of the test: fd 2, the
            // open descriptors and the text are looked at only after its destructor has run.
            const sono::PortAudioStderrFilter filter;
            EXPECT_EQ(filter.filtering(), expectFiltering);
            for (const std::string &w : GetParam().writes) {
                put(w);
            }
        }
        EXPECT_EQ(identityOf(STDERR_FILENO), capture.identity())
            << "fd 2 is not the original after the filter";
        EXPECT_EQ(openDescriptors(), descriptors + 2) << "descriptors left open"; // + the capture's two
        return capture.text();
    }
};

TEST_P(FilterOnStderr, PassesAllButPortAudiosLines)
{
    const std::string text = throughFilter(true);
    // The texts are compared inside EXPECT_TRUE, so a failure prints at most 2000 characters and
    // not a mebibyte twice. The sizes are compared first to show how much is missing or extra.
    EXPECT_EQ(text.size(), GetParam().kept.size());
    EXPECT_TRUE(text == GetParam().kept) << text.substr(0, 2000);
}

TEST_P(FilterOnStderr, VerboseKeepsEverything)
{
    // The variable has to be set before throughFilter builds its filter. The fixture's TearDown
    // puts the former value back.
    setenv("SONO_VERBOSE", "1", 1);
    const std::string text = throughFilter(false);
    EXPECT_TRUE(text == concatenated(GetParam().writes)) << text.substr(0, 2000);
}

INSTANTIATE_TEST_SUITE_P(Each, FilterOnStderr, ::testing::ValuesIn(filterCases()),
                         [](const auto &p) { return std::string(p.param.name); });

TEST_F(PortAudioStderr, OnlyTheValueOneIsVerbose)
{
    const StderrCapture capture;
    setenv("SONO_VERBOSE", "yes", 1);
    {
        const sono::PortAudioStderrFilter filter;
        EXPECT_TRUE(filter.filtering());
        put(kChannels);
    }
    EXPECT_EQ(capture.text(), "");
}

TEST_F(PortAudioStderr, KeepsWhatOtherThreadsWriteInOrder)
{
    const StderrCapture capture;
    constexpr int kLines = 2000;
    {
        const sono::PortAudioStderrFilter filter;
        // Each put here is a single short write, and a pipe keeps writes up to PIPE_BUF in one
        // piece, so the two threads' lines cannot mix within a line. Every tenth round adds a
        // PortAudio line: in the same write on this thread, in a write of its own on the main one.
        std::thread other([] {
            for (int i = 0; i < kLines; ++i) {
                put("other " + std::to_string(i) + "\n" + (i % 10 == 0 ? kJack : std::string()));
            }
        });
        for (int i = 0; i < kLines; ++i) {
            put("main " + std::to_string(i) + "\n");
            if (i % 10 == 0) {
                put(kChannels);
            }
        }
        other.join();
    }
    const std::string text = capture.text();
    // The order between the threads is open, but each thread's own lines must come in sequence.
    // "main 0", "other 0", "main 1" is fine; if "main 1" were lost, "main 2" would match neither
    // counter and fail.
    int nextMain = 0;
    int nextOther = 0;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line == "main " + std::to_string(nextMain)) {
            ++nextMain;
        } else if (line == "other " + std::to_string(nextOther)) {
            ++nextOther;
        } else {
            ADD_FAILURE() << "unexpected line: " << line;
            break;
        }
    }
    // start is just past the last newline, so this shows that no unfinished text follows it.
    EXPECT_EQ(start, text.size());
    EXPECT_EQ(nextMain, kLines);
    EXPECT_EQ(nextOther, kLines);
}

TEST_F(PortAudioStderr, CoversAHelperThreadsPortAudioCall)
{
    const StderrCapture capture;
    {
        const sono::PortAudioStderrFilter filter;
        // fd 2 belongs to the whole process, so a filter made on one thread also covers what
        // another one writes. The join makes sure that both are written before the window ends.
        std::thread([] { put("helper\n" + kChannels + kValidate); }).join();
    }
    EXPECT_EQ(capture.text(), "helper\n");
}

TEST_F(PortAudioStderr, PassesTextWithoutANewlineWhileTheWindowLasts)
{
    const StderrCapture capture;
    // The filter stays alive to the end of the test, so the text must arrive without the flush at
    // a window's end. Declared after the capture, it is destroyed first, while the capture's file
    // is still open.
    const sono::PortAudioStderrFilter filter;
    put("progress: 50%");
    capture.waitFor("progress: 50%");
    EXPECT_EQ(capture.text(), "progress: 50%");
}

TEST_F(PortAudioStderr, FlushesStdioIntoTheFilter)
{
    const StderrCapture capture;
    // stdio goes on using this buffer until the second setvbuf call, so it has to outlive the
    // inner block. The text written below is far shorter than BUFSIZ and stays in the buffer until
    // something flushes it.
    static char buffer[BUFSIZ];
    {
        const sono::PortAudioStderrFilter filter;
        // A host that buffers stderr: what it holds at the end goes through too.
        (void)std::setvbuf(stderr, buffer, _IOFBF, sizeof buffer);
        std::fprintf(stderr, "kept %d\n", 1);
        std::fputs(kChannels.c_str(), stderr);
        std::fprintf(stderr, "kept %d", 2);
    }
    (void)std::setvbuf(stderr, nullptr, _IONBF, 0);
    // "kept 2" has no newline and was still in stdio's buffer when the block ended. It can only be
    // here, with kChannels removed, if the filter flushed stderr before it gave fd 2 back.
    EXPECT_EQ(capture.text(), "kept 1\nkept 2");
}

TEST_F(PortAudioStderr, NestedFiltersShareOneWindow)
{
    const StderrCapture capture;
    {
        const sono::PortAudioStderrFilter outer;
        {
            const sono::PortAudioStderrFilter inner;
            EXPECT_TRUE(inner.filtering());
            put("inner\n" + kChannels);
        }
        // The inner filter has ended by now, yet kValidate must still be dropped: only the end of
        // the outer one closes the window. After that kJack, written below, passes untouched.
        put("outer\n" + kValidate);
    }
    EXPECT_EQ(identityOf(STDERR_FILENO), capture.identity());
    put(kJack);
    EXPECT_EQ(capture.text(), "inner\nouter\n" + kJack);
}

TEST_F(PortAudioStderr, OverlappingFiltersOnTwoThreadsEndWithTheLast)
{
    const StderrCapture capture;
    // optional lets the test end the two filters in the order they began, which block scopes
    // cannot do. The threads are joined at once, so nothing here runs at the same time; only the
    // thread that makes and ends the second filter differs.
    std::optional<sono::PortAudioStderrFilter> first;
    first.emplace();
    std::optional<sono::PortAudioStderrFilter> second;
    std::thread([&second] { second.emplace(); }).join();
    put("one\n" + kChannels);
    first.reset(); // ends before the later one
    put("two\n" + kValidate);
    std::thread([&second] { second.reset(); }).join();
    EXPECT_EQ(identityOf(STDERR_FILENO), capture.identity());
    EXPECT_EQ(capture.text(), "one\ntwo\n");
}

TEST_F(PortAudioStderr, AFileDescriptorTwoTakenOverMeanwhileIsLeftAsItIs)
{
    const StderrCapture capture;
    FILE *other = std::tmpfile();
    ASSERT_NE(other, nullptr);
    {
        const sono::PortAudioStderrFilter filter;
        put("filtered\n" + kChannels);
        // This replaces fd 2 inside the window, as a host might that redirects its own stderr. The
        // filter must notice that fd 2 is no longer its pipe and not put the old file over it.
        ASSERT_EQ(dup2(fileno(other), STDERR_FILENO), STDERR_FILENO);
    }
    EXPECT_EQ(identityOf(STDERR_FILENO), identityOf(fileno(other)));
    // This closes only the stream's own descriptor. fd 2 keeps the file open until the capture's
    // destructor puts the saved stderr back.
    std::fclose(other);
    EXPECT_EQ(capture.text(), "filtered\n");
}

TEST_F(PortAudioStderr, ACopyOfThePipeThatOutlivesTheWindowIsStillFiltered)
{
    const StderrCapture capture;
    const int descriptors = openDescriptors();
    int copy = -1;
    {
        const sono::PortAudioStderrFilter filter;
        // The copy is a second write end of the pipe. A reader gets no end of file while one is
        // open, so a destructor that waited for that would never return here.
        copy = dup(STDERR_FILENO);
        ASSERT_GE(copy, 0);
    }
    // The destructor returned although the pipe is still open; fd 2 is the
    // file again, and the copy's bytes still come out, filtered.
    EXPECT_EQ(identityOf(STDERR_FILENO), capture.identity());
    const std::string late = kChannels + "late\n";
    ASSERT_EQ(write(copy, late.data(), late.size()), static_cast<ssize_t>(late.size()));
    (void)close(copy);
    capture.waitFor("late\n");
    EXPECT_EQ(capture.text(), "late\n");
    // The reader left running ends with the copy and closes its descriptors
    // (waited for without a deadline, as above).
    while (openDescriptors() != descriptors) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TEST_F(PortAudioStderr, AChildForkedInTheWindowWritesToTheOriginal)
{
    const StderrCapture capture;
    {
        const sono::PortAudioStderrFilter filter;
        // The child has only the forking thread, so no reader thread of the filter runs in it. Its
        // text must therefore go to the original file directly, and kChannels stays in it
        // unfiltered.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const std::string text = "child\n" + kChannels;
            const bool wrote =
                write(STDERR_FILENO, text.data(), text.size()) == static_cast<ssize_t>(text.size());
            // _exit skips destructors and the test framework's own ending, which belong to the
            // parent. The child reports through its exit status: 0 only if the write was complete
            // and fd 2 was the capture's file.
            _exit(wrote && identityOf(STDERR_FILENO) == capture.identity() ? 0 : 1);
        }
        int status = 0;
        // Waiting before the parent writes fixes the order of the two texts in the file.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        put("parent\n" + kValidate);
    }
    EXPECT_EQ(capture.text(), "child\n" + kChannels + "parent\n");
}

TEST_F(PortAudioStderr, WithFileDescriptorTwoClosedDoesNothing)
{
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    ASSERT_GE(saved, 0);
    (void)close(STDERR_FILENO);
    // It starts as true, so the false expected below has to come from the filter.
    bool filtering = true;
    {
        const sono::PortAudioStderrFilter filter;
        filtering = filter.filtering();
    }
    // fcntl fails on a closed descriptor, which shows that the filter did not open something as fd
    // 2. The results are kept in variables and checked after fd 2 is restored, so that a failure
    // message has somewhere to go.
    const bool stillClosed = fcntl(STDERR_FILENO, F_GETFD) < 0;
    (void)dup2(saved, STDERR_FILENO);
    (void)close(saved);
    EXPECT_FALSE(filtering);
    EXPECT_TRUE(stillClosed);
}

// Without a descriptor to spare for the pipe the filter stands aside and
// PortAudio's lines reach stderr (here the death test's own capture).
TEST_F(PortAudioStderr, WithoutDescriptorsForThePipeEverythingPasses)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The limit is lowered in the child only. dup returns the lowest free number, and with the
    // soft limit set to it no further descriptor can be opened: if 5 is free, a limit of 5 allows
    // only 0 to 4. The exit code shows that the filter stood aside, and the pattern shows that the
    // PortAudio line reached stderr.
    EXPECT_EXIT(
        {
            const int lowestFree = dup(STDERR_FILENO);
            (void)close(lowestFree);
            rlimit limit{};
            (void)getrlimit(RLIMIT_NOFILE, &limit);
            limit.rlim_cur = static_cast<rlim_t>(lowestFree);
            (void)setrlimit(RLIMIT_NOFILE, &limit);
            bool filtering = true;
            {
                const sono::PortAudioStderrFilter filter;
                filtering = filter.filtering();
                put(kChannels);
            }
            _exit(filtering ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "channelCount <= maxChans");
}

} // namespace
