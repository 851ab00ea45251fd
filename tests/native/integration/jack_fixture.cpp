#include "jack_fixture.hpp"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <portaudio.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace sonotest {

namespace {

// Far beyond what jackd needs on a loaded machine (well under a second idle).
constexpr std::chrono::seconds kStartDeadline{60};

// jack_lsp, which tells when a server is ready, aborts with a corrupted heap
// on some server names of 24 characters or more, so labels are kept short:
// with a 7-digit process id and a 2-digit count, 6 characters.
constexpr std::size_t kLongestServerName = 23;

std::string uniqueName(const std::string &label)
{
    static std::atomic<int> made{0};
    const std::string name = "sono-" + label + "-" + std::to_string(getpid()) + "-" + std::to_string(++made);
    if (name.size() > kLongestServerName) {
        throw std::runtime_error("JACK server name " + name + " is too long for libjack; use a shorter label");
    }
    return name;
}

// Whether `pid` has ended: gone, or a zombie, which holds no socket any more.
bool hasEnded(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) {
        return true;
    }
    const std::size_t afterName = line.rfind(')');
    return afterName == std::string::npos || line.compare(afterName, 3, ") Z") == 0;
}

// A client still connected when its server was killed keeps its semaphore,
// /dev/shm/jack_sem.UID_SERVER_CLIENT: the server that reclaims the name
// does not know that client, so nothing else removes it.
void removeDeadClientsSemaphores(const std::string &server)
{
    const std::string prefix = "jack_sem." + std::to_string(getuid()) + "_" + server + "_";
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator("/dev/shm", error)) {
        if (entry.path().filename().string().rfind(prefix, 0) == 0) {
            std::filesystem::remove(entry.path(), error);
        }
    }
}

void waitUntilEnded(pid_t pid)
{
    const auto deadline = std::chrono::steady_clock::now() + kStartDeadline;
    while (!hasEnded(pid) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::string commandOutput(const std::string &command)
{
    std::string out;
    const std::unique_ptr<FILE, int (*)(FILE *)> pipe(popen(command.c_str(), "r"), pclose);
    if (pipe) {
        char chunk[512];
        while (std::fgets(chunk, sizeof chunk, pipe.get()) != nullptr) {
            out += chunk;
        }
    }
    return out;
}

} // namespace

JackDummyServer::JackDummyServer(int sampleRate, const std::string &label)
    : sampleRate_(sampleRate), name_(uniqueName(label))
{
    std::string pattern = (std::filesystem::temp_directory_path() / "sono-jack-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary directory");
    }
    directory_ = pattern;
    setenv("JACK_NO_START_SERVER", "1", 1);
    try {
        start();
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
        throw;
    }
}

JackDummyServer::~JackDummyServer()
{
    try {
        if (!running() && leftAnEntry_) {
            start();
        }
    } catch (const std::exception &) {
        // The entry stays; nothing more can be done from here.
    }
    if (running()) {
        stop(SIGTERM);
    }
    removeDeadClientsSemaphores(name_);
    unsetenv("JACK_DEFAULT_SERVER");
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
}

void JackDummyServer::start()
{
    const std::string rate = std::to_string(sampleRate_);
    const std::string log = directory_ + "/jackd.log";
    pid_ = fork();
    if (pid_ < 0) {
        pid_ = -1;
        throw std::runtime_error("cannot fork jackd");
    }
    if (pid_ == 0) {
        const int devnull = open("/dev/null", O_RDONLY);
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        dup2(devnull, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        execlp("jackd", "jackd", "--no-realtime", "-n", name_.c_str(), "-d", "dummy", "-r", rate.c_str(),
               "-p", "256", "-C", "2", "-P", "2", static_cast<char *>(nullptr));
        _exit(127);
    }
    setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
    const auto deadline = std::chrono::steady_clock::now() + kStartDeadline;
    while (!portsExist()) {
        int status = 0;
        const bool ended = waitpid(pid_, &status, WNOHANG) == pid_;
        if (ended || std::chrono::steady_clock::now() > deadline) {
            if (!ended) {
                kill(pid_, SIGTERM);
                waitpid(pid_, &status, 0);
            }
            pid_ = -1;
            throw std::runtime_error("jackd -n " + name_ + (ended ? " ended" : " did not start in time") +
                                     "; it said:\n" + output());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // A server of this name took over the entry a killed one left.
    leftAnEntry_ = false;
}

void JackDummyServer::stop(int signal)
{
    if (pid_ <= 0) {
        return;
    }
    kill(pid_, signal);
    int status = 0;
    if (waitpid(pid_, &status, 0) != pid_) {
        // Not this process's child (a forked test ends its parent's server).
        waitUntilEnded(pid_);
    }
    pid_ = -1;
    leftAnEntry_ = leftAnEntry_ || signal == SIGKILL;
}

// jackd accepts clients before its driver has registered the system ports:
// a client that comes in between sees a server without devices. Every
// jack_lsp has a deadline: a client of a server busy with a dead or stuck
// client can wait on it for good, and a test must fail, not hang.
bool JackDummyServer::portsExist() const
{
    const std::string ports = commandOutput("timeout 10 jack_lsp -s '" + name_ + "' 2>/dev/null");
    return ports.find("system:playback_1") != std::string::npos &&
           ports.find("system:capture_1") != std::string::npos;
}

bool JackDummyServer::waitForPortAudioConnection(const std::string &suffix) const
{
    const auto deadline = std::chrono::steady_clock::now() + kStartDeadline;
    while (std::chrono::steady_clock::now() < deadline) {
        // jack_lsp -c: each port on a line, its connections indented below it.
        std::istringstream lines(commandOutput("timeout 10 jack_lsp -c -s '" + name_ + "' 2>/dev/null"));
        bool ours = false;
        for (std::string line; std::getline(lines, line);) {
            const bool connection = !line.empty() && line[0] == ' ';
            if (connection && ours) {
                return true;
            }
            if (!connection) {
                ours = line.rfind("PortAudio", 0) == 0 && line.size() >= suffix.size() &&
                       line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

std::string JackDummyServer::output() const
{
    std::ifstream in(directory_ + "/jackd.log");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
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
