/*
 * Points alsa-lib at a throwaway configuration for as long as a fixture object lives. Each
 * constructor makes its own temporary directory, writes asound.conf there and then sets
 * ALSA_CONFIG_PATH; the destructor unsets the variable and deletes the directory. The variable
 * belongs to the whole process, so a fixture must exist before ALSA loads its configuration, and
 * two alive at once would compete for it.
 */
#include "alsa_fixture.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace sonotest {

namespace fs = std::filesystem;

void writeFloats(const std::string &path, const std::vector<float> &samples)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(samples.data()),
              static_cast<std::streamsize>(samples.size() * sizeof(float)));
}

std::vector<float> readFloats(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<float> samples;
    float value;
    // A short tail fails the read and is dropped: 10 bytes give two floats. A file that cannot be
    // opened gives an empty vector.
    while (in.read(reinterpret_cast<char *>(&value), sizeof value)) {
        samples.push_back(value);
    }
    return samples;
}

AlsaFileDevice::AlsaFileDevice(const std::vector<float> &recordable, const std::string &playbackFile)
{
    std::string pattern = (fs::temp_directory_path() / "sono-alsa-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so it needs the string's own writable buffer.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary directory");
    }
    directory_ = pattern;
    writeFloats(directory_ + "/in.raw", recordable);
    std::ofstream conf(directory_ + "/asound.conf");
    const std::string played = playbackFile.empty() ? directory_ + "/out.raw" : playbackFile;
    conf << "pcm.filedev { type file slave.pcm { type null } file \"" << played
         << "\" infile \"" << directory_ << "/in.raw\" format \"raw\" }\n"
         << "pcm.!default { type plug slave { pcm \"filedev\" format FLOAT_LE } }\n";
    // Closing flushes the text, so ALSA cannot find a half-written file through the variable set
    // next.
    conf.close();
    setenv("ALSA_CONFIG_PATH", (directory_ + "/asound.conf").c_str(), 1);
}

AlsaFileDevice::~AlsaFileDevice()
{
    unsetenv("ALSA_CONFIG_PATH");
    std::error_code ignored;
    fs::remove_all(directory_, ignored);
}

// Empty when the constructor was given another playback file, since out.raw is then not the
// target.
std::vector<float> AlsaFileDevice::played() const { return readFloats(directory_ + "/out.raw"); }

NoDevices::NoDevices()
{
    std::string pattern = (fs::temp_directory_path() / "sono-nodev-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary directory");
    }
    directory_ = pattern;
    // Only a default PCM on a card that no machine has: PortAudio lists
    // nothing, and the system's plugins (a "jack" PCM while a JACK server
    // runs, "pulse") stay out of the list.
    std::ofstream(directory_ + "/asound.conf") << "pcm.!default { type hw card 31 }\n";
    setenv("ALSA_CONFIG_PATH", (directory_ + "/asound.conf").c_str(), 1);
}

NoDevices::~NoDevices()
{
    unsetenv("ALSA_CONFIG_PATH");
    std::error_code ignored;
    fs::remove_all(directory_, ignored);
}

} // namespace sonotest
