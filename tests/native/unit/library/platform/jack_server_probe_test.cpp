// The JACK server probe over a socket of the test's own at the place where
// jackd keeps its request socket, and what the library does once a server
// that answered at a bracket's start has gone: no PortAudio call that would
// abort the process on it.
#include "doubles_fixture.hpp"
#include "jack_server_probe.hpp"
#include "lost_device.hpp"
#include "sonocore.h"

#include <cstdlib>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

// A listening socket where a server named `name` keeps its own.
class FakeJackServer {
public:
    explicit FakeJackServer(const std::string &name)
        : path_("/dev/shm/jack_" + name + "_" + std::to_string(getuid()) + "_0")
    {
        setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
        (void)unlink(path_.c_str());
        socket_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path_.copy(address.sun_path, sizeof address.sun_path - 1);
        if (bind(socket_, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
            listen(socket_, 4) != 0) {
            ADD_FAILURE() << "cannot listen at " << path_;
        }
    }
    ~FakeJackServer()
    {
        die();
        (void)unlink(path_.c_str());
    }
    FakeJackServer(const FakeJackServer &) = delete;
    FakeJackServer &operator=(const FakeJackServer &) = delete;

    // As a killed jackd: the socket file stays, nothing listens.
    void die()
    {
        if (socket_ >= 0) {
            (void)close(socket_);
            socket_ = -1;
        }
    }

private:
    std::string path_;
    int socket_ = -1;
};

class JackServerProbe : public DoublesTest {};

TEST_F(JackServerProbe, TellsAServerThatAnswersFromOneThatIsGone)
{
    setenv("JACK_DEFAULT_SERVER", "sono-unit-probe-none", 1);
    EXPECT_EQ(sono::probeJackServer(), sono::JackServer::Unknown);
    FakeJackServer server("sono-unit-probe");
    EXPECT_EQ(sono::probeJackServer(), sono::JackServer::Answers);
    server.die();
    EXPECT_EQ(sono::probeJackServer(), sono::JackServer::Gone);
    setenv("JACK_DEFAULT_SERVER", "sono-unit-tests-no-server", 1);
}

// Giving up changes the library for the rest of the process: child processes.
TEST_F(JackServerProbe, ABracketWhoseServerWentAwayIsNotTerminated)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            bool ok = false;
            {
                // Ended before the exit, which runs no destructor: its socket file goes.
                FakeJackServer server("sono-unit-bracket");
                fakepa::script().devices = {device("card")};
                ok = Pa_Initialize() == paNoError;
                server.die();
                sono::terminateBracket(sono::JackServer::Answers);
                ok = ok && testlog::countOf("Pa_Terminate") == 0 && fakepa::openBrackets() == 1;
                ok = ok && sono::jackServerWasLost();
                // Later brackets end as usual: PortAudio's own count stays above zero.
                ok = ok && getdevicecount() == 1 && testlog::countOf("Pa_Terminate") == 1;
            }
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(JackServerProbe, AHeldStartWhoseServerWentAwayIsNotTerminatedAtTheRelease)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            bool ok = false;
            {
                // Ended before the exit, which runs no destructor: its socket file goes.
                FakeJackServer server("sono-unit-held");
                fakepa::script().devices = {device("card")};
                holdPortAudioStart();
                ok = getdevicecount() == 1;
                server.die();
                ok = ok && getdevicecount() == 1 && testlog::countOf("Pa_Initialize") == 1;
                // The release asks the server the start saw, and leaves it alone.
                releasePortAudioStart();
                ok = ok && testlog::countOf("Pa_Terminate") == 0 && fakepa::openBrackets() == 1;
                ok = ok && sono::jackServerWasLost();
            }
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(JackServerProbe, AJackStreamIsNotStoppedOrClosedOnceItsServerIsGone)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            bool ok = false;
            {
                // Ended before the exit, which runs no destructor: its socket file goes.
                FakeJackServer server("sono-unit-stream");
                fakepa::Device jack = device("system");
                jack.hostApi = paJACK;
                fakepa::script().devices = {jack};
                fakepa::script().buffersPerCheck = 1000;
                // The server dies as the stream opens; the sound still plays out.
                fakepa::script().onOpenStream = [&server](const fakepa::OpenedStream &) { server.die(); };
                const std::vector<float> planar(2000, 0.5f);
                ok = pa_playwav(planar.data(), 2000, 2, 0, 48000) == paDeviceUnavailable;
                ok = ok && testlog::countOf("Pa_StopStream") == 0 && testlog::countOf("Pa_CloseStream") == 0;
                ok = ok && testlog::countOf("Pa_Terminate") == 1 && fakepa::openBrackets() == 1;
                fakepa::script().onOpenStream = nullptr;
            }
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
