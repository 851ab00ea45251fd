// Real sound devices without sound hardware, for tests on real PortAudio.
#ifndef SONO_ALSA_FIXTURE_HPP
#define SONO_ALSA_FIXTURE_HPP

#include <string>
#include <vector>

namespace sonotest {

// alsa-lib's file plugin behind a plug layer, defined in a configuration file
// of the test's own that ALSA_CONFIG_PATH names: PortAudio lists two devices,
// `filedev` and `default`. Played samples land in a raw file of 32-bit
// little-endian floats; recorded samples come from another. The environment
// is restored on destruction. `playbackFile` replaces the playback file (for
// instance /dev/full, where every write fails).
class AlsaFileDevice {
public:
    explicit AlsaFileDevice(const std::vector<float> &recordable = {},
                            const std::string &playbackFile = "");
    ~AlsaFileDevice();
    AlsaFileDevice(const AlsaFileDevice &) = delete;
    AlsaFileDevice &operator=(const AlsaFileDevice &) = delete;

    // Every float that reached the playback file.
    std::vector<float> played() const;
    const std::string &directory() const { return directory_; }

private:
    std::string directory_;
};

// No ALSA device at all, on any machine: a configuration of the test's own
// whose only PCM cannot open. The environment is restored on destruction.
class NoDevices {
public:
    NoDevices();
    ~NoDevices();
    NoDevices(const NoDevices &) = delete;
    NoDevices &operator=(const NoDevices &) = delete;

private:
    std::string directory_;
};

void writeFloats(const std::string &path, const std::vector<float> &samples);
std::vector<float> readFloats(const std::string &path);

} // namespace sonotest

#endif
