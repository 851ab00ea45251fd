// Real sound devices without sound hardware, for tests on real PortAudio.
#ifndef SONO_ALSA_FIXTURE_HPP
#define SONO_ALSA_FIXTURE_HPP

#include <optional>
#include <string>
#include <vector>

namespace sonotest {

// Names `file` in ALSA_CONFIG_PATH, the one configuration that alsa-lib then
// reads in place of the system's; restores the value found before on
// destruction (a test inside another's configuration gets it back).
class AlsaConfiguration {
public:
    explicit AlsaConfiguration(const std::string &file);
    ~AlsaConfiguration();
    AlsaConfiguration(const AlsaConfiguration &) = delete;
    AlsaConfiguration &operator=(const AlsaConfiguration &) = delete;

private:
    std::optional<std::string> previous_;
};

// The toolbox's virtual device (etc/virtual-device/asound.conf.in, alsa-lib's
// file plugin behind plug layers) in a folder of the test's own, its PCM
// named `filedev` as tests have long known it: PortAudio lists two devices,
// `filedev` and `default`, and nothing else. Played
// samples land in a raw file of 32-bit little-endian floats; recorded samples
// come from another. `playbackFile` replaces the playback file (for instance
// /dev/full, where every write fails).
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
    std::optional<AlsaConfiguration> configuration_;
};

// No device at all, whatever the machine has: tests/alsa/no_devices.conf
// (PortAudio aborts on an empty configuration, and the system's lists the
// machine's cards and plugins). With no JACK server, PortAudio sees nothing.
class NoDevices {
public:
    NoDevices();

private:
    AlsaConfiguration configuration_;
};

// The configuration files of the source tree.
std::string noDevicesConfiguration();
std::string fileDeviceTemplate();

void writeFloats(const std::string &path, const std::vector<float> &samples);
std::vector<float> readFloats(const std::string &path);

} // namespace sonotest

#endif
