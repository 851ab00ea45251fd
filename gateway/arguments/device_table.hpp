// The library's snapshots of the devices and host APIs, released on scope exit.
#ifndef SONO_GATEWAY_DEVICE_TABLE_HPP
#define SONO_GATEWAY_DEVICE_TABLE_HPP

#include "sonocore.h"

namespace sono {

class DeviceTable {
public:
    DeviceTable() { getDeviceTable(&table_); }
    ~DeviceTable() { releaseDeviceTable(&table_); }
    DeviceTable(const DeviceTable &) = delete;
    DeviceTable &operator=(const DeviceTable &) = delete;

    const sonoDeviceTable &get() const { return table_; }
    void release() { releaseDeviceTable(&table_); }

private:
    sonoDeviceTable table_{};
};

class HostApiTable {
public:
    HostApiTable() { getHostApiTable(&table_); }
    ~HostApiTable() { releaseHostApiTable(&table_); }
    HostApiTable(const HostApiTable &) = delete;
    HostApiTable &operator=(const HostApiTable &) = delete;

    const sonoHostApiTable &get() const { return table_; }
    void release() { releaseHostApiTable(&table_); }

private:
    sonoHostApiTable table_{};
};

} // namespace sono

#endif
