// A JACK server with the dummy backend: real-time timing, no hardware.
#ifndef SONO_JACK_FIXTURE_HPP
#define SONO_JACK_FIXTURE_HPP

#include <string>
#include <sys/types.h>

namespace sonotest {

// Starts `jackd -d dummy` under a name of this process's own
// (sono-LABEL-PID-N), so that runs side by side never meet, and makes it the
// clients' default server (JACK_DEFAULT_SERVER); stops it on destruction.
// start() returns once the server's own ports exist, which is when PortAudio
// finds its device: jackd accepts clients a moment before. When jackd does
// not get there, the exception carries what jackd printed.
//
// A server ended with SIGKILL leaves its entry in JACK's registry under
// /dev/shm, and JACK refuses a ninth server while eight such entries exist.
// The entry is reclaimed only by a server of the same name, so the
// destructor of a killed server starts it once more and ends it properly,
// and then removes the semaphores of the clients that died with it.
class JackDummyServer {
public:
    explicit JackDummyServer(int sampleRate = 48000, const std::string &label = "test");
    ~JackDummyServer();
    JackDummyServer(const JackDummyServer &) = delete;
    JackDummyServer &operator=(const JackDummyServer &) = delete;

    bool running() const { return pid_ > 0; }
    // Ends the server with `signal` (SIGTERM, SIGKILL) and reaps it.
    void stop(int signal);
    // Stops the server's process (SIGSTOP), as a hung server or a stalled
    // driver would be; end it with stop(SIGKILL).
    void suspend();
    // Starts it again under the same name.
    void start();
    const std::string &name() const { return name_; }
    // Everything jackd printed on its stdout and stderr so far.
    std::string output() const;
    // Waits until a port of PortAudio's client whose name ends in `suffix`
    // (":out_0", ":in_0") is connected: its stream has started. False when
    // that does not come within a deadline no loaded machine reaches.
    bool waitForPortAudioConnection(const std::string &suffix) const;

private:
    bool portsExist() const;

    int sampleRate_;
    std::string name_;
    std::string directory_;
    pid_t pid_ = -1;
    bool leftAnEntry_ = false;
};

// The index of the device of PortAudio's JACK host API (the dummy server's
// one device), asked in a bracket of its own; paNoDevice when there is none.
int jackDeviceIndex();

} // namespace sonotest

#endif
