// The toolbox's virtual device (etc/virtual-device/asound.conf.in): an ALSA
// PCM named sono_virtual whose playback is one file, and ALSA's default
// while a configuration that defines it is in force (the default plays
// through it). Two output streams there would write one file.
#ifndef SONO_VIRTUAL_DEVICE_HPP
#define SONO_VIRTUAL_DEVICE_HPP

#include <portaudio.h>

namespace sono {

// The PCM's name.
constexpr char kVirtualDeviceName[] = "sono_virtual";

// Whether `device` plays into the virtual device's file.
bool isVirtualDevice(const PaDeviceInfo &device);

} // namespace sono

#endif
