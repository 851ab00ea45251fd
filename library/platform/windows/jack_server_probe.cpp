// PortAudio's Windows build has no JACK host API: no server to ask about.
#include "jack_server_probe.hpp"

namespace sono {

JackServer probeJackServer() { return JackServer::Unknown; }

} // namespace sono
