/*
 * Builds the socket's path from the environment and the user id, then sorts the outcomes of stat,
 * socket and connect into three answers, with Unknown for every failure that does not show a dead
 * server.
 */
#include "jack_server_probe.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace sono {

namespace {

// JACK 2 keeps the request socket of server NAME for user UID at
// /dev/shm/jack_NAME_UID_0; libjack's clients pick NAME from
// JACK_DEFAULT_SERVER, else "default".
std::string socketPath()
{
    const char *name = std::getenv("JACK_DEFAULT_SERVER");
    if (name == nullptr || *name == '\0') {
        name = "default";
    }
    return "/dev/shm/jack_" + std::string(name) + "_" + std::to_string(getuid()) + "_0";
}

} // namespace

JackServer probeJackServer()
{
    const std::string path = socketPath();
    struct stat info {};
    // The path must leave room for its terminating null, which the memcpy below copies too: with
    // Linux's 108-byte sun_path, 107 characters pass and 108 give Unknown.
    if (path.size() >= sizeof(sockaddr_un{}.sun_path) || stat(path.c_str(), &info) != 0 ||
        !S_ISSOCK(info.st_mode)) {
        return JackServer::Unknown;
    }
    const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0) {
        return JackServer::Unknown;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int result = connect(probe, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    // Saved before close, which may overwrite errno.
    const int error = result == 0 ? 0 : errno;
    (void)close(probe);
    if (result == 0) {
        return JackServer::Answers;
    }
    // ENOENT means the socket file vanished after stat saw it; one already absent then gave
    // Unknown. Other errors, such as EACCES, also stay Unknown.
    return error == ECONNREFUSED || error == ENOENT ? JackServer::Gone : JackServer::Unknown;
}

} // namespace sono
