// The JACK test server itself: a failure says what jackd said, and servers
// ended with SIGKILL leave nothing behind that would block later servers.
#include "jack_fixture.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// Puts a program named jackd of the test's own first on the PATH.
class FakeJackd {
public:
    explicit FakeJackd(const std::string &script)
    {
        std::string pattern = (fs::temp_directory_path() / "sono-fakejackd-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a temporary directory");
        }
        directory_ = pattern;
        const std::string program = directory_ + "/jackd";
        std::ofstream(program) << "#!/bin/sh\n" << script << "\n";
        chmod(program.c_str(), 0755);
        if (const char *path = std::getenv("PATH"); path != nullptr) {
            path_ = path;
        }
        setenv("PATH", (directory_ + ":" + path_.value_or("/usr/bin:/bin")).c_str(), 1);
    }
    ~FakeJackd()
    {
        if (path_) {
            setenv("PATH", path_->c_str(), 1);
        } else {
            unsetenv("PATH");
        }
        std::error_code ignored;
        fs::remove_all(directory_, ignored);
    }
    FakeJackd(const FakeJackd &) = delete;
    FakeJackd &operator=(const FakeJackd &) = delete;

private:
    std::string directory_;
    std::optional<std::string> path_;
};

TEST(JackTestServer, AServerThatDoesNotStartFailsWithJackdsOwnWords)
{
    const FakeJackd jackd("echo 'Too many servers already active' >&2; echo \"asked for $3\"; exit 255");
    try {
        sonotest::JackDummyServer server(48000, "refuse");
        FAIL() << "a server that ended at once was taken for running";
    } catch (const std::runtime_error &e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("Too many servers already active"), std::string::npos) << what;
        EXPECT_NE(what.find("asked for sono-refuse-"), std::string::npos) << what;
    }
}

// JACK keeps eight server entries; a killed server's stays until a server of
// its name starts again. Nine killed servers in a row, then a tenth that
// must still start.
TEST(JackTestServer, KilledServersLeaveNoEntryBehind)
{
    for (int i = 0; i < 9; ++i) {
        sonotest::JackDummyServer server(48000, "killed");
        server.stop(SIGKILL);
    }
    EXPECT_NO_THROW(sonotest::JackDummyServer(48000, "after"));
}

} // namespace
