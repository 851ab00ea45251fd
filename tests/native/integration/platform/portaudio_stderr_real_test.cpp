// On real PortAudio: a refused open prints PortAudio's debug lines on fd 2
// ("Expression 'parameters->channelCount <= maxChans' failed in ..."), and
// PortAudioStderrFilter keeps them off while everything else passes, unless
// SONO_VERBOSE=1.
#include "portaudio_stderr.hpp"

#include "alsa_fixture.hpp"
#include "stderr_capture.hpp"

#include <gtest/gtest.h>
#include <portaudio.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The whole line is searched for, with the source path, the line number 1514 and the closing
// newline, so the tests that look for it depend on a PortAudio build whose source has this check
// at that very place.
const std::string kChannelsLine = "Expression 'parameters->channelCount <= maxChans' failed in "
                                  "'src/hostapi/alsa/pa_linux_alsa.c', line: 1514\n";

// Goes to the descriptor with write() and so past stdio's buffers, which keeps the text in order
// with what PortAudio prints around it. A short write fails the assertion.
void put(const std::string &text)
{
    ASSERT_EQ(write(STDERR_FILENO, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

// Whether every line of `text` is one of PortAudio's debug lines, and there is one.
bool onlyPortAudiosLines(const std::string &text)
{
    // `start` is the first character not yet judged. Each piece runs up to and including its
    // newline: for "ab\ncd\n" the pieces are characters 0 to 2 and 3 to 5, and `start` ends at 6,
    // the size of the text.
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        if (!sono::isPortAudioDebugLine(std::string_view(text).substr(start, end + 1 - start))) {
            return false;
        }
        start = end + 1;
    }
    // An unfinished last line leaves `start` short of the size and gives false, and so does empty
    // text, which would otherwise pass without a single line having been checked.
    return !text.empty() && start == text.size();
}

// Environment variables set for a test, and their values from before.
class Environment {
public:
    // An empty `value` unsets the variable. The old value is saved before the change, as a copy,
    // because the pointer from getenv() may no longer hold once the environment is modified.
    void set(const std::string &name, const std::optional<std::string> &value)
    {
        const char *found = std::getenv(name.c_str());
        previous_.emplace_back(name, found == nullptr ? std::nullopt : std::optional<std::string>(found));
        assign(name, value);
    }
    void restore()
    {
        // Backwards, so that a name set twice ends with its oldest value: if X was unset and then
        // set to "1" and "2", the saved values are nothing and "1", and undoing them gives "1"
        // first and unset last.
        for (auto it = previous_.rbegin(); it != previous_.rend(); ++it) {
            assign(it->first, it->second);
        }
        // A second restore() then changes nothing.
        previous_.clear();
    }

private:
    static void assign(const std::string &name, const std::optional<std::string> &value)
    {
        if (value) {
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> previous_;
};

// The file device with exactly two channels: alsa-lib's file plugin (over a
// null PCM, into a file of the test's folder) behind a multi plugin that
// binds two channels, so that PortAudio lists filedev and default with two
// output channels at most (the plug layer of the toolbox's virtual device
// would take up to 128). Only plugins built into alsa-lib; no JACK server.
class RefusedOpen : public ::testing::Test {
protected:
    // The configuration file and the variables have to be in place before Pa_Initialize(), which
    // builds the device list that the tests then use. A failed ASSERT here skips the test body but
    // not TearDown().
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "sono-pastderr-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        std::ofstream(folder_ + "/asound.conf")
            << "pcm.filedev {\n"
               "    type multi\n"
               "    slaves.file { pcm { type file  slave.pcm { type null }  file \""
            << folder_
            << "/out.raw\"  format \"raw\" }  channels 2 }\n"
               "    bindings.0 { slave file  channel 0 }\n"
               "    bindings.1 { slave file  channel 1 }\n"
               "}\n"
               "pcm.!default \"filedev\"\n";
        configuration_.emplace(folder_ + "/asound.conf");
        environment_.set("JACK_NO_START_SERVER", "1");
        // The process id keeps test processes that run at the same time from sharing a server
        // name.
        environment_.set("JACK_DEFAULT_SERVER", "sono-pastderr-absent-" + std::to_string(getpid()));
        // Cleared so that a value from the caller's shell cannot switch the filter off.
        // VerboseKeepsThem sets it again for itself.
        environment_.set("SONO_VERBOSE", std::nullopt);
        // Started outside the captures: alsa-lib and libjack have their say here.
        std::string ignored = sonotest::stderrOf([this] { initialized_ = Pa_Initialize() == paNoError; });
        ASSERT_TRUE(initialized_);
        device_ = Pa_GetDefaultOutputDevice();
        ASSERT_NE(device_, paNoDevice);
        const PaDeviceInfo *info = Pa_GetDeviceInfo(device_);
        ASSERT_NE(info, nullptr);
        // The refusals rest on this limit: eight channels must be too many and two must be enough.
        ASSERT_EQ(info->maxOutputChannels, 2) << info->name;
    }
    void TearDown() override
    {
        // Pa_Terminate() may only answer a successful Pa_Initialize(), and SetUp() can have
        // stopped before or at that call. It comes first here, while the configuration and the
        // folder still exist.
        if (initialized_) {
            (void)Pa_Terminate();
        }
        configuration_.reset();
        // Also undoes the setenv() that VerboseKeepsThem makes directly, since SetUp() has already
        // saved the value of SONO_VERBOSE from before the test.
        environment_.restore();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    PaStreamParameters output(int channels) const
    {
        // Fields in order: device, channel count, sample format, suggested latency, no host API
        // extras. The latency is read from PortAudio's record, so this works only between
        // Pa_Initialize() and Pa_Terminate().
        return {device_, channels, paFloat32, Pa_GetDeviceInfo(device_)->defaultLowOutputLatency, nullptr};
    }
    PaError openEightChannels() const
    {
        const PaStreamParameters parameters = output(8);
        PaStream *stream = nullptr;
        const PaError code =
            Pa_OpenStream(&stream, nullptr, &parameters, 44100, 256, paNoFlag, nullptr, nullptr);
        // Should the open succeed after all, the stream is closed here, so that a failing test
        // does not carry an open stream into its next steps.
        if (code == paNoError) {
            (void)Pa_CloseStream(stream);
        }
        return code;
    }
    // Puts the same eight channels to PortAudio as a question, without opening a stream, which
    // must run into the same channel check.
    PaError askEightChannels() const
    {
        const PaStreamParameters parameters = output(8);
        return Pa_IsFormatSupported(nullptr, &parameters, 44100);
    }

    std::string folder_;
    std::optional<sonotest::AlsaConfiguration> configuration_;
    Environment environment_;
    bool initialized_ = false;
    PaDeviceIndex device_ = paNoDevice;
};

TEST_F(RefusedOpen, WithoutTheFilterPortAudioPrintsItsLines)
{
    PaError code = paNoError;
    const std::string opened = sonotest::stderrOf([&] { code = openEightChannels(); });
    EXPECT_EQ(code, paInvalidChannelCount);
    EXPECT_NE(opened.find(kChannelsLine), std::string::npos) << opened;
    // The search above shows that the expected line is there, this check that nothing else is: all
    // that the refused open prints is text that isPortAudioDebugLine() recognizes.
    EXPECT_TRUE(onlyPortAudiosLines(opened)) << opened;

    const std::string asked = sonotest::stderrOf([&] { code = askEightChannels(); });
    EXPECT_EQ(code, paInvalidChannelCount);
    EXPECT_NE(asked.find(kChannelsLine), std::string::npos) << asked;
    EXPECT_TRUE(onlyPortAudiosLines(asked)) << asked;
}

TEST_F(RefusedOpen, TheFilterKeepsThemOffAndPassesTheRest)
{
    // Both start as success, so the refusals expected below can only come from the two calls.
    PaError opened = paNoError;
    PaError asked = paNoError;
    bool filtering = false;
    const std::string text = sonotest::stderrOf([&] {
        // Made and destroyed inside the capture, so that whatever the filter writes up to its end
        // counts in the comparison.
        const sono::PortAudioStderrFilter filter;
        filtering = filter.filtering();
        put("before\n");
        opened = openEightChannels();
        put("between\n");
        asked = askEightChannels();
        // No newline on purpose: an unfinished last line must come through too.
        put("after");
    });
    EXPECT_TRUE(filtering);
    EXPECT_EQ(opened, paInvalidChannelCount);
    EXPECT_EQ(asked, paInvalidChannelCount);
    // Equality rather than a search, which checks the order as well and that no remnant of a debug
    // line is left.
    EXPECT_EQ(text, "before\nbetween\nafter");
}

TEST_F(RefusedOpen, TheFilterCoversAnOpenOnAHelperThread)
{
    PaError code = paNoError;
    const std::string text = sonotest::stderrOf([&] {
        const sono::PortAudioStderrFilter filter;
        // Descriptor 2 belongs to the whole process, so the filter has to cover other threads as
        // well. The join() ends the open before the filter goes out of scope.
        std::thread([&] { code = openEightChannels(); }).join();
    });
    EXPECT_EQ(code, paInvalidChannelCount);
    EXPECT_EQ(text, "");
}

TEST_F(RefusedOpen, VerboseKeepsThem)
{
    // Set before the filter is constructed, and `filtering` starts as true so that the false
    // expected below must come from the filter.
    setenv("SONO_VERBOSE", "1", 1);
    PaError code = paNoError;
    bool filtering = true;
    const std::string text = sonotest::stderrOf([&] {
        const sono::PortAudioStderrFilter filter;
        filtering = filter.filtering();
        code = openEightChannels();
    });
    EXPECT_FALSE(filtering);
    EXPECT_EQ(code, paInvalidChannelCount);
    EXPECT_NE(text.find(kChannelsLine), std::string::npos) << text;
}

TEST_F(RefusedOpen, TwoChannelsOpenQuietlyInsideTheFilter)
{
    // Starts as an error, so that paNoError can only come from the open. The empty text then shows
    // that the filter adds nothing of its own when an open succeeds.
    PaError code = paInternalError;
    const std::string text = sonotest::stderrOf([&] {
        const sono::PortAudioStderrFilter filter;
        const PaStreamParameters parameters = output(2);
        PaStream *stream = nullptr;
        code = Pa_OpenStream(&stream, nullptr, &parameters, 44100, 256, paNoFlag, nullptr, nullptr);
        if (code == paNoError) {
            (void)Pa_CloseStream(stream);
        }
    });
    EXPECT_EQ(code, paNoError);
    EXPECT_EQ(text, "");
}

} // namespace
