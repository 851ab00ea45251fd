#include "alsa_fixture.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace sonotest {

namespace fs = std::filesystem;

namespace {

std::string readText(const std::string &path)
{
    std::ifstream in(path);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void replaceAll(std::string &text, const std::string &from, const std::string &to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

} // namespace

std::string noDevicesConfiguration() { return SONO_SOURCE_DIR "/tests/alsa/no_devices.conf"; }
std::string fileDeviceTemplate() { return SONO_SOURCE_DIR "/etc/virtual-device/asound.conf.in"; }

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
    while (in.read(reinterpret_cast<char *>(&value), sizeof value)) {
        samples.push_back(value);
    }
    return samples;
}

AlsaConfiguration::AlsaConfiguration(const std::string &file)
{
    if (const char *found = std::getenv("ALSA_CONFIG_PATH"); found != nullptr) {
        previous_ = found;
    }
    setenv("ALSA_CONFIG_PATH", file.c_str(), 1);
}

AlsaConfiguration::~AlsaConfiguration()
{
    if (previous_) {
        setenv("ALSA_CONFIG_PATH", previous_->c_str(), 1);
    } else {
        unsetenv("ALSA_CONFIG_PATH");
    }
}

AlsaFileDevice::AlsaFileDevice(const std::vector<float> &recordable, const std::string &playbackFile)
{
    std::string pattern = (fs::temp_directory_path() / "sono-alsa-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary directory");
    }
    directory_ = pattern;
    writeFloats(directory_ + "/in.raw", recordable);
    std::string conf = readText(fileDeviceTemplate());
    replaceAll(conf, "@PLAYBACK_FILE@", playbackFile.empty() ? directory_ + "/out.raw" : playbackFile);
    replaceAll(conf, "@CAPTURE_FILE@", directory_ + "/in.raw");
    replaceAll(conf, "sono_virtual", "filedev");
    std::ofstream(directory_ + "/asound.conf") << conf;
    configuration_.emplace(directory_ + "/asound.conf");
}

AlsaFileDevice::~AlsaFileDevice()
{
    configuration_.reset();
    std::error_code ignored;
    fs::remove_all(directory_, ignored);
}

std::vector<float> AlsaFileDevice::played() const { return readFloats(directory_ + "/out.raw"); }

NoDevices::NoDevices() : configuration_(noDevicesConfiguration()) {}

} // namespace sonotest
