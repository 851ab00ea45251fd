#include "jack_fixture.hpp"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <portaudio.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace sonotest {

namespace {

bool serverAnswers(const std::string &name)
{
    const std::string command = "jack_lsp -s '" + name + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

} // namespace

// SONO_TEST_JACK_SERVER renames every server the tests start, so that a run
// beside another (a sanitizer build's, another checkout's) keeps to its own.
JackDummyServer::JackDummyServer(int sampleRate, const std::string &name)
    : sampleRate_(sampleRate), name_(name)
{
    if (const char *own = std::getenv("SONO_TEST_JACK_SERVER"); own != nullptr && *own != '\0') {
        name_ = own;
    }
    setenv("JACK_NO_START_SERVER", "1", 1);
    start();
}

JackDummyServer::~JackDummyServer()
{
    if (running()) {
        stop(SIGTERM);
    }
    unsetenv("JACK_DEFAULT_SERVER");
}

void JackDummyServer::start()
{
    const std::string rate = std::to_string(sampleRate_);
    pid_ = fork();
    if (pid_ < 0) {
        throw std::runtime_error("cannot fork jackd");
    }
    if (pid_ == 0) {
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, STDIN_FILENO);
        dup2(devnull, STDOUT_FILENO);
        dup2(devnull, STDERR_FILENO);
        execlp("jackd", "jackd", "--no-realtime", "-n", name_.c_str(), "-d", "dummy", "-r",
               rate.c_str(), "-p", "256", "-C", "2", "-P", "2", static_cast<char *>(nullptr));
        _exit(127);
    }
    setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!serverAnswers(name_)) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_ || std::chrono::steady_clock::now() > deadline) {
            pid_ = -1;
            throw std::runtime_error("jackd did not start");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

void JackDummyServer::stop(int signal)
{
    if (pid_ <= 0) {
        return;
    }
    kill(pid_, signal);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

void JackDummyServer::suspend()
{
    if (pid_ > 0) {
        kill(pid_, SIGSTOP);
    }
}

int jackDeviceIndex()
{
    int found = paNoDevice;
    if (Pa_Initialize() != paNoError) {
        return found;
    }
    for (int i = 0; i < Pa_GetDeviceCount() && found == paNoDevice; ++i) {
        const PaDeviceInfo *info = Pa_GetDeviceInfo(i);
        const PaHostApiInfo *api = info == nullptr ? nullptr : Pa_GetHostApiInfo(info->hostApi);
        if (api != nullptr && api->type == paJACK) {
            found = i;
        }
    }
    Pa_Terminate();
    return found;
}

} // namespace sonotest
