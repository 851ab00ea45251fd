// A JACK server with the dummy backend: real-time timing, no hardware.
#ifndef SONO_JACK_FIXTURE_HPP
#define SONO_JACK_FIXTURE_HPP

#include <string>
#include <sys/types.h>

namespace sonotest {

// Starts `jackd -d dummy` under a fixed name and makes it the clients'
// default server (JACK_DEFAULT_SERVER); stops it on destruction. A fixed name
// matters: JACK reclaims the registry slot of a killed server only when a
// server of the same name starts again, and it has only a few slots.
class JackDummyServer {
public:
    explicit JackDummyServer(int sampleRate = 48000, const std::string &name = "sonotest");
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

private:
    int sampleRate_;
    std::string name_;
    pid_t pid_ = -1;
};

// The index of the device of PortAudio's JACK host API (the dummy server's
// one device), asked in a bracket of its own; paNoDevice when there is none.
int jackDeviceIndex();

} // namespace sonotest

#endif
