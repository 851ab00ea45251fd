// On real PortAudio: alsa-lib's and libjack's diagnostics stay off stderr
// unless SONO_VERBOSE=1, and a configuration that would make PortAudio abort
// is refused before PortAudio starts.
#include "stderr_capture.hpp"
#include "sonocore.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A configuration of the test's own, and a JACK server name that no server
// has, so that both libraries have something to complain about: alsa-lib a
// file of the list it cannot find, libjack a server it cannot reach.
class Diagnostics : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "sono-quiet-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        std::ofstream(folder_ + "/asound.conf")
            << "pcm.quietdev { type null }\npcm.!default { type plug slave.pcm \"quietdev\" }\n";
        std::ofstream(folder_ + "/nodefault.conf") << "pcm.quietdev { type null }\n";
        setenv("ALSA_CONFIG_PATH", (folder_ + "/asound.conf:" + folder_ + "/absent.conf").c_str(), 1);
        setenv("JACK_NO_START_SERVER", "1", 1);
        setenv("JACK_DEFAULT_SERVER", ("sono-quiet-absent-" + std::to_string(getpid())).c_str(), 1);
        unsetenv("SONO_VERBOSE");
    }
    void TearDown() override
    {
        unsetenv("ALSA_CONFIG_PATH");
        unsetenv("JACK_DEFAULT_SERVER");
        unsetenv("SONO_VERBOSE");
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    std::string folder_;
};

TEST_F(Diagnostics, QuietUnlessVerboseAsked)
{
    int count = -1;
    EXPECT_EQ(sonotest::stderrOf([&] { count = getdevicecount(); }), "");
    EXPECT_EQ(count, 2); // quietdev and default

    setenv("SONO_VERBOSE", "1", 1);
    const std::string verbose = sonotest::stderrOf([&] { count = getdevicecount(); });
    EXPECT_NE(verbose.find("ALSA lib"), std::string::npos) << verbose;
    EXPECT_NE(verbose.find("absent.conf"), std::string::npos) << verbose;
    EXPECT_NE(verbose.find("Cannot connect to server"), std::string::npos) << verbose;
    EXPECT_EQ(count, 2);

    // Back to quiet within the same process, already for the check of the
    // configuration that the gateway makes before every command.
    unsetenv("SONO_VERBOSE");
    EXPECT_EQ(sonotest::stderrOf([] { EXPECT_EQ(getAlsaConfigProblem(), SONO_ALSA_CONFIG_USABLE); }), "");
    EXPECT_EQ(sonotest::stderrOf([&] { count = getdevicecount(); }), "");
}

TEST_F(Diagnostics, EnginesAreQuietToo)
{
    const float samples[512] = {};
    int code = -1;
    EXPECT_EQ(
        sonotest::stderrOf([&] { code = pa_playwav(samples, 512, 1, getDefaultOutputDeviceID(), 44100); }),
        "");
    EXPECT_EQ(code, 0);
}

TEST_F(Diagnostics, NoDefaultPcmIsRefusedBeforePortAudioAborts)
{
    setenv("ALSA_CONFIG_PATH", (folder_ + "/nodefault.conf").c_str(), 1);
    EXPECT_EQ(getAlsaConfigProblem(), SONO_ALSA_CONFIG_NO_DEFAULT);
    // PortAudio 19.6 asserts on this configuration; the process lives on.
    EXPECT_EQ(getdevicecount(), paNotInitialized);
    int error = 0;
    EXPECT_EQ(pa_recordwav(16, 1, 0, 44100, &error), nullptr);
    EXPECT_EQ(error, paNotInitialized);

    setenv("ALSA_CONFIG_PATH", (folder_ + "/asound.conf").c_str(), 1);
    EXPECT_EQ(getAlsaConfigProblem(), SONO_ALSA_CONFIG_USABLE);
    EXPECT_EQ(getdevicecount(), 2);
}

TEST_F(Diagnostics, MissingAndEmptyFilesAreRefused)
{
    std::ofstream(folder_ + "/empty.conf").close();
    setenv("ALSA_CONFIG_PATH", (folder_ + "/absent.conf").c_str(), 1);
    EXPECT_EQ(getAlsaConfigProblem(), SONO_ALSA_CONFIG_MISSING);
    EXPECT_EQ(getdevicecount(), paNotInitialized);
    setenv("ALSA_CONFIG_PATH", (folder_ + "/empty.conf").c_str(), 1);
    EXPECT_EQ(getAlsaConfigProblem(), SONO_ALSA_CONFIG_EMPTY);
    EXPECT_EQ(getdevicecount(), paNotInitialized);
}

} // namespace
